/*
 * Ties the window to the fetch scheduler and turns its signals into board changes: fetch results,
 * a new day, the countdown, the status line and the rest state with the sleep screen. Handlers
 * that act on the board run inside guarded; the status bar's setters are connected directly. start
 * and stop drive the scheduler together with the board's scrolling and running indicator. The
 * scheduler's core holds the current lists; showDay and showFetchResult read them from there.
 */
#include "SettingsController.h"
#include "TavorenMain.h"
#include "board/BoardPage.h"
#include "board/BoardRows.h"
#include "board/ScrollingList.h"
#include "board/SleepScreen.h"
#include "board/StatusBar.h"
#include "retrieval/FetchScheduler.h"
#include "retrieval/FetchText.h"
#include "retrieval/RetrievalCore.h"

// The window only shows what the scheduler tells; the cycle itself (when to
// fetch, retries, the day change) is the scheduler's.
void TTavorenDlg::connectScheduler()
{
    TStatusBar* bar = &fBoard->statusBar();
    connect(fScheduler, &TFetchScheduler::runningChanged, bar, &TStatusBar::setRunning);
    connect(fScheduler, &TFetchScheduler::fetchFinished, this,
            [this](const TFetchResult& result) { guarded([&] { showFetchResult(result); }); });
    connect(fScheduler, &TFetchScheduler::dayChanged, this, [this] {
        guarded([this] {
            // Scrolling stops before showDay rebuilds both lists from the new day's entries.
            fBoard->stopScrolling();
            showDay();
        });
    });
    connect(fScheduler, &TFetchScheduler::countdownChanged, bar, &TStatusBar::setCountdown);
    connect(fScheduler, &TFetchScheduler::statusLineChanged, bar, &TStatusBar::setStatusLine);
    connect(fScheduler, &TFetchScheduler::restChanged, this,
            [this](bool asleep, const QDateTime& wakeAt) { guarded([&] { showRest(asleep, wakeAt); }); });
    // A wake request from the sleep screen goes straight to the scheduler.
    connect(fSleepScreen, &TSleepScreen::wakeRequested, fScheduler, &TFetchScheduler::wakeForAWhile);
}

void TTavorenDlg::start()
{
    // If the scheduler refuses to start, the board asks for the connection data instead.
    if (!fScheduler->start())
        showMessage(QStringLiteral("Geben Sie zuerst die vollständigen FTP Daten ein!"));
}

void TTavorenDlg::stop()
{
    fScheduler->stop();
    fBoard->stopScrolling();
    fBoard->statusBar().setRunning(false);
}

void TTavorenDlg::showDay()
{
    const TRetrievalCore& core = fScheduler->core();
    fBoard->showDay(core.aktuelleFlugleiter(), core.aktuelleEintraege());
}

void TTavorenDlg::showFetchResult(const TFetchResult& result)
{
    // A server key learned during the fetch is stored before anything is shown.
    if (!result.learnedServerSchluessel.isEmpty())
        fSettings->storeServerSchluessel(result.learnedServerSchluessel);
    // New entries rebuild both lists. Otherwise only the Ende text of each changed index is
    // updated, in the pilots list and the directors list.
    if (result.entriesAdded()) {
        showDay();
    } else {
        const TRetrievalCore& core = fScheduler->core();
        for (const int index : result.pilotEndeChanged)
            BoardRows::showEnde(fBoard->pilots(), core.aktuelleEintraege(), index);
        for (const int index : result.directorEndeChanged)
            BoardRows::showEnde(fBoard->directors(), core.aktuelleFlugleiter(), index);
    }
    // A discarded result leaves the "no data on the server" notice as it was.
    if (!result.discarded)
        fBoard->statusBar().setNoDirectory(result.noDirectory());
    showStand();
    // While the settings dialog is open, the list layout is left as it is.
    if (!fSettings->isDialogOpen())
        fBoard->updateListLayout();
    // In kiosk mode fetch failures open no message. Otherwise the messages are joined one per line
    // and the trailing line break is trimmed.
    if (result.failed() && !fSettings->settings().Kiosk) {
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
    // No successful fetch yet gives an empty Stand text.
    fBoard->statusBar().setStand(success.isValid() ? HourMinute(success) : QString());
}

void TTavorenDlg::showRest(bool asleep, const QDateTime& wakeAt)
{
    if (asleep) {
        fSleepScreen->setWakeTime(wakeAt.time());
        // The sleep screen covers the whole window and sits above every sibling; the menu is
        // hidden as well.
        fSleepScreen->setGeometry(rect());
        fSleepScreen->show();
        fSleepScreen->raise();
        fMenu->setVisible(false);
    } else {
        fSleepScreen->hide();
    }
    // Asleep, the lists stand still; awake, they move again where they need to.
    fBoard->setResting(asleep);
}
