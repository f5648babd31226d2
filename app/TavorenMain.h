#pragma once

#include "TavorenSeams.h"
#include "ViewerConst.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>

class QFrame;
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
class TFtpManager;
class TListOfEintraege;
class TOrnakImporter;
class TViewerDBManager;
class TViewerEinstellungenDlg;
class TDimmingShade;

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
    QToolButton* btMenu = nullptr;
    TBoardListView* ListViewHeaderFlugleiter = nullptr;
    QWidget* pFlugleiter = nullptr;
    TBoardListView* lvFlugleiter = nullptr;
    TBoardSplitter* Splitter1 = nullptr;
    QWidget* pEintraege = nullptr; // holds lvEintraege with its margins
    TBoardListView* ListViewHeaderPiloten = nullptr;
    TBoardListView* lvEintraege = nullptr;
    TClickableFrame* Rectangle8 = nullptr;
    QToolButton* btZurueck = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* imageVesmar = nullptr;
    QLabel* lbAppVersion = nullptr;
    QPlainTextEdit* memLizenzInfo = nullptr;
    QPushButton* btLinkDatenschutz = nullptr;
    QListWidget* lbMenu = nullptr;
    TDimmingShade* menuShade = nullptr; // dims the pages while lbMenu is open
    QListWidgetItem* lbItemEinstellung = nullptr;
    QListWidgetItem* lbItemInfo = nullptr;
    QListWidgetItem* lbItemClose = nullptr;
    QTimer* DownloadTimer = nullptr;
    QTimer* CountDown = nullptr;
    QTimer* Scrolltimer = nullptr;
    QTimer* ScrolltimerFlugleiter = nullptr;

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

    // Retrieval cycle.
    void btStartClick();
    void imageStopClick();
    void DoDownloadTimer();
    void CountDownTimer();
    void DoDownload();
    void ResetForNewDay();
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

    // Read access for tests and the benchmark.
    const TFtpDataRec& ftpData() const { return FtpData; }
    TListOfEintraege& eintraege() const { return *aktuelleEintraege; }
    TListOfEintraege& flugleiter() const { return *aktuelleFlugleiter; }
    const QStringList& readFiles() const { return *oldFileList; }
    bool hasFtpManager() const { return ftp != nullptr; }
    int scrollOffsetEintraege() const { return fYPosEintraege; }
    int scrollOffsetFlugleiter() const { return fYPosFlugleiter; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void buildLayout();
    QWidget* buildDatenPage();
    QWidget* buildTitleBar();
    QWidget* buildButtonPanel();
    QWidget* buildInfoPage();
    void buildMenu();
    void buildTimers();
    void buildHeaderRows();
    void setPanelHeight(float height);

    void DownloadFiles();
    void importNewFiles();
    void importFile(const QString& path);
    void finishDownload();
    void setScrollTimer(QTimer* timer, const TBoardListView* listView);
    void scrollTick(TBoardListView* listView, int& offset);
    void setRunning(bool running);
    void showMessage(const QString& text);
    QDateTime now() const;
    void keepAlive() const;
    void applyDialogResult(int modalResult, const TViewerEinstellungenDlg& dialog);

    TTavorenSeams fSeams;
    QVBoxLayout* fFlugleiterMargins = nullptr;
    QVBoxLayout* fEintraegeMargins = nullptr;

    TFtpDataRec FtpData;
    QDateTime fLastRead;
    std::unique_ptr<TListOfEintraege> aktuelleEintraege;
    std::unique_ptr<TListOfEintraege> aktuelleFlugleiter;
    std::unique_ptr<QStringList> newFileList;
    std::unique_ptr<QStringList> oldFileList;
    std::unique_ptr<TOrnakImporter> fImporter;
    std::unique_ptr<TFtpManager> ftp;
    QString filePath;
    std::int32_t fYPosEintraege = 0;
    std::int32_t fYPosFlugleiter = 0;
    std::int32_t fPixelStep = 1;
    std::unique_ptr<QStringList> fFtpErrorList;
    std::unique_ptr<TViewerDBManager> fdbEinst;
};
