#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Cuts a socket when a blocking call on it waits longer than the limit for
// the server: libssh 0.10 waits for SFTP replies without any time-out, so a
// server that stops answering would otherwise hang its caller forever.
class ReplyWatchdog
{
public:
    explicit ReplyWatchdog(std::chrono::milliseconds limit);
    ~ReplyWatchdog();
    ReplyWatchdog(const ReplyWatchdog&) = delete;
    ReplyWatchdog& operator=(const ReplyWatchdog&) = delete;

    // Watches fd from construction to destruction of the guard.
    class Guard
    {
    public:
        ~Guard() { fOwner.disarm(); }
        // Starts the wait anew: for the next call of a loop.
        void renew() { fOwner.renew(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        friend class ReplyWatchdog;
        explicit Guard(ReplyWatchdog& owner) : fOwner(owner) {}
        ReplyWatchdog& fOwner;
    };
    [[nodiscard]] Guard watch(int fd);

    // Cuts at this point in time too, whatever the limit would allow.
    void setDeadline(std::chrono::steady_clock::time_point deadline);

    // Whether the watchdog cut the socket during the last watched call.
    bool fired() const;

private:
    void renew();
    void disarm();
    std::chrono::steady_clock::time_point nextCut() const;
    void run();

    const std::chrono::milliseconds fLimit;
    mutable std::mutex fMutex;
    std::condition_variable fWake;
    int fFd = -1;
    std::chrono::steady_clock::time_point fDeadline;
    std::chrono::steady_clock::time_point fLatestCut = std::chrono::steady_clock::time_point::max();
    bool fFired = false;
    bool fStopping = false;
    std::thread fThread;
};
