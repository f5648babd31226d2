#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

// Tells systemd that the board is up and keeps its watchdog fed. The pings come
// from an event-loop timer, so a frozen event loop stops them and systemd
// restarts the board. A long synchronous fetch calls ping() between network
// calls. Outside systemd (no NOTIFY_SOCKET) every call does nothing.
class TSystemdWatchdog : public QObject
{
    Q_OBJECT

public:
    explicit TSystemdWatchdog(QObject* parent = nullptr);

    // Sends READY=1 once; under a watchdog also pings now and then every half period.
    void start();
    // WATCHDOG=1 when systemd watches this process.
    void ping();
    // STATUS=, the line `systemctl status` shows, whenever systemd listens.
    void status(const QString& text);

    bool isEnabled() const { return fEnabled; }
    std::chrono::milliseconds pingInterval() const { return fTimer.intervalAsDuration(); }

private:
    QTimer fTimer;
    bool fEnabled = false;
    bool fStarted = false;
};
