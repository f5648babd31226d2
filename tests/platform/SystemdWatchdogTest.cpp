// The watchdog speaks the notify protocol to a datagram socket the test binds,
// exactly as systemd would provide it.
#include "platform/SystemdWatchdog.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A bound notify socket plus the environment variables systemd would set;
// both are undone on destruction.
class NotifySocket
{
public:
    // Binds a non-blocking datagram socket at "notify" inside a fresh temporary directory. It
    // binds only when the directory exists, the socket was created and the path is strictly
    // shorter than sun_path. Because addr is zero-initialised, the byte after the copied path
    // stays zero and ends the name. If any of these checks fails, fBound stays false, and each
    // test asserts bound() before going on.
    NotifySocket()
    {
        fPath = fDir.filePath(QStringLiteral("notify")).toUtf8();
        // SOCK_NONBLOCK lets take() drain the queue: recv returns -1 instead of waiting once no
        // datagram is left.
        fFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (fDir.isValid() && fFd >= 0 && static_cast<std::size_t>(fPath.size()) < sizeof(addr.sun_path)) {
            std::memcpy(addr.sun_path, fPath.constData(), static_cast<std::size_t>(fPath.size()));
            fBound = ::bind(fFd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0;
        }
    }
    ~NotifySocket()
    {
        if (fFd >= 0)
            ::close(fFd);
        // Unsets all three variables so the next case in a loop starts from none.
        // exportEnvironment only sets the variables it is given values for.
        for (const char* name : {"NOTIFY_SOCKET", "WATCHDOG_USEC", "WATCHDOG_PID"})
            qunsetenv(name);
    }

    bool bound() const { return fBound; }
    // An empty value leaves its variable unset, which is how a unit without a watchdog period is
    // modelled. NOTIFY_SOCKET is set on every call.
    void exportEnvironment(const QByteArray& watchdogUsec, const QByteArray& watchdogPid) const
    {
        qputenv("NOTIFY_SOCKET", fPath);
        if (!watchdogUsec.isEmpty())
            qputenv("WATCHDOG_USEC", watchdogUsec);
        if (!watchdogPid.isEmpty())
            qputenv("WATCHDOG_PID", watchdogPid);
    }

    // Every datagram received so far.
    std::vector<std::string> take()
    {
        std::vector<std::string> messages;
        char buffer[512];
        for (;;) {
            // Each datagram becomes one string, cut to 512 bytes. Any negative return ends the
            // loop, including the one for an empty queue.
            const ssize_t n = ::recv(fFd, buffer, sizeof(buffer), 0);
            if (n < 0)
                break;
            messages.emplace_back(buffer, static_cast<std::size_t>(n));
        }
        return messages;
    }

private:
    QTemporaryDir fDir;
    QByteArray fPath;
    int fFd = -1;
    bool fBound = false;
};

// Runs a nested event loop so the watchdog's Qt timers can fire, then quits after the given
// duration.
void runEventLoopFor(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

QByteArray ownPid()
{
    return QByteArray::number(static_cast<qint64>(::getpid()));
}

TEST(SystemdWatchdog, SendsReadyOnceThenPingsFromTheEventLoopAtHalfThePeriod)
{
    NotifySocket socket;
    ASSERT_TRUE(socket.bound());
    // 200000 µs is 200 ms, so pings are expected every 100 ms, which is half the period.
    socket.exportEnvironment("200000", ownPid());

    TSystemdWatchdog watchdog;
    ASSERT_TRUE(watchdog.isEnabled());
    EXPECT_EQ(watchdog.pingInterval(), 100ms);

    watchdog.start();
    // The second start must add nothing: the socket holds exactly one READY=1 and one WATCHDOG=1.
    watchdog.start();
    EXPECT_EQ(socket.take(), (std::vector<std::string>{"READY=1", "WATCHDOG=1"}));

    // A blocked event loop must starve systemd of pings: that is the point.
    std::this_thread::sleep_for(350ms);
    EXPECT_TRUE(socket.take().empty());

    // At 100 ms per ping, 450 ms gives room for about four pings. Only two are demanded, to leave
    // slack for timer jitter.
    runEventLoopFor(450ms);
    const std::vector<std::string> pings = socket.take();
    EXPECT_GE(pings.size(), 2u);
    EXPECT_EQ(std::count(pings.begin(), pings.end(), "WATCHDOG=1"),
              static_cast<std::ptrdiff_t>(pings.size()));

    watchdog.ping();
    EXPECT_EQ(socket.take(), std::vector<std::string>{"WATCHDOG=1"});
}

struct NoWatchdogCase
{
    const char* name;
    bool notifySocket;
    QByteArray watchdogUsec;
    QByteArray watchdogPid;
    std::vector<std::string> expected;
};

TEST(SystemdWatchdog, WithoutAWatchdogForThisProcessNeverPings)
{
    const std::vector<std::string> ready{"READY=1"};
    // PID "1" is not this test process, and a period of "0" disables the watchdog. Without
    // NOTIFY_SOCKET, not even READY=1 may arrive.
    const NoWatchdogCase cases[] = {
        {"unit without WatchdogSec", true, {}, {}, ready},
        {"watchdog meant for another process", true, "200000", "1", ready},
        {"zero period", true, "0", ownPid(), ready},
        {"not started by systemd", false, {}, {}, {}},
    };
    for (const NoWatchdogCase& c : cases) {
        SCOPED_TRACE(c.name);
        NotifySocket socket;
        ASSERT_TRUE(socket.bound());
        if (c.notifySocket)
            socket.exportEnvironment(c.watchdogUsec, c.watchdogPid);

        TSystemdWatchdog watchdog;
        EXPECT_FALSE(watchdog.isEnabled());
        watchdog.start();
        watchdog.ping();
        // 250 ms is more than twice the 100 ms interval that a 200000 µs period would give, so a
        // stray ping would show up.
        runEventLoopFor(250ms);
        EXPECT_EQ(socket.take(), c.expected);
    }
}

} // namespace
