#pragma once

#include "TavorenSeams.h"
#include "settings/FtpDataRec.h"

#include <QDateTime>
#include <QMargins>
#include <QStringList>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QFrame;
class QLayout;
class QSpacerItem;
class TCursorHider;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class TBoardListView;
class TClickableFrame;
class TBoardSplitter;
class TListOfEintraege;
class TFetchScheduler;
class TSettingsWatcher;
struct TFetchResult;
class TSetupHint;
class TViewerDBManager;
class TViewerEinstellungenDlg;
class TDimmingShade;
class TSleepScreen;

// The board window: owns every long-lived object of the program.
class TTavorenDlg : public QWidget
{
    Q_OBJECT

public:
    explicit TTavorenDlg(TTavorenSeams seams = {}, QWidget* parent = nullptr);
    ~TTavorenDlg() override;

    // Components; tests drive them.
    QTabWidget* TabControl = nullptr;
    QWidget* tabDaten = nullptr;
    QWidget* tabInfo = nullptr;
    QFrame* rectUeb1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* VesmarLogo = nullptr;
    QWidget* Panel1 = nullptr;
    QToolButton* imageStart = nullptr;
    QToolButton* imageStop = nullptr;
    QLabel* lbInfo = nullptr;
    QLabel* lbKeinVerz = nullptr;
    QLabel* lbStand = nullptr;  // kiosk: time of the last fetch that succeeded
    QLabel* lbStatus = nullptr; // kiosk: since when fetching fails, when it tries next, and why
    QLabel* lbUhr = nullptr;    // kiosk: today's date and the time of day
    QToolButton* btMenu = nullptr;
    TBoardListView* ListViewHeaderFlugleiter = nullptr;
    QWidget* pFlugleiter = nullptr;
    TBoardListView* lvFlugleiter = nullptr;
    TBoardSplitter* Splitter1 = nullptr;
    QWidget* pEintraege = nullptr; // holds lvEintraege with its margins
    TBoardListView* ListViewHeaderPiloten = nullptr;
    TBoardListView* lvEintraege = nullptr;
    // Over lvEintraege while the board cannot fetch; created by UpdateSetupHint().
    TSetupHint* SetupHint = nullptr;
    TClickableFrame* Rectangle8 = nullptr;
    QToolButton* btZurueck = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* imageVesmar = nullptr;
    QLabel* lbAppVersion = nullptr;
    QPlainTextEdit* memLizenzInfo = nullptr;
    QPushButton* btLinkDatenschutz = nullptr;
    QLabel* lbDatenschutz = nullptr; // kiosk: the privacy statement's address, in place of the button
    QListWidget* lbMenu = nullptr;
    TDimmingShade* menuShade = nullptr; // dims the pages while lbMenu is open
    // Covers the whole window while the board rests outside its operating hours.
    TSleepScreen* SleepScreen = nullptr;
    QListWidgetItem* lbItemEinstellung = nullptr;
    QListWidgetItem* lbItemInfo = nullptr;
    QListWidgetItem* lbItemClose = nullptr;
    QTimer* Scrolltimer = nullptr;
    QTimer* ScrolltimerFlugleiter = nullptr;
    QTimer* UhrTimer = nullptr; // kiosk: fires at the start of each minute

    // The board's own size; in kiosk mode it is scaled to fill the screen.
    static constexpr int kDesignWidth = 1033;
    static constexpr int kDesignHeight = 600;
    // A board row's height before scaling.
    static constexpr int kRowHeight = 44;
    static const QString kPrivacyUrl;

    // Shared operations.
    void SetItemText(TBoardListView* list, int item, const QString& objectName, const QString& text);
    QString GetItemText(TBoardListView* list, int item, const QString& objectName) const;
    void ShowMenu(bool visible);
    bool isMenuVisible() const;
    void ApplyIntervals();
    void AlignListHeights();

    // Board lists and scrolling.
    void FillListViews();
    void UpdateEnde(int index, TBoardListView* listView);
    static QString ZeitAsString(double time);
    bool NeedsScrolling(const TBoardListView* listView) const;
    void UpdateListLayout();
    void DoScrolltimer();
    void ScrolltimerFlugleiterTimer();

    // Retrieval cycle: the buttons, and what the scheduler tells.
    void btStartClick();
    void imageStopClick();
    void ResetForNewDay();
    // The scroll timers, and the scheduler's pause while the settings are edited.
    void StartTimers();
    void StopTimers();

