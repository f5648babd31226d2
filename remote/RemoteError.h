#pragma once

#include <QString>
#include <stdexcept>

// A failure of a transport. socketError marks failures of the network
// connection itself (unreachable, refused, broken, timed out), for which the
// user gets a hint to check the connection.
class RemoteError : public std::runtime_error
{
public:
    explicit RemoteError(const QString& message, bool socketError = false)
        : std::runtime_error(message.toStdString()), fMessage(message), fSocketError(socketError)
    {}
    // The server showed another key than the one expected; nothing was sent to it.
    static RemoteError serverKeyMismatch(const QString& message)
    {
        RemoteError error(message);
        error.fServerKeyMismatch = true;
        return error;
    }
    const QString& message() const { return fMessage; }
    bool isSocketError() const { return fSocketError; }
    bool isServerKeyMismatch() const { return fServerKeyMismatch; }

private:
    QString fMessage;
    bool fSocketError;
    bool fServerKeyMismatch = false;
};
