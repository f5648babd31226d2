#include "FetchScheduler.h"

#include "FetchText.h"
#include "RetrievalLog.h"
#include "logdata/OrnakImportLib.h"
#include "settings/SettingCodec.h"

#include <QThread>
#include <algorithm>

TFetchScheduler::TFetchScheduler(std::function<QDateTime()> now, std::function<QString()> workPath,
                                 QObject* parent, int commandTimeoutMs, TransportFactory makeTransport)
    : QObject(parent), fNow(std::move(now)), fCore(std::move(workPath), std::move(makeTransport)),
      fScreenCommands(nullptr, commandTimeoutMs)
{
    fCore.ResetForNewDay(this->now().date());
    fLastEnd = this->now();
    // Also when idle: midnight empties the board whatever runs. Precise, so
    // that a resting board's long beat ends when the operating hours begin.
    fHeartbeat.setTimerType(Qt::PreciseTimer);
    fHeartbeat.setInterval(kHeartbeatMs);
    connect(&fHeartbeat, &QTimer::timeout, this, &TFetchScheduler::tick);
    fHeartbeat.start();
}

TFetchScheduler::~TFetchScheduler()
{
    if (fThread) {
        // The transports' time-outs end the fetch; its files are not wanted any more.
        fCancel->store(true);
        fThread->disconnect(this);
        fThread->wait();
        delete fThread;
    }
}

qint64 TFetchScheduler::fetchIntervalMs() const
{
    // A day or more would outlast the midnight reset and could not be shown as
    // hh:mm:ss; such a hand-edited value counts like one beyond 32 bits: the default.
    constexpr std::int32_t kMinutesPerDay = 24 * 60;
    const std::int32_t minutes =
        fSettings.FtpIntervall < kMinutesPerDay ? fSettings.FtpIntervall : TFtpDataRec{}.FtpIntervall;
    return qint64{minutes} * 60 * 1000;
}

qint64 TFetchScheduler::fetchDeadlineMs() const
{
    const qint64 interval = fetchIntervalMs();
    return interval > 0 ? std::min(interval, kMaxFetchMs) : kMaxFetchMs;
}

bool TFetchScheduler::isHealthy() const
{
    return !(fThread && fAbandoned && fAbandonedAt.msecsTo(now()) > kStuckAfterMs);
}

void TFetchScheduler::setSettings(const TFtpDataRec& settings)
{
    if (isFetching() || fPaused) {
        fPendingSettings = settings;
        return;
    }
    applySettings(settings);
}

void TFetchScheduler::applySettings(const TFtpDataRec& settings)
{
    fPendingSettings.reset();
    if (settings == fSettings)
        return;
    fSettings = settings;
    // First: a board outside its hours starts asleep, without a fetch.
    followOperatingHours();
    if (fRunning && !fThread) {
        planNextFetch(fLastEnd);
    } else if (!fRunning && !fStoppedByUser && fSettings.Kiosk && fSettings.HatFtpDaten()) {
        // An unattended board starts once it has what it needs.
        start();
    }
}

bool TFetchScheduler::start()
{
    if (!fSettings.HatFtpDaten())
        return false;
    fStoppedByUser = false;
    if (!fRunning) {
        fRunning = true;
        emit runningChanged(true);
    }
    if (fAsleep)
        return true; // the fetch comes when the board wakes
    if (fThread) {
        // Fetches at once when the one under way has ended.
        fNextFetch = now();
        return true;
    }
    beginFetch();
    return true;
}

void TFetchScheduler::fetchNow()
{
    if (fAsleep)
        return;
    if (fThread)
        fNextFetch = now();
    else
        beginFetch();
}

void TFetchScheduler::stop()
{
    fStoppedByUser = true;
    fNextFetch = QDateTime();
    if (std::exchange(fRunning, false))
        emit runningChanged(false);
}

void TFetchScheduler::pause()
{
    fPaused = true;
}

