#pragma once

#include "TavorenSeams.h"
#include "board/BoardMenu.h"

#include <QWidget>
#include <exception>
#include <functional>

class QTabWidget;
class TBoardPage;
class TFetchScheduler;
class TInfoPage;
class TKioskController;
class TSettingsController;
class TSetupHint;
class TSleepScreen;
struct TFetchResult;
struct TFtpDataRec;

// The board window. It builds the parts, each with one job, and connects
// them: the board page shows what the fetch scheduler tells, the settings
// controller hands new settings to whoever uses them, the kiosk controller
// sizes everything.
class TTavorenDlg : public QWidget
{
    Q_OBJECT

public:
    explicit TTavorenDlg(TTavorenSeams seams = {}, QWidget* parent = nullptr);
    ~TTavorenDlg() override;

    TBoardPage& board() const { return *fBoard; }
    TInfoPage& infoPage() const { return *fInfoPage; }
    TBoardMenu& menu() const { return *fMenu; }
    TSleepScreen& sleepScreen() const { return *fSleepScreen; }
    TSetupHint& setupHint() const { return *fSetupHint; }
    TKioskController& kiosk() const { return *fKiosk; }
    TSettingsController& settings() const { return *fSettings; }
    TFetchScheduler& scheduler() const { return *fScheduler; }
    const TFtpDataRec& ftpData() const;

    // Shows the day's lists as the scheduler holds them.
    void showDay();
    // The settings store and the first fetch wait for the window's first paint.
    bool isStartPending() const { return fStartPending; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildPages();
    void connectParts();
    void connectScheduler();
    void startPendingFetch();
    void start();
    void stop();
    void choose(TBoardMenu::Choice choice);
    void applySettings(const TFtpDataRec& settings);
    void applyBoardSettings(const TFtpDataRec& settings);
    void applyScale(qreal scale);
    void showSetupNeed();
    void showFetchResult(const TFetchResult& result);
    void showRest(bool asleep, const QDateTime& wakeAt);
    void showStand();
    // Qt lets no exception cross its event loop: every handler runs through
    // here, and what escapes it is shown.
    void guarded(const std::function<void()>& body);
    void showMessage(const QString& text);
    QDateTime now() const;

    TTavorenSeams fSeams;
    QTabWidget* fPages = nullptr;
    TBoardPage* fBoard = nullptr;
    TInfoPage* fInfoPage = nullptr;
    TBoardMenu* fMenu = nullptr;
    TSleepScreen* fSleepScreen = nullptr;
    TSetupHint* fSetupHint = nullptr;
    TKioskController* fKiosk = nullptr;
    TSettingsController* fSettings = nullptr;
    TFetchScheduler* fScheduler = nullptr;
    bool fStartPending = true;
};
