/*
 * These tests check TCommandRunner, which runs a command line for a named purpose without blocking
 * its caller, reports a TCommandOutcome through its finished signal and writes one line to the
 * tavoren.abruf log category. The fixture routes that category into journal with a Qt message
 * handler, and waitUntil turns the event loop until a condition holds. The cases cover the outcome
 * statuses, blank commands, a timeout that also kills what the command started, a queue that keeps
 * only the latest waiting command, and killing a command when its runner is destroyed. Process
 * checks read Linux /proc.
 */
#include "retrieval/CommandRunner.h"

#include "QtPrinters.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A Qt message handler is a bare function pointer with no context, so the journal is reached
// through this global. It is set only between SetUp and TearDown.
QStringList* gJournal = nullptr;

// Only the runner's category is kept. Info messages get the "info: " prefix and every other type
// the "warning: " prefix, which the expected journal lines start with.
void collectJournal(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (gJournal && QByteArrayView(context.category) == "tavoren.abruf")
        *gJournal << (type == QtInfoMsg ? QStringLiteral("info: ") : QStringLiteral("warning: ")) + message;
}

// Runs the event loop until done() or a generous limit; the limit only keeps
// a broken runner from hanging the test.
bool waitUntil(const std::function<bool()>& done)
{
    // Twenty seconds is far beyond any command in these tests, whose timeouts are 0.5 s or which
    // end at once.
    QDeadlineTimer limit(20'000);
    // WaitForMoreEvents with 50 ms as the most it waits means done() is checked again at least
    // every 50 ms, even when no event comes.
    while (!done() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Checked once more, so a condition met right at the limit still counts.
    return done();
}

// A process is gone once it has no entry or only a zombie's.
bool processGone(const QByteArray& pid)
{
    // The pid is trimmed because echo ends the pid file with a newline.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid.trimmed())));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray fields = stat.readAll();
    // The stat line is "pid (name) state ...", and the name may itself hold spaces or parentheses,
    // so the state is the byte two after the last ')'. For "812 (sleep) Z 1", lastIndexOf(')') is
    // 10 and mid(12, 1) is "Z".
    return fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z";
}

class CommandRunnerTest : public ::testing::Test
{
protected:
    // The previous handler is kept so TearDown can put it back before gJournal is cleared;
    // messages in between would otherwise reach a journal that is gone.
    void SetUp() override
    {
        gJournal = &journal;
        fPrevious = qInstallMessageHandler(collectJournal);
    }
    void TearDown() override
    {
        qInstallMessageHandler(fPrevious);
        gJournal = nullptr;
    }

    // Every command given is expected to be accepted. The wait ends when the runner is idle, which
    // is also after its last finished signal.
    std::vector<TCommandOutcome> runToEnd(TCommandRunner& runner, const QStringList& commands)
    {
        std::vector<TCommandOutcome> outcomes;
        QObject::connect(&runner, &TCommandRunner::finished, &runner,
                         [&outcomes](const TCommandOutcome& o) { outcomes.push_back(o); });
        for (const QString& command : commands)
            EXPECT_TRUE(runner.run(QStringLiteral("Bildschirm aus"), command)) << command.toStdString();
        EXPECT_TRUE(waitUntil([&] { return !runner.isBusy(); }));
        return outcomes;
    }

    QStringList journal;
    QTemporaryDir fDir;

private:
    QtMessageHandler fPrevious = nullptr;
};

TEST_F(CommandRunnerTest, EachOutcomeReachesTheCallerAndTheJournal)
{
    using S = TCommandOutcome::Status;
    struct Case
    {
        const char* command;
        S status;
        int exitCode;
        // For a command that never started, the text cannot be known in advance, so only its
        // presence is checked.
        const char* errorText; // the whole standard error; nullptr: the reason it did not start
        const char* journalLine;
    };
    const std::vector<Case> cases = {
        {"true", S::Finished, 0, "", "info: Bildschirm aus: „true“ ausgeführt"},
        {"false", S::Finished, 1, "", "warning: Bildschirm aus: „false“ endete mit Status 1"},
        {R"(sh -c "echo x >&2; exit 3")", S::Finished, 3, "x",
         R"(warning: Bildschirm aus: „sh -c "echo x >&2; exit 3"“ endete mit Status 3: x)"},
        // Double quotes group words; nothing else of a shell applies.
        {R"(sh -c "echo $0/$1 >&2" "eins zwei" $HOME)", S::Finished, 0, "eins zwei/$HOME",
         "ausgeführt: eins zwei/$HOME"},
        {"tavoren-gibt-es-nicht --an", S::FailedToStart, -1, nullptr,
         "warning: Bildschirm aus: „tavoren-gibt-es-nicht --an“ ließ sich nicht starten"},
        {R"(sh -c "kill -KILL $$")", S::Crashed, -1, "", "brach ab"},
        {"  true  ", S::Finished, 0, "", "„true“ ausgeführt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        journal.clear();
        TCommandRunner runner;
        const std::vector<TCommandOutcome> outcomes = runToEnd(runner, {QString::fromUtf8(c.command)});
        ASSERT_EQ(outcomes.size(), 1u);
        const TCommandOutcome& o = outcomes.front();
        EXPECT_EQ(o.purpose, QStringLiteral("Bildschirm aus"));
        EXPECT_EQ(o.command, QString::fromUtf8(c.command).trimmed());
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.exitCode, c.exitCode);
        EXPECT_EQ(o.succeeded(), c.status == S::Finished && c.exitCode == 0);
        if (!c.errorText)
            EXPECT_FALSE(o.errorText.isEmpty());
        else
            EXPECT_EQ(o.errorText, QString::fromUtf8(c.errorText));
        // Each command writes exactly one journal line, whatever its outcome.
        ASSERT_EQ(journal.size(), 1) << journal.join(u'\n').toStdString();
        EXPECT_TRUE(journal.front().contains(QString::fromUtf8(c.journalLine)))
            << journal.front().toStdString();
    }
}

// Neither an empty nor a whitespace-only command is run, reported or journaled, and run returns
// false for both.
TEST_F(CommandRunnerTest, BlankCommandRunsNothing)
{
    TCommandRunner runner;
    bool reported = false;
    QObject::connect(&runner, &TCommandRunner::finished, [&reported] { reported = true; });
    EXPECT_FALSE(runner.run(QStringLiteral("Bildschirm an"), QString()));
    EXPECT_FALSE(runner.run(QStringLiteral("Bildschirm an"), QStringLiteral("  \t ")));
    EXPECT_FALSE(runner.isBusy());
    // One pass of the event loop, so a finished signal queued by run would have been delivered
    // before reported is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported);
    EXPECT_TRUE(journal.isEmpty());
}

// The shell starts sleep in the background, writes its pid and waits for it. With a 500 ms timeout
// the runner must end both the shell and that background sleep.
TEST_F(CommandRunnerTest, HangingCommandIsKilledWithWhatItStartedAndRunReturnsAtOnce)
{
    const QString pidFile = fDir.filePath(QStringLiteral("kind.pid"));
    TCommandRunner runner(nullptr, 500);
    std::vector<TCommandOutcome> outcomes;
    QObject::connect(&runner, &TCommandRunner::finished,
                     [&outcomes](const TCommandOutcome& o) { outcomes.push_back(o); });

    ASSERT_TRUE(runner.run(QStringLiteral("Bildschirm aus"),
                           QStringLiteral(R"(sh -c "sleep 30 & echo $! > %1; wait")").arg(pidFile)));
    // The caller's thread goes on while the command runs.
    EXPECT_TRUE(runner.isBusy());
    EXPECT_TRUE(outcomes.empty());

    ASSERT_TRUE(waitUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes.front().status, TCommandOutcome::Status::TimedOut);
    EXPECT_FALSE(outcomes.front().succeeded());
    ASSERT_EQ(journal.size(), 1);
    EXPECT_TRUE(journal.front().startsWith(QStringLiteral("warning: Bildschirm aus: „sh -c")));
    // The 500 ms timeout is written in the journal as 0.5 s.
    EXPECT_TRUE(journal.front().contains(QStringLiteral("hing und wurde nach 0.5 s beendet")))
        << journal.front().toStdString();

    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray sleeper = file.readAll();
    ASSERT_FALSE(sleeper.trimmed().isEmpty());
    // The background sleep is a grandchild of the runner, so its end shows the kill reaches beyond
    // the shell that was started directly.
    EXPECT_TRUE(waitUntil([&] { return processGone(sleeper); }))
        << "sleep " << sleeper.toStdString() << " lives";
}

// sleep 30 starts first and times out after 500 ms. B and C wait behind it, C replaces B, so B
// gets no outcome and only a journal line, and exactly two outcomes arrive.
TEST_F(CommandRunnerTest, CommandsRunOneAtATimeAndOnlyTheLatestWaitingOneRuns)
{
    TCommandRunner runner(nullptr, 500);
    const std::vector<TCommandOutcome> outcomes =
        runToEnd(runner, {QStringLiteral("sleep 30"), QStringLiteral(R"(sh -c "echo B >&2")"),
                          QStringLiteral(R"(sh -c "echo C >&2; exit 4")")});
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes.at(0).status, TCommandOutcome::Status::TimedOut);
    EXPECT_EQ(outcomes.at(1).errorText, QStringLiteral("C"));
    EXPECT_EQ(outcomes.at(1).exitCode, 4);
    EXPECT_TRUE(journal.filter(QStringLiteral("„sh -c \"echo B >&2\"“ entfällt")).size() == 1)
        << journal.join(u'\n').toStdString();

    // A command given after a failed one runs as usual.
    const std::vector<TCommandOutcome> after = runToEnd(runner, {QStringLiteral("true")});
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(after.front().succeeded());
}

// exec makes the sleep take over the shell's pid, so the pid written is the running sleep's own.
// The test waits until the file has content, because it may exist before echo has written to it.
TEST_F(CommandRunnerTest, DestroyingTheRunnerKillsItsCommand)
{
    const QString pidFile = fDir.filePath(QStringLiteral("befehl.pid"));
    auto runner = std::make_unique<TCommandRunner>();
    ASSERT_TRUE(runner->run(QStringLiteral("Bildschirm an"),
                            QStringLiteral(R"(sh -c "echo $$ > %1; exec sleep 30")").arg(pidFile)));
    QFile file(pidFile);
    ASSERT_TRUE(waitUntil([&] { return file.exists() && file.size() > 0; }));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pid = file.readAll();
    EXPECT_FALSE(processGone(pid));

    runner.reset();
    EXPECT_TRUE(waitUntil([&] { return processGone(pid); }));
}

} // namespace
