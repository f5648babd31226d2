/*
 * Runs a Python test server script as a child process and exposes the port it reports. Each public
 * start function builds the script's command line from the login arguments plus its own options,
 * then goes through start. start launches the interpreter, waits for a first line "PORT n" on
 * standard output, and throws std::runtime_error carrying the process's output when that fails.
 * The owned QProcess is the only shared state: stop and freeze act on it with signals, and the
 * destructor calls stop, so a server ends with its owner.
 */
#include "TestServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <stdexcept>

namespace {

constexpr int kStartTimeoutMs = 20000;
constexpr int kStopTimeoutMs = 5000;
const QString kPython = QStringLiteral("/usr/bin/python3");

QString scriptPath(const QString& script)
{
    return QDir(QString::fromUtf8(TAVOREN_TEST_SERVERS_DIR)).filePath(script);
}

QStringList loginArguments(const QString& root, const QString& user, const QString& password)
{
    // The port is passed as 0, and start reads the real port back from the script's first output
    // line.
    return {QStringLiteral("--root"),     root,     QStringLiteral("--user"), user,
            QStringLiteral("--password"), password, QStringLiteral("--port"), QStringLiteral("0")};
}

[[noreturn]] void failToStart(const QString& script, QProcess& process, const QString& reason)
{
    // Killing the process and waiting for it first lets it finish, so the stderr and stdout read
    // next hold everything it wrote.
    process.kill();
    process.waitForFinished(kStopTimeoutMs);
    const QString output =
        QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput());
    throw std::runtime_error(
        QStringLiteral("test server %1 did not start: %2\n%3").arg(script, reason, output).toStdString());
}

} // namespace

TestServer::TestServer() : fProcess(std::make_unique<QProcess>())
{}

TestServer::~TestServer()
{
    stop();
}

std::unique_ptr<TestServer> TestServer::startSftp(const QString& root, const QString& user,
                                                  const QString& password, bool chroot,
                                                  const QStringList& extra)
{
    QStringList arguments = loginArguments(root, user, password);
    arguments << (chroot ? QStringLiteral("--chroot") : QStringLiteral("--no-chroot")) << extra;
    return start(QStringLiteral("sftp_server.py"), arguments);
}

std::unique_ptr<TestServer> TestServer::startFtps(const QString& root, const QString& user,
                                                  const QString& password, const QStringList& extra)
{
    return start(QStringLiteral("ftps_server.py"), loginArguments(root, user, password) + extra);
}

std::unique_ptr<TestServer> TestServer::startFtpsWithoutMlsd(const QString& root, const QString& user,
                                                             const QString& password)
{
    QStringList arguments = loginArguments(root, user, password);
    arguments << QStringLiteral("--no-mlsd");
    return start(QStringLiteral("ftps_server.py"), arguments);
}

std::unique_ptr<TestServer> TestServer::startPlainFtp(const QString& root, const QString& user,
                                                      const QString& password)
{
    QStringList arguments = loginArguments(root, user, password);
    arguments << QStringLiteral("--no-tls");
    return start(QStringLiteral("ftps_server.py"), arguments);
}

std::unique_ptr<TestServer> TestServer::start(const QString& script, const QStringList& arguments)
{
    std::unique_ptr<TestServer> server(new TestServer());
    QProcess& process = *server->fProcess;
    // stdin stays an open pipe: the server ends when it closes, even if this
    // process dies without running its destructors.
    process.start(kPython, QStringList{scriptPath(script)} + arguments);
    if (!process.waitForStarted(kStartTimeoutMs))
        failToStart(script, process, process.errorString());

    // One deadline covers the whole wait for the first line, separate from the launch timeout
    // above.
    const QDeadlineTimer deadline(kStartTimeoutMs);
    QByteArray line;
    // Reading one byte at a time stops right at the newline and leaves any later output unread in
    // the process buffer.
    while (!line.endsWith('\n')) {
        if (process.state() != QProcess::Running)
            failToStart(script, process, QStringLiteral("exited before it was ready"));
        if (deadline.hasExpired())
            failToStart(script, process, QStringLiteral("no PORT line within 20 s"));
        if (process.bytesAvailable() == 0)
            process.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        line += process.read(1);
    }

    const QList<QByteArray> parts = line.trimmed().split(' ');
    bool ok = false;
    // The line must split into exactly "PORT" and a number. "PORT 40123\n" trims and splits to
    // ["PORT", "40123"] and gives 40123; any other shape leaves ok false and fails below.
    const uint port = parts.size() == 2 && parts[0] == "PORT" ? parts[1].toUInt(&ok) : 0;
    if (!ok || port == 0 || port > 65535)
        failToStart(script, process, QStringLiteral("unexpected first line: ") + QString::fromUtf8(line));
    server->fPort = static_cast<quint16>(port);
    return server;
}

QByteArray TestServer::loginAttempts(const QString& logPath)
{
    QFile log(logPath);
    // A missing or unreadable log yields an empty result, the same as a log without login lines.
    if (!log.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray attempts;
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (line.startsWith("USER") || line.startsWith("PASS") || line.startsWith("begin_auth") ||
            line.startsWith("password"))
            attempts += line + '\n';
    }
    return attempts;
}

bool TestServer::isRunning() const
{
    return fProcess->state() != QProcess::NotRunning;
}

void TestServer::stop()
{
    if (!isRunning())
        return;
    ::kill(static_cast<pid_t>(fProcess->processId()), SIGCONT);
    fProcess->terminate();
    if (!fProcess->waitForFinished(kStopTimeoutMs)) {
        fProcess->kill();
        fProcess->waitForFinished(kStopTimeoutMs);
    }
}

void TestServer::freeze()
{
    // SIGSTOP halts the process without closing its sockets, so clients see open connections that
    // never answer.
    if (isRunning())
        ::kill(static_cast<pid_t>(fProcess->processId()), SIGSTOP);
}
