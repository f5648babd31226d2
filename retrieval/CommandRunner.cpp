/*
 * Runs configured commands one at a time through QProcess, split into words without a shell, with
 * no input and no output kept but standard error. A single-shot timer kills the command's whole
 * process group after fTimeoutMs. While one runs, a new request waits; a later one replaces the
 * waiting one. Every end, whatever its cause, goes through conclude, which logs the outcome, emits
 * finished and schedules the waiting request.
 */
#include "CommandRunner.h"

#include "RetrievalLog.h"

#include <QProcess>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Enough for a tool's complaint; a command that floods its standard error
// must not flood the journal.
constexpr qsizetype kMaxErrorText = 400;

QString errorTextOf(QProcess& process)
{
    QString text = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    text.replace(u'\n', QStringLiteral(" / "));
    // Newlines become " / " first; then e.g. 500 characters are cut to 400 plus an ellipsis.
    if (text.size() > kMaxErrorText)
        text = text.left(kMaxErrorText) + u'…';
    return text;
}

void journal(const TCommandOutcome& outcome, int timeoutMs)
{
    const QString head = QStringLiteral("%1: „%2“").arg(outcome.purpose, outcome.command);
    const QString detail = outcome.errorText.isEmpty() ? QString() : QStringLiteral(": ") + outcome.errorText;
    switch (outcome.status) {
    case TCommandOutcome::Status::Finished:
        // Exit code 0 is logged as info; every other status and code as a warning.
        if (outcome.exitCode == 0)
            qCInfo(lcAbruf).noquote() << head + QStringLiteral(" ausgeführt") + detail;
        else
            qCWarning(lcAbruf).noquote()
                << head + QStringLiteral(" endete mit Status %1").arg(outcome.exitCode) + detail;
        break;
    case TCommandOutcome::Status::FailedToStart:
        qCWarning(lcAbruf).noquote() << head + QStringLiteral(" ließ sich nicht starten") + detail;
        break;
    case TCommandOutcome::Status::Crashed:
        qCWarning(lcAbruf).noquote() << head + QStringLiteral(" brach ab") + detail;
        break;
    case TCommandOutcome::Status::TimedOut:
        // The time-out is shown in seconds with up to three digits, e.g. 90000 ms gives "90".
        qCWarning(lcAbruf).noquote() << head +
                                            QStringLiteral(" hing und wurde nach %1 s beendet")
                                                .arg(QString::number(timeoutMs / 1000.0, 'g', 3)) +
                                            detail;
        break;
    }
}

} // namespace

TCommandRunner::TCommandRunner(QObject* parent, int timeoutMs) : QObject(parent), fTimeoutMs(timeoutMs)
{
    fDeadline.setSingleShot(true);
    connect(&fDeadline, &QTimer::timeout, this, [this] {
        // Set before the kill, so processFinished reports TimedOut rather than Crashed.
        fTimedOut = true;
        killGroup();
    });
}

TCommandRunner::~TCommandRunner()
{
    if (!fProcess)
        return;
    // Disconnected first, so no signal reaches conclude while the runner is being destroyed.
    fProcess->disconnect(this);
    killGroup();
    // The process is already killed: deleting it only reaps it.
    delete fProcess;
}

bool TCommandRunner::run(const QString& purpose, const QString& command)
{
    const QString trimmed = command.trimmed();
    // A command of only blanks is refused and nothing is queued.
    if (QProcess::splitCommand(trimmed).isEmpty())
        return false;
    const TRequest request{purpose, trimmed};
    if (!isBusy()) {
        start(request);
        return true;
    }
    // Only one request waits: the one it replaces is logged as dropped.
    if (fWaiting) {
        qCInfo(lcAbruf).noquote() << QStringLiteral("%1: „%2“ entfällt, ein späterer Befehl ersetzt ihn")
                                         .arg(fWaiting->purpose, fWaiting->command);
    }
    fWaiting = request;
    return true;
}

void TCommandRunner::startWaiting()
{
    // A queued call that finds a process running or nothing waiting does nothing.
    if (fProcess || !fWaiting)
        return;
    const TRequest next = *fWaiting;
    fWaiting.reset();
    start(next);
}

void TCommandRunner::start(const TRequest& request)
{
    QStringList words = QProcess::splitCommand(request.command);
    fCurrent = request;
    fTimedOut = false;
    fProcess = new QProcess(this);
    // The first word is the program; run has made sure there is one.
    fProcess->setProgram(words.takeFirst());
    fProcess->setArguments(words);
    fProcess->setStandardInputFile(QProcess::nullDevice());
    fProcess->setStandardOutputFile(QProcess::nullDevice());
    // A group of its own, so that a time-out also ends what a shell started.
    fProcess->setChildProcessModifier([] { ::setpgid(0, 0); });
    connect(fProcess, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        processFinished(exitCode, status == QProcess::CrashExit);
    });
    connect(fProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Only a failed start is handled here; for it QProcess emits no finished, while other ends
        // arrive through finished.
        if (error == QProcess::FailedToStart)
            failedToStart();
    });
    // Started before the process, so the time-out also covers a slow start.
    fDeadline.start(fTimeoutMs);
    fProcess->start();
}

TCommandOutcome TCommandRunner::currentOutcome() const
{
    TCommandOutcome outcome;
    outcome.purpose = fCurrent.purpose;
    outcome.command = fCurrent.command;
    return outcome;
}

void TCommandRunner::processFinished(int exitCode, bool crashed)
{
    TCommandOutcome outcome = currentOutcome();
    // A time-out takes precedence: its SIGKILL also shows as a crash; a crash gives exit code -1.
    outcome.status = fTimedOut ? TCommandOutcome::Status::TimedOut
                     : crashed ? TCommandOutcome::Status::Crashed
                               : TCommandOutcome::Status::Finished;
    outcome.exitCode = crashed ? -1 : exitCode;
    outcome.errorText = errorTextOf(*fProcess);
    conclude(outcome);
}

void TCommandRunner::failedToStart()
{
    TCommandOutcome outcome = currentOutcome();
    outcome.status = TCommandOutcome::Status::FailedToStart;
    outcome.exitCode = -1;
    outcome.errorText = fProcess->errorString();
    conclude(outcome);
}

void TCommandRunner::conclude(TCommandOutcome outcome)
{
    fDeadline.stop();
    fProcess->disconnect(this);
    // Still inside one of its signals.
    fProcess->deleteLater();
    // Cleared before finished is emitted, so listeners and the queued start find no current
    // process.
    fProcess = nullptr;
    journal(outcome, fTimeoutMs);
    emit finished(outcome);
    // The next one starts from the event loop, not from within this process's signal.
    if (fWaiting)
        QMetaObject::invokeMethod(this, &TCommandRunner::startWaiting, Qt::QueuedConnection);
}

void TCommandRunner::killGroup()
{
    // Without a running process the pid is 0, and kill with -0 would signal this program's own
    // group, hence the check.
    const qint64 pid = fProcess ? fProcess->processId() : 0;
    if (pid > 0)
        ::kill(static_cast<pid_t>(-pid), SIGKILL);
    // The process itself is killed too, through QProcess.
    if (fProcess)
        fProcess->kill();
}