void TFetchScheduler::resume()
{
    fPaused = false;
    if (fPendingSettings)
        applySettings(*fPendingSettings);
    if (fRunning && !fThread)
        planNextFetch(now());
}

void TFetchScheduler::tick()
{
    turnDayIfNeeded();
    if (isFetching() && fFetchBegan.msecsTo(now()) >= fetchDeadlineMs())
        abandonFetch();
    followOperatingHours();
    if (fRunning && !fPaused && !fAsleep && !fThread && fNextFetch.isValid() && now() >= fNextFetch)
        beginFetch();
    tellCountdown();
    adjustHeartbeat();
}

void TFetchScheduler::turnDayIfNeeded()
{
    const QDate today = now().date();
    if (today == fCore.day())
        return;
    // A fetch under way belongs to the day it began in: it is discarded when it ends.
    fCore.ResetForNewDay(today);
    fCountdownBlank = true;
    qCInfo(lcAbruf).noquote()
        << QStringLiteral("Neuer Tag %1: Tafel geleert").arg(today.toString(QStringLiteral("dd.MM.yyyy")));
    emit dayChanged();
}

void TFetchScheduler::beginFetch()
{
    turnDayIfNeeded();
    fNextFetch = QDateTime();
    fFetchBegan = now();
    fAbandoned = false;
    fFetchSettings = fSettings;
    TDownloadJob job = fCore.prepareDownload(fSettings);
    // The connection gives up on its own at the deadline; the heartbeat's
    // check by the clock is the fallback for a call that does not.
    job.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(fetchDeadlineMs());
    fCancel = job.cancelled;
    auto outcome = std::make_shared<TDownloadOutcome>();
    fThread = QThread::create([job, outcome] { *outcome = TRetrievalCore::DownloadFiles(job); });
    connect(fThread, &QThread::finished, this, [this, outcome] { threadFinished(std::move(*outcome)); });
    fThread->start();
    emit fetchStarted();
}

void TFetchScheduler::threadFinished(TDownloadOutcome outcome)
{
    fThread->deleteLater();
    fThread = nullptr;
    if (std::exchange(fAbandoned, false)) {
        // Already counted as failed when it was given up.
        TRetrievalCore::discard(outcome);
        if (fPendingSettings && !fPaused)
            applySettings(*fPendingSettings);
        tick(); // a fetch that fell due meanwhile begins now
        return;
    }
    fetchEnded(fCore.finishDownload(std::move(outcome), fSettings.Kiosk));
}

void TFetchScheduler::abandonFetch()
{
    fAbandoned = true;
    fAbandonedAt = now();
    fCancel->store(true);
    TFetchResult result;
    result.status = TFetchStatus::Failed;
    result.discarded = true;
    result.messages << QStringLiteral("Der Abruf wurde nach %1 Sekunden abgebrochen: der Server antwortet "
                                      "nicht oder zu langsam.")
                           .arg(fetchDeadlineMs() / 1000);
    fetchEnded(result);
}

void TFetchScheduler::keepLearnedKey(TFetchResult& result)
{
    // Only for the server the fetch talked to, and never over a key set meanwhile.
    bool kept = false;
    for (TFtpDataRec* settings : {&fSettings, fPendingSettings ? &*fPendingSettings : nullptr}) {
        if (settings && settings->ServerSchluessel.isEmpty() &&
            SettingFields::samePeer(*settings, fFetchSettings, SettingFields::TPeerScope::Server)) {
            settings->ServerSchluessel = result.learnedServerSchluessel;
            kept = true;
        }
    }
    if (!kept)
        result.learnedServerSchluessel.clear();
}

