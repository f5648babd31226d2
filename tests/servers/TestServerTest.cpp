/*
 * Starts each kind of test server in turn and checks it from outside with a raw TCP connection.
 * While running, its greeting must match its protocol, and after stop its port must refuse
 * connections. A missing root must surface the server's own error text in the thrown exception.
 */
#include "TestServer.h"

#include <QTemporaryDir>
#include <arpa/inet.h>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// First bytes the server sends on a fresh TCP connection, or "" when refused.
std::string greeting(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // A 5 s receive timeout keeps recv from blocking forever on a server that accepts but stays
    // silent.
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string received;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        char buffer[64] = {};
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0)
            received.assign(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return received;
}

struct ServerKind
{
    const char* name;
    std::function<std::unique_ptr<TestServer>(const QString&)> start;
    const char* greetingPrefix;
};

// Each kind pairs a start function with the prefix its first reply begins with: an SSH version
// banner for SFTP, and the FTP ready code 220 for both FTP kinds.
const ServerKind kKinds[] = {
    {"sftp",
     [](const QString& root) {
         return TestServer::startSftp(root, QStringLiteral("u"), QStringLiteral("p"));
     },
     "SSH-2.0-"},
    {"ftps",
     [](const QString& root) {
         return TestServer::startFtps(root, QStringLiteral("u"), QStringLiteral("p"));
     },
     "220 "},
    {"plain ftp",
     [](const QString& root) {
         return TestServer::startPlainFtp(root, QStringLiteral("u"), QStringLiteral("p"));
     },
     "220 "},
};

TEST(TestServer, StartsAnswersAndStops)
{
    QTemporaryDir root;
    for (const ServerKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        auto server = kind.start(root.path());
        ASSERT_NE(server->port(), 0);
        // rfind with start position 0 can only match at the beginning, so this checks for a
        // prefix.
        EXPECT_EQ(greeting(server->port()).rfind(kind.greetingPrefix, 0), 0u);
        server->stop();
        EXPECT_FALSE(server->isRunning());
        // After stop nothing listens on the port, so connect fails and greeting returns an empty
        // string.
        EXPECT_EQ(greeting(server->port()), "");
        server->stop(); // a second stop is harmless
    }
}

TEST(TestServer, MissingRootFailsLoudlyWithTheServersMessage)
{
    const QString missing = QStringLiteral("/nonexistent/tavoren-root");
    for (const ServerKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        try {
            kind.start(missing);
            ADD_FAILURE() << "expected std::runtime_error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("root is not a directory"), std::string::npos) << e.what();
        }
    }
}

} // namespace
