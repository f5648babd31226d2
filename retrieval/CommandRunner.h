#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

class QProcess;

// What became of one command.
struct TCommandOutcome
{
    enum class Status
    {
        Finished,
        FailedToStart,
        Crashed,
        TimedOut
    };

    QString purpose;
    QString command;
    Status status = Status::Finished;
    int exitCode = 0;
    // Its standard error, or why it did not start.
    QString errorText;

    bool succeeded() const { return status == Status::Finished && exitCode == 0; }
};

// Runs the commands that switch the screen off and on: without a shell
// (split like a command line, double quotes group words), one at a time, and
// never waiting on the calling thread. A command still running after the
// time-out is killed together with everything it started. Every outcome goes
// to the journal; a command that fails changes nothing else.
class TCommandRunner : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultTimeoutMs = 10'000;

    explicit TCommandRunner(QObject* parent = nullptr, int timeoutMs = kDefaultTimeoutMs);
    // Kills a command that is still running.
    ~TCommandRunner() override;

    // Starts the command now, or once the running one has ended. Only the
    // latest of several waiting commands runs: the screen should end up as
    // last asked. purpose names it in the journal ("Bildschirm aus"). A
    // command of blanks does nothing and gives false.
    bool run(const QString& purpose, const QString& command);
    // A command runs or waits.
    bool isBusy() const { return fProcess != nullptr || fWaiting.has_value(); }

signals:
    void finished(const TCommandOutcome& outcome);

private:
    struct TRequest
    {
        QString purpose;
        QString command;
    };

    void start(const TRequest& request);
    void startWaiting();
    TCommandOutcome currentOutcome() const;
    void processFinished(int exitCode, bool crashed);
    void failedToStart();
    void conclude(TCommandOutcome outcome);
    void killGroup();

    int fTimeoutMs;
    QProcess* fProcess = nullptr;
    TRequest fCurrent;
    std::optional<TRequest> fWaiting;
    QTimer fDeadline;
    bool fTimedOut = false;
};