void TFetchScheduler::fetchEnded(TFetchResult result)
{
    if (!result.learnedServerSchluessel.isEmpty())
        keepLearnedKey(result);
    fLastEnd = now();
    fCountdownBlank = false;
    logFetch(result);
    bool stopped = false;
    if (!result.failed()) {
        noteSuccess();
    } else if (fSettings.Kiosk) {
        // An unattended board keeps its rows and heals itself once the server is back.
        noteFailure(result);
    } else if (fRunning) {
        // Design mode: the messages are shown and the cycle stops; nothing may
        // restart it behind the message box.
        fRunning = false;
        stopped = true;
    }
    if (fRunning && !fPaused)
        planNextFetch(fLastEnd);
    else
        fNextFetch = QDateTime();
    emit fetchFinished(result);
    if (stopped)
        emit runningChanged(false);
    if (fPendingSettings && !fPaused && !fThread)
        applySettings(*fPendingSettings);
    // The end of the operating hours waited for this fetch.
    followOperatingHours();
}

void TFetchScheduler::planNextFetch(const QDateTime& from)
{
    if (fAsleep) {
        // Waking fetches at once; nothing is planned before.
        fNextFetch = QDateTime();
        return;
    }
    const qint64 interval = fetchIntervalMs();
    const qint64 wait = fFailingSince.isValid() ? std::min(fRetryDelayMs, interval) : interval;
    // Zero or less means no automatic fetch; nor without complete connection data.
    fNextFetch = wait > 0 && fSettings.HatFtpDaten() ? from.addMSecs(wait) : QDateTime();
}

void TFetchScheduler::noteFailure(const TFetchResult& result)
{
    if (!fFailingSince.isValid()) {
        fFailingSince = fLastEnd;
        fRetryDelayMs = kFirstRetryMs;
    } else {
        fRetryDelayMs = std::min(fRetryDelayMs * 2, std::max(fetchIntervalMs(), kFirstRetryMs));
    }
    const QString reason = OneLine(result.messages);
    const QString since = QStringLiteral("Abruf fehlgeschlagen seit %1").arg(HourMinute(fFailingSince));
    // The next try comes before the reason: a long reason is cut at the end.
    QString text = since;
    const qint64 retry = std::min(fRetryDelayMs, fetchIntervalMs());
    if (fRunning && retry > 0)
        text += QStringLiteral(" – nächster Versuch %1").arg(HourMinute(fLastEnd.addMSecs(retry)));
    text += QStringLiteral(": ") + reason;
    emit statusLineChanged(text);
    emit supervisorStatus(since + QStringLiteral(": ") + reason);
}

void TFetchScheduler::noteSuccess()
{
    const bool wasFailing = fFailingSince.isValid();
    fFailingSince = QDateTime();
    fRetryDelayMs = 0;
    fLastSuccess = fLastEnd;
    if (wasFailing)
        emit statusLineChanged(QString());
    emit supervisorStatus(QStringLiteral("Stand %1, %2 Einträge")
                              .arg(HourMinute(fLastSuccess))
                              .arg(fCore.aktuelleEintraege().Count() + fCore.aktuelleFlugleiter().Count()));
}

void TFetchScheduler::logFetch(const TFetchResult& result) const
{
    QString line = QStringLiteral("Abruf %1: %2 Dateien, %3 neue Einträge, %4 Landezeiten übernommen")
                       .arg(fLastEnd.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")))
                       .arg(result.filesImported)
                       .arg(result.pilotsAdded + result.directorsAdded)
                       .arg(result.pilotEndeChanged.size() + result.directorEndeChanged.size());
    if (!result.messages.isEmpty())
        line += QStringLiteral("; Meldungen: ") + OneLine(result.messages);
    if (!result.importError.isEmpty())
        line += QStringLiteral("; Importfehler: ") + result.importError;
    if (result.discarded && !result.failed())
        line += QStringLiteral("; verworfen: begonnen vor Mitternacht");
    if (result.failed())
        qCWarning(lcAbruf).noquote() << line;
    else
        qCInfo(lcAbruf).noquote() << line;
}

void TFetchScheduler::tellCountdown()
{
    // Like a countdown timer that runs only while the cycle waits.
    if (!fRunning || fPaused || fThread || fAsleep)
        return;
    emit countdownChanged(fNextFetch.isValid() && !fCountdownBlank ? CountdownText(now().msecsTo(fNextFetch))
                                                                   : QString());
}
