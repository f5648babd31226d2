// The scheduler outside the operating hours: it rests, turns the screen off
// and on, and wakes for a while at a tap.
#include "FetchScheduler.h"
#include "FetchText.h"
#include "RetrievalLog.h"

#include <algorithm>

void TFetchScheduler::wakeForAWhile()
{
    if (!fAsleep)
        return;
    fAwakeUntil = now().addMSecs(kTapWakeMs);
    followOperatingHours();
}

bool TFetchScheduler::restsAt(const QDateTime& moment) const
{
    return !fSettings.Betriebszeit.contains(moment) && !(fAwakeUntil.isValid() && moment < fAwakeUntil);
}

void TFetchScheduler::followOperatingHours()
{
    if (!restsAt(now())) {
        if (fAsleep)
            wake();
        return;
    }
    if (!fAsleep) {
        // A fetch under way brings its files first; its end comes back here.
        if (!isFetching())
            fallAsleep();
        return;
    }
    // Resting still, but a changed window may wake it at another time.
    const QDateTime wakeAt = fSettings.Betriebszeit.nextStart(now());
    if (wakeAt != fWakeAt) {
        fWakeAt = wakeAt;
        emit restChanged(true, fWakeAt);
        emit supervisorStatus(QStringLiteral("Ruhezeit bis %1").arg(HourMinute(fWakeAt)));
        adjustHeartbeat();
    }
}

void TFetchScheduler::fallAsleep()
{
    fAsleep = true;
    fAwakeUntil = QDateTime();
    fNextFetch = QDateTime();
    fWakeAt = fSettings.Betriebszeit.nextStart(now());
    const QString until = QStringLiteral("Ruhezeit bis %1").arg(HourMinute(fWakeAt));
    qCInfo(lcAbruf).noquote()
        << until + QStringLiteral(" (Betriebszeit %1)").arg(fSettings.Betriebszeit.toString());
    fScreenCommands.run(QStringLiteral("Bildschirm aus"), fSettings.BildschirmAus);
    emit restChanged(true, fWakeAt);
    emit supervisorStatus(until);
    adjustHeartbeat();
}

void TFetchScheduler::wake()
{
    fAsleep = false;
    fWakeAt = QDateTime();
    if (fSettings.Betriebszeit.contains(now())) {
        qCInfo(lcAbruf).noquote()
            << QStringLiteral("Betriebszeit %1: Tafel wacht auf").arg(fSettings.Betriebszeit.toString());
    } else {
        qCInfo(lcAbruf).noquote()
            << QStringLiteral("Ruhezeit unterbrochen: Tafel wach bis %1").arg(HourMinute(fAwakeUntil));
    }
    // The screen first; the rows of the fetch that follows come to a lit screen.
    fScreenCommands.run(QStringLiteral("Bildschirm an"), fSettings.BildschirmAn);
    emit restChanged(false, QDateTime());
    if (fRunning && !fPaused) {
        if (fThread)
            fNextFetch = now();
        else
            beginFetch();
    }
    adjustHeartbeat();
}

void TFetchScheduler::adjustHeartbeat()
{
    int interval = kHeartbeatMs;
    if (fAsleep) {
        // Nothing happens before the day turns or the operating hours begin.
        const QDateTime at = now();
        QDateTime next = at.date().addDays(1).startOfDay();
        if (const QDateTime change = fSettings.Betriebszeit.nextChange(at); change.isValid())
            next = std::min(next, change);
        interval = static_cast<int>(std::clamp<qint64>(at.msecsTo(next), kHeartbeatMs, kRestHeartbeatMs));
    }
    if (fHeartbeat.interval() != interval)
        fHeartbeat.start(interval);
}
