#include "PasswordInput.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Seen by the signal handler, which gives the terminal its echo back before
// the signal ends the program.
termios gSavedTerminal{};
volatile std::sig_atomic_t gEchoIsOff = 0;

constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void restoreEchoAndDie(int signal)
{
    if (gEchoIsOff)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Echo off for its lifetime, when standard input is a terminal.
class TEchoOff
{
public:
    TEchoOff()
    {
        if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &gSavedTerminal) != 0)
            return;
        struct sigaction handler
        {
        };
        handler.sa_handler = restoreEchoAndDie;
        sigemptyset(&handler.sa_mask);
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
            ::sigaction(kEndingSignals[i], &handler, &fPrevious[i]);
        termios quiet = gSavedTerminal;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL; // the Enter key still moves to the next line
        // TCSAFLUSH: what was typed before the prompt is not taken for the password.
        if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0)
            gEchoIsOff = 1;
    }
    ~TEchoOff()
    {
        if (!gEchoIsOff)
            return;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
        gEchoIsOff = 0;
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
            ::sigaction(kEndingSignals[i], &fPrevious[i], nullptr);
    }
    TEchoOff(const TEchoOff&) = delete;
    TEchoOff& operator=(const TEchoOff&) = delete;

    bool active() const { return gEchoIsOff != 0; }

private:
    std::array<struct sigaction, kEndingSignals.size()> fPrevious{};
};

} // namespace

std::optional<QString> readPasswordLine()
{
    std::string line;
    {
        const TEchoOff echoOff;
        if (echoOff.active()) {
            const QByteArray prompt = QStringLiteral("Passwort (wird nicht angezeigt): ").toUtf8();
            std::fwrite(prompt.constData(), 1, std::size_t(prompt.size()), stderr);
            std::fflush(stderr);
        }
        if (!std::getline(std::cin, line) && line.empty())
            return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromUtf8(line);
}
