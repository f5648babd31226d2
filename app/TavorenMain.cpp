#include "TavorenMain.h"

#include "BoardListView.h"
#include "BoardSplitter.h"
#include "DimmingShade.h"
#include "SettingsWatcher.h"
#include "SleepScreen.h"
#include "Vesmar_Funktionen.h"
#include "logdata/OrnakImportLib.h"
#include "retrieval/FetchScheduler.h"
#include "retrieval/RetrievalCore.h"
#include "retrieval/RetrievalLog.h"
#include "settings/EinstellungenDB.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

TTavorenDlg::TTavorenDlg(TTavorenSeams seams, QWidget* parent) : QWidget(parent), fSeams(std::move(seams))
{
    resize(kDesignWidth, kDesignHeight);
    buildLayout();
    FormCreate();
}

TTavorenDlg::~TTavorenDlg()
{
    FormDestroy();
}

void TTavorenDlg::FormCreate()
{
    setWindowTitle(QStringLiteral("FTP Tavoren ") + GetAppVersion());
    TabControl->tabBar()->hide();
    TabControl->setCurrentWidget(tabDaten);
    ShowMenu(false);
    lbKeinVerz->hide();

    fScheduler = new TFetchScheduler([this] { return now(); }, [] { return GetWorkPath(); }, this);
    connectScheduler();

    filePath = GetWorkPath();
    qCInfo(lcAbruf).noquote() << QStringLiteral("Tavoren startet, %1, Arbeitsordner %2")
                                     .arg(GetAppVersion().trimmed(), GetCurrentPath());
    // Deriving the database key takes longer than painting the whole board:
    // the window is drawn from the INI file's part first, and the store opens
    // after the first paint (openSettingsStore).
    FtpData.Init();
    TViewerDBManager::LoadIniEinstellungen(GetCurrentPath(), FtpData);
    ApplyIntervals();
    applyKioskState();
    setPanelHeight(FtpData.pFlugleiterHeight);
    lvFlugleiter->setRowHeight(kRowHeight);
    lvEintraege->setRowHeight(kRowHeight);
    buildHeaderRows();
    // The lists' scroll bars are switched off in TBoardListView; they scroll under program control.
    AlignListHeights();

    // The settings store and the first fetch follow the first paint, so that
    // neither the key derivation nor a slow or failing server keeps the
    // screen black.
    fStartPending = true;
}

void TTavorenDlg::openSettingsStore()
{
    fdbEinst = std::make_unique<TViewerDBManager>();
    guarded([this] { fdbEinst->LoadEinstellungen(FtpData); });
    fScheduler->setSettings(FtpData);
    ApplyIntervals();
    applyKioskState();
    UpdateSetupHint();

    fSettingsWatcher = new TSettingsWatcher({fdbEinst->databasePath(), fdbEinst->iniPath()}, this);
    connect(fSettingsWatcher, &TSettingsWatcher::changed, this,
            [this] { guarded([this] { ReloadSettings(); }); });
}

void TTavorenDlg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Where a platform never paints a window (minimised, no compositor), the
    // board must still start fetching.
    if (fStartPending)
        QTimer::singleShot(1000, this, [this] { startPendingFetch(); });
}

void TTavorenDlg::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (fStartPending)
        QTimer::singleShot(0, this, [this] { startPendingFetch(); });
}

void TTavorenDlg::startPendingFetch()
{
    if (!fStartPending)
        return;
    fStartPending = false;
    openSettingsStore();
    if (FtpData.HatFtpDaten())
        guarded([this] { btStartClick(); });
}

void TTavorenDlg::FormDestroy()
{
    // A fetch under way ends within the transports' time-outs.
    delete std::exchange(fScheduler, nullptr);
    fdbEinst.reset();
}

void TTavorenDlg::SetItemText(TBoardListView* list, int item, const QString& objectName, const QString& text)
{
    list->SetItemText(item, objectName, text);
}

QString TTavorenDlg::GetItemText(TBoardListView* list, int item, const QString& objectName) const
{
    return list->GetItemText(item, objectName);
}

void TTavorenDlg::ShowMenu(bool visible)
{
    if (!visible && !lbMenu)
        return;
    ensureMenu();
    menuShade->setVisible(visible);
    lbMenu->setVisible(visible);
    if (visible)
        lbMenu->raise();
}

bool TTavorenDlg::isMenuVisible() const
{
    return lbMenu && lbMenu->isVisibleTo(this);
}

void TTavorenDlg::ApplyIntervals()
{
    // The INI values are taken as read: keep them within what a timer accepts.
    // Zero or less stays zero: such a timer is never started.
    const auto timerInterval = [](qint64 milliseconds) {
        return static_cast<int>(std::clamp<qint64>(milliseconds, 0, std::numeric_limits<int>::max()));
    };
    Scrolltimer->setInterval(timerInterval(FtpData.ScrollIntervall));
    fPixelStep = FtpData.PixelStep;
}

void TTavorenDlg::AlignListHeights()
{
    // Widget heights are whole pixels, so the remainder is exact; a float quotient
    // would round some remainders up and leave the list one pixel short of its rows.
    auto align = [](TBoardListView* list, QVBoxLayout* margins) {
        QMargins m = margins->contentsMargins();
        const int room = m.bottom() + list->height();
        m.setBottom(room % list->rowHeight());
        if (m != margins->contentsMargins()) {
            margins->setContentsMargins(m);
            margins->activate(); // the new height counts at once, e.g. for NeedsScrolling
        }
    };
    align(lvFlugleiter, fFlugleiterMargins);
    align(lvEintraege, fEintraegeMargins);
}

void TTavorenDlg::setPanelHeight(float height)
{
    // Stored unscaled, so that it means the same share of the screen.
    const int panel = static_cast<int>(std::lround(height * fScale));
    pFlugleiter->resize(pFlugleiter->width(), panel);
    const int total = Splitter1->height();
    Splitter1->setSizes({panel, std::max(1, total - panel - Splitter1->handleWidth())});
}

void TTavorenDlg::HandleException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        showMessage(QString::fromUtf8(e.what()));
    } catch (...) {
        showMessage(QStringLiteral("Unbekannter Fehler"));
    }
}

void TTavorenDlg::guarded(const std::function<void()>& body)
{
    // Qt lets no exception cross its event loop: every handler ends here.
    try {
        body();
    } catch (...) {
        HandleException(std::current_exception());
    }
}

void TTavorenDlg::showMessage(const QString& text)
{
    if (fSeams.showMessage)
        fSeams.showMessage(text);
    else
        QMessageBox::information(this, QStringLiteral("FTP Tavoren"), text);
}

QDateTime TTavorenDlg::now() const
{
    return fSeams.now ? fSeams.now() : QDateTime::currentDateTime();
}

void TTavorenDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    SleepScreen->setGeometry(rect());
    guarded([this] {
        updateScale();
        UpdateListLayout();
    });
}

bool TTavorenDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == pFlugleiter || watched == pEintraege))
        guarded([this] { UpdateListLayout(); });
    return QWidget::eventFilter(watched, event);
}
