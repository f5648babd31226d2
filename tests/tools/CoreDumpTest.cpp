#include "settings/CoreDumps.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In a child, so that the test process itself stays as it was.
TEST(CoreDumps, TheProcessBecomesUndumpableWithACoreLimitOfZero)
{
    const rlimit some{1 << 20, RLIM_INFINITY};
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &some), 0) << "the test needs a core limit it can raise";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool dumpableBefore = ::prctl(PR_GET_DUMPABLE) == 1;
        keepSecretsOutOfCoreDumps();
        rlimit limit{};
        ::getrlimit(RLIMIT_CORE, &limit);
        const bool done = ::prctl(PR_GET_DUMPABLE) == 0 && limit.rlim_cur == 0 && limit.rlim_max == 0;
        ::_exit(dumpableBefore && done ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The soft core limit of a running process as /proc shows it ("0", "unlimited", ...).
QString coreLimitOf(qint64 pid)
{
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : limits.readAll().split('\n')) {
        if (line.startsWith("Max core file size"))
            return QString::fromUtf8(line.mid(26).simplified().split(' ').value(0));
    }
    return {};
}

// Both programs drop the core limit they were started with, before anything
// could hold a password. /proc shows the limit even to root, for whom the
// undumpable flag changes nothing visible.
TEST(CoreDumps, BothProgramsDropTheirCoreLimitAtStart)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    struct Case
    {
        const char* name;
        QString program;
        QStringList arguments;
        QString expectedLimit;
    };
    const Case cases[] = {
        {"board", QStringLiteral(TAVOREN_BOARD), {}, QStringLiteral("0")},
        // Waits for the password on its open standard input.
        {"settings tool",
         QStringLiteral(TAVOREN_SETTINGS_TOOL),
         {QStringLiteral("--dir"), work.path(), QStringLiteral("set"), QStringLiteral("--password-stdin")},
         QStringLiteral("0")},
        // Shows that the raised limit reaches the program and that /proc is read right.
        {"control", QStringLiteral("/bin/sleep"), {QStringLiteral("60")}, QStringLiteral("unlimited")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(work.path());
        process.start(QStringLiteral("/bin/sh"),
                      QStringList{QStringLiteral("-c"),
                                  QStringLiteral("ulimit -c unlimited && exec \"$0\" \"$@\""), c.program} +
                          c.arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
        const QString exe = QFileInfo(c.program).canonicalFilePath();
        QString limit;
        QElapsedTimer waited;
        waited.start();
        // Until the shell has become the program and the program has had its say.
        while (waited.elapsed() < 10000 && process.state() == QProcess::Running) {
            const bool isProgram =
                QFileInfo(QStringLiteral("/proc/%1/exe").arg(process.processId())).canonicalFilePath() == exe;
            limit = coreLimitOf(process.processId());
            if (isProgram && limit == c.expectedLimit)
                break;
            QThread::msleep(20);
        }
        EXPECT_EQ(limit, c.expectedLimit) << process.readAllStandardError().toStdString();
        process.kill();
        process.waitForFinished(10000);
    }
}

} // namespace
