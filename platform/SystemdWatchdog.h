#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

// Tells systemd that the board is up and keeps its watchdog fed. The pings come
// from an event-loop timer and only while the health check agrees, so a frozen
// event loop or a stuck fetch stops them and systemd restarts the board.
// Outside systemd (no NOTIFY_SOCKET) every call does nothing.
class TSystemdWatchdog : public QObject
{
    Q_OBJECT

public:
    explicit TSystemdWatchdog(QObject* parent = nullptr);

    // Sends READY=1 once; under a watchdog also pings now and then every half period.
    void start();
    // WATCHDOG=1 when systemd watches this process and the health check agrees.
    void ping();
    // Asked before every ping; none set: always healthy.
    void setHealthCheck(std::function<bool()> healthy) { fHealthy = std::move(healthy); }
    // STATUS=, the line `systemctl status` shows, whenever systemd listens.
    void status(const QString& text);

    bool isEnabled() const { return fEnabled; }
    std::chrono::milliseconds pingInterval() const { return fTimer.intervalAsDuration(); }

private:
    QTimer fTimer;
    std::function<bool()> fHealthy;
    bool fEnabled = false;
    bool fStarted = false;
};
