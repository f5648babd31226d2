#include "SystemdWatchdog.h"

#include <algorithm>
#include <cstdint>
#include <systemd/sd-daemon.h>

TSystemdWatchdog::TSystemdWatchdog(QObject* parent) : QObject(parent)
{
    std::uint64_t usec = 0;
    // Also checks WATCHDOG_PID, so a child process never feeds its parent's watchdog.
    fEnabled = sd_watchdog_enabled(0, &usec) > 0 && usec > 0;
    if (fEnabled) {
        // Half the period leaves a whole period of slack for one late tick.
        const auto half = std::chrono::milliseconds(std::max<std::uint64_t>(usec / 2000, 1));
        fTimer.setInterval(half);
        fTimer.setTimerType(Qt::CoarseTimer);
        connect(&fTimer, &QTimer::timeout, this, &TSystemdWatchdog::ping);
    }
}

void TSystemdWatchdog::start()
{
    if (fStarted)
        return;
    fStarted = true;
    // READY=1 even without a watchdog: a Type=notify unit waits for it.
    sd_notify(0, "READY=1");
    if (fEnabled) {
        ping();
        fTimer.start();
    }
}

void TSystemdWatchdog::ping()
{
    if (fEnabled && (!fHealthy || fHealthy()))
        sd_notify(0, "WATCHDOG=1");
}

void TSystemdWatchdog::status(const QString& text)
{
    // One line: a line break would end the assignment early.
    const QByteArray line = "STATUS=" + text.simplified().toUtf8();
    sd_notify(0, line.constData());
}
