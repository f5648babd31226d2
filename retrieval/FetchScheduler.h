#pragma once

#include "CommandRunner.h"
#include "RetrievalCore.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThread;

// The retrieval cycle: when to fetch, the fetch itself on a thread of its
// own, retries, the day change, the fetch deadline and the rest outside the
// operating hours. It has no widget; the
// window shows what its signals tell. All its time comes from the injected
// clock, which one heartbeat a second consults, so tests drive whole days by
// setting the clock and calling tick().
class TFetchScheduler : public QObject
{
    Q_OBJECT

public:
    // Kiosk: the first retry after a failed fetch; each further failure
    // doubles the wait, up to the fetch interval.
    static constexpr qint64 kFirstRetryMs = 30 * 1000;
    // No fetch may take longer than this, nor longer than the fetch interval.
    static constexpr qint64 kMaxFetchMs = 5 * 60 * 1000;
    // An abandoned fetch that has still not ended this long after being
    // abandoned means the board is stuck: isHealthy() turns false.
    static constexpr qint64 kStuckAfterMs = 60 * 1000;
    // A tap on the resting board wakes it this long.
    static constexpr qint64 kTapWakeMs = 5 * 60 * 1000;
    // While the board rests the heartbeat comes at most this often.
    static constexpr int kRestHeartbeatMs = 60 * 1000;
    // The heartbeat of a board that is awake: countdown, deadline, midnight.
    static constexpr int kHeartbeatMs = 1000;

    // commandTimeoutMs: how long the screen's power commands may take.
    // makeTransport: what the fetches connect through (see TRetrievalCore);
    // empty: the real SFTP or FTPS transport.
    TFetchScheduler(std::function<QDateTime()> now, std::function<QString()> workPath,
                    QObject* parent = nullptr, int commandTimeoutMs = TCommandRunner::kDefaultTimeoutMs,
                    TransportFactory makeTransport = {});
    ~TFetchScheduler() override;

    // Takes effect at once between fetches; during a fetch or a pause once
    // it has ended. Changed intervals re-plan the next fetch from the last.
    void setSettings(const TFtpDataRec& settings);
    const TFtpDataRec& settings() const { return fSettings; }

    // Starts the cycle with a fetch at once (while the board rests: when it
    // wakes); false, and nothing happens, without complete connection data.
    bool start();
    // A fetch at once, as when the next one falls due; after the one under way, if any.
    void fetchNow();
    // Stops the cycle; a fetch under way still brings its files.
    void stop();
    // While the settings are edited: no fetch begins. resume() plans the
    // next fetch a whole interval ahead, as starting the timers anew would.
    void pause();
    void resume();
    // The heartbeat: turns the day, gives up a fetch past its deadline, rests
    // or wakes with the operating hours, begins a fetch that is due, tells
    // the countdown.
    void tick();
    // A tap on the resting board: awake for kTapWakeMs, with a fetch.
    void wakeForAWhile();

    bool isRunning() const { return fRunning; }
    bool isPaused() const { return fPaused; }
    // Outside the operating hours: no fetch, the screen off or black.
    bool isAsleep() const { return fAsleep; }
    // When a resting board wakes by itself; invalid while awake.
    QDateTime wakeTime() const { return fAsleep ? fWakeAt : QDateTime(); }
    int heartbeatIntervalMs() const { return fHeartbeat.interval(); }
    // Runs the commands that switch the screen off and on.
    const TCommandRunner& screenCommands() const { return fScreenCommands; }
    // A fetch whose result the board still waits for.
    bool isFetching() const { return fThread != nullptr && !fAbandoned; }
    // False once a fetch that was given up has still not ended after
    // kStuckAfterMs: only a restart helps then.
    bool isHealthy() const;
    // When the next fetch is due; invalid when none is planned.
    QDateTime nextFetch() const { return fNextFetch; }
    // The end of the last fetch that did not fail; invalid before the first.
    QDateTime lastSuccess() const { return fLastSuccess; }
    QDateTime failingSince() const { return fFailingSince; }
    // The longest a fetch may take under the present settings.
    qint64 fetchDeadlineMs() const;
    qint64 fetchIntervalMs() const;

    const TRetrievalCore& core() const { return fCore; }
    TRetrievalCore& core() { return fCore; }

signals:
    void runningChanged(bool running);
    void fetchStarted();
    // After the core has taken the files. In design mode a failed fetch has
    // already stopped the cycle; runningChanged(false) follows this signal.
    void fetchFinished(const TFetchResult& result);
    // The day's lists were emptied.
    void dayChanged();
    // "hh:mm:ss" to the next fetch, or empty; while the cycle waits.
    void countdownChanged(const QString& remaining);
    // Kiosk: since when fetching fails, when it tries next and why; empty
    // once a fetch works again.
    void statusLineChanged(const QString& text);
    // A short summary of the board's health for a supervisor (STATUS=).
    void supervisorStatus(const QString& text);
    // The board goes to rest until wakeAt, or wakes (wakeAt invalid). Also
    // when a changed window moves the wake time of a resting board.
    void restChanged(bool asleep, const QDateTime& wakeAt);

private:
    void beginFetch();
    void threadFinished(TDownloadOutcome outcome);
    void fetchEnded(TFetchResult result);
    void keepLearnedKey(TFetchResult& result);
    void abandonFetch();
    void turnDayIfNeeded();
    void applySettings(const TFtpDataRec& settings);
    void planNextFetch(const QDateTime& from);
    void noteFailure(const TFetchResult& result);
    void noteSuccess();
    void logFetch(const TFetchResult& result) const;
    void tellCountdown();
    bool restsAt(const QDateTime& moment) const;
    void followOperatingHours();
    void fallAsleep();
    void wake();
    void adjustHeartbeat();
    QDateTime now() const { return fNow(); }

    std::function<QDateTime()> fNow;
    TRetrievalCore fCore;
    TFtpDataRec fSettings;
    std::optional<TFtpDataRec> fPendingSettings;
    QTimer fHeartbeat;

    bool fRunning = false;
    bool fPaused = false;
    bool fStoppedByUser = false;
    bool fCountdownBlank = false; // after midnight, until the next fetch has ended
    QDateTime fNextFetch;
    QDateTime fLastEnd;
    QDateTime fLastSuccess;

    QThread* fThread = nullptr;
    TFtpDataRec fFetchSettings; // what the fetch under way connects with
    std::shared_ptr<std::atomic<bool>> fCancel;
    QDateTime fFetchBegan;
    bool fAbandoned = false;
    QDateTime fAbandonedAt;

    QDateTime fFailingSince;
    qint64 fRetryDelayMs = 0;

    bool fAsleep = false;
    QDateTime fWakeAt;
    QDateTime fAwakeUntil; // after a tap
    TCommandRunner fScreenCommands;
};
