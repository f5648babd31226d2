#include "BoardImages.h"
#include "BoardListView.h"
#include "SleepScreen.h"
#include "TavorenMain.h"
#include "logdata/OrnakImportLib.h"
#include "logdata/RegionalFormat.h"
#include "retrieval/FetchScheduler.h"
#include "retrieval/FetchText.h"

#include <QIcon>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

// The window only shows what the scheduler tells; the cycle itself (when to
// fetch, retries, the day change) is the scheduler's.
void TTavorenDlg::connectScheduler()
{
    connect(fScheduler, &TFetchScheduler::runningChanged, this,
            [this](bool running) { setRunning(running); });
    connect(fScheduler, &TFetchScheduler::fetchFinished, this,
            [this](const TFetchResult& result) { guarded([&] { showFetchResult(result); }); });
    connect(fScheduler, &TFetchScheduler::dayChanged, this,
            [this] { guarded([this] { ResetForNewDay(); }); });
    connect(fScheduler, &TFetchScheduler::countdownChanged, this,
            [this](const QString& remaining) { lbInfo->setText(QStringLiteral("Countdown: ") + remaining); });
    connect(fScheduler, &TFetchScheduler::statusLineChanged, this, [this](const QString& text) {
        lbStatus->setText(text);
        lbStatus->setToolTip(text);
        lbStatus->setVisible(FtpData.Kiosk && !text.isEmpty());
    });
    connect(fScheduler, &TFetchScheduler::supervisorStatus, this, [this](const QString& text) {
        if (fSeams.reportStatus)
            fSeams.reportStatus(text);
    });
    connect(fScheduler, &TFetchScheduler::restChanged, this,
            [this](bool asleep, const QDateTime& wakeAt) { guarded([&] { showRest(asleep, wakeAt); }); });
    connect(SleepScreen, &TSleepScreen::wakeRequested, this, [this] { fScheduler->wakeForAWhile(); });
}

void TTavorenDlg::showRest(bool asleep, const QDateTime& wakeAt)
{
    if (asleep) {
        SleepScreen->setWakeTime(wakeAt.time());
        SleepScreen->setGeometry(rect());
        SleepScreen->show();
        SleepScreen->raise();
        ShowMenu(false);
    } else {
        SleepScreen->hide();
    }
    // Asleep, the lists stand still; awake, they move again where they need to.
    setScrollTimers();
}

const TListOfEintraege& TTavorenDlg::aktuelleEintraege() const
{
    return fScheduler->core().aktuelleEintraege();
}

const TListOfEintraege& TTavorenDlg::aktuelleFlugleiter() const
{
    return fScheduler->core().aktuelleFlugleiter();
}

TListOfEintraege& TTavorenDlg::eintraege()
{
    return fScheduler->core().aktuelleEintraege();
}

TListOfEintraege& TTavorenDlg::flugleiter()
{
    return fScheduler->core().aktuelleFlugleiter();
}

const QStringList& TTavorenDlg::readFiles() const
{
    return fScheduler->core().oldFileList();
}

void TTavorenDlg::setRunning(bool running)
{
    imageStart->setEnabled(!running);
    imageStart->setIcon(BoardImages::iconWithOpacity(BoardImages::playSymbol(), running ? 0.6 : 1.0));
}

void TTavorenDlg::btStartClick()
{
    if (!fScheduler->start())
        showMessage(QStringLiteral("Geben Sie zuerst die vollständigen FTP Daten ein!"));
}

void TTavorenDlg::imageStopClick()
{
    fScheduler->stop();
    Scrolltimer->stop();
    ScrolltimerFlugleiter->stop();
    setRunning(false);
}

void TTavorenDlg::showFetchResult(const TFetchResult& result)
{
    if (!result.learnedServerSchluessel.isEmpty())
        storeServerSchluessel(result.learnedServerSchluessel);
    if (result.entriesAdded()) {
        FillListViews();
    } else {
        for (const int index : result.pilotEndeChanged)
            UpdateEnde(index, lvEintraege);
        for (const int index : result.directorEndeChanged)
            UpdateEnde(index, lvFlugleiter);
    }
    if (!result.discarded)
        lbKeinVerz->setVisible(result.noDirectory());
    showStand();
    if (!fSettingsDialogOpen)
        setScrollTimers();
    if (result.failed() && !FtpData.Kiosk) {
        QString text;
        for (const QString& line : result.messages)
            text += line + u'\n';
        showMessage(text.trimmed());
    }
    // Shown like any error that escapes a handler; the cycle goes on.
    if (!result.importError.isEmpty())
        showMessage(result.importError);
}

void TTavorenDlg::showStand()
{
    const QDateTime success = fScheduler->lastSuccess();
    lbStand->setText(QStringLiteral("Stand ") +
                     (success.isValid()
                          ? HourMinute(success)
                          : QStringLiteral("--%1--").arg(TRegionalFormat::current().timeSeparator)));
    lbStand->setVisible(FtpData.Kiosk);
}

void TTavorenDlg::ResetForNewDay()
{
    Scrolltimer->stop();
    ScrolltimerFlugleiter->stop();
    FillListViews();
}

void TTavorenDlg::StartTimers()
{
    fScheduler->resume();
    // A stopped board keeps its lists still, as before the dialog.
    if (fScheduler->isRunning() && FtpData.HatFtpDaten())
        setScrollTimers();
}

void TTavorenDlg::StopTimers()
{
    Scrolltimer->stop();
    ScrolltimerFlugleiter->stop();
    fScheduler->pause();
}

void TTavorenDlg::setScrollTimers()
{
    setScrollTimer(Scrolltimer, lvEintraege);
    setScrollTimer(ScrolltimerFlugleiter, lvFlugleiter);
}