    // Menu, info page, settings.
    void btMenuClick();
    void lbItemEinstellungClick();
    void lbItemInfoClick();
    void lbItemCloseClick();
    void Rectangle8Click();
    void btLinkDatenschutzClick();
    void mnuEinstellungClick();
    void Splitter1MouseUp();

    // The one place where an error that escaped a handler is shown.
    void HandleException(std::exception_ptr error);
    // Runs a handler body so that an error it raises ends in HandleException.
    void guarded(const std::function<void()>& body);

    // Settings changed outside the board (another program, a hand-edited file)
    // take effect; connection data from the next fetch on.
    void ReloadSettings();
    // Keeps the key a server showed at its first connection, for every later one.
    void storeServerSchluessel(const QString& key);

    // Shows, updates or hides the set-up hint from the connection data and the
    // state of the settings database.
    void UpdateSetupHint();

    // Read access for tests and the benchmark.
    const TFtpDataRec& ftpData() const { return FtpData; }
    // Tests and benchmarks fill the board without a server.
    TListOfEintraege& eintraege();
    TListOfEintraege& flugleiter();
    const QStringList& readFiles() const;
    const TFetchScheduler& scheduler() const { return *fScheduler; }
    TFetchScheduler& scheduler() { return *fScheduler; }
    // The settings database and the first fetch wait for the window's first paint.
    bool isStartPending() const { return fStartPending; }
    int scrollOffsetEintraege() const { return fYPosEintraege; }
    int scrollOffsetFlugleiter() const { return fYPosFlugleiter; }
    // 1 with Kiosk off; with Kiosk on min(width / 1033, height / 600).
    qreal boardScale() const { return fScale; }
    const TCursorHider* cursorHider() const { return fCursorHider; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void buildLayout();
    QWidget* buildDatenPage();
    QWidget* buildTitleBar();
    QWidget* buildButtonPanel();
    void ensureInfoPage();
    void buildInfoPage(QWidget* page);
    void ensureMenu();
    void buildMenu();
    void lockKioskExits();
    void buildTimers();
    void buildHeaderRows();
    void setPanelHeight(float height);

    const TListOfEintraege& aktuelleEintraege() const;
    const TListOfEintraege& aktuelleFlugleiter() const;
    void startPendingFetch();
    void openSettingsStore();
    void connectScheduler();
    void showFetchResult(const TFetchResult& result);
    void showRest(bool asleep, const QDateTime& wakeAt);
    void setScrollTimers();
    void showStand();
    void applySettings(const TFtpDataRec& settings);
    void applyKioskState();
    void updateScale();
    void applyScale(qreal scale);
    int scaled(int value) const;
    void scaleInfoPage();
    void scaleMenu();
    void fitNumberColumns();
    void showUhr();
    void setScrollTimer(QTimer* timer, const TBoardListView* listView);
    void scrollTick(TBoardListView* listView, int& offset);
    void setRunning(bool running);
    void showMessage(const QString& text);
    QDateTime now() const;
    void applyDialogResult(int modalResult, const TViewerEinstellungenDlg& dialog);
    void ignoreOwnWrites();

    TTavorenSeams fSeams;
    QVBoxLayout* fFlugleiterMargins = nullptr;
    QVBoxLayout* fEintraegeMargins = nullptr;
    // Sizes before scaling of what applyScale() resizes.
    std::vector<std::pair<QSpacerItem*, int>> fScaledSpacings;
    std::vector<std::pair<QLayout*, QMargins>> fScaledMargins;
    qreal fScale = 1.0;
    bool fCoversScreen = false;     // kiosk made the window cover its screen
    QWidget* fLowerPanel = nullptr; // the pilots' header and list below the splitter
    TCursorHider* fCursorHider = nullptr;

    TFtpDataRec FtpData;
    // The retrieval cycle with the day's entries and the files read today.
    TFetchScheduler* fScheduler = nullptr;
    QString filePath;
    std::int32_t fYPosEintraege = 0;
    std::int32_t fYPosFlugleiter = 0;
    std::int32_t fPixelStep = 1;
    std::unique_ptr<TViewerDBManager> fdbEinst;
    TSettingsWatcher* fSettingsWatcher = nullptr;

    bool fStartPending = false;
    bool fSettingsDialogOpen = false;
    bool fReloadPending = false; // settings changed while the dialog was open
};
