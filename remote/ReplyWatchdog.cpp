/*
 * A single thread, started by the constructor and joined by the destructor, sleeps until the
 * watched descriptor's deadline and shuts the socket down once it is reached. watch arms it, renew
 * pushes the deadline on, and disarm, called by the Guard's destructor, stops it. All shared state
 * is guarded by fMutex.
 */
#include "ReplyWatchdog.h"

#include <algorithm>
#include <sys/socket.h>

// fThread is the last member, so every field it reads is already initialised when run starts.
ReplyWatchdog::ReplyWatchdog(std::chrono::milliseconds limit) : fLimit(limit), fThread([this] { run(); })
{}

ReplyWatchdog::~ReplyWatchdog()
{
    {
        const std::lock_guard lock(fMutex);
        fStopping = true;
    }
    fWake.notify_one();
    fThread.join();
}

ReplyWatchdog::Guard ReplyWatchdog::watch(int fd)
{
    {
        const std::lock_guard lock(fMutex);
        fFd = fd;
        fFired = false;
        // The deadline is the per-reply limit from now, capped by any overall deadline set
        // earlier.
        fDeadline = nextCut();
    }
    fWake.notify_one();
    return Guard(*this);
}

void ReplyWatchdog::renew()
{
    const std::lock_guard lock(fMutex);
    fDeadline = nextCut();
}

void ReplyWatchdog::setDeadline(std::chrono::steady_clock::time_point deadline)
{
    {
        const std::lock_guard lock(fMutex);
        fLatestCut = deadline;
        // With nothing watched, only fLatestCut is stored; the next watch takes it into account
        // through nextCut.
        if (fFd >= 0)
            fDeadline = std::min(fDeadline, deadline);
    }
    fWake.notify_one();
}

std::chrono::steady_clock::time_point ReplyWatchdog::nextCut() const
{
    return std::min(std::chrono::steady_clock::now() + fLimit, fLatestCut);
}

void ReplyWatchdog::disarm()
{
    const std::lock_guard lock(fMutex);
    fFd = -1;
}

bool ReplyWatchdog::fired() const
{
    const std::lock_guard lock(fMutex);
    return fFired;
}

void ReplyWatchdog::run()
{
    std::unique_lock lock(fMutex);
    while (!fStopping) {
        if (fFd < 0) {
            fWake.wait(lock);
        } else if (fWake.wait_until(lock, fDeadline) == std::cv_status::timeout && fFd >= 0 &&
                   std::chrono::steady_clock::now() >= fDeadline) {
            // The blocked call sees the connection end and fails.
            ::shutdown(fFd, SHUT_RDWR);
            fFired = true;
            fFd = -1;
        }
    }
}
