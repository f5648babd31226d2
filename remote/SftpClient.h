#pragma once

#include "RemoteTransport.h"
#include "ReplyWatchdog.h"

#include <functional>
#include <memory>

class RemoteError;

// SFTP over SSH with password login (libssh). The host key is checked
// against RemoteLogin::serverKey before the password is sent; no user's SSH
// files are read or written.
class SftpClient final : public RemoteTransport
{
public:
    // onServerError gets the text of every error status the server answers with.
    SftpClient(RemoteLogin login, std::function<void(const QString&)> onServerError);
    ~SftpClient() override;

    void setLimits(const TransferLimits& limits) override;
    void connect() override;
    void disconnect() override;
    bool isConnected() const override;
    QString serverKey() const override;

    QString startDirectory(const QString& ftpDir) override;
    QString subDirectory(const QString& base, const QString& name) override;
    QString resetDirectory(const QString& current, const QString& ftpDir) override;

    std::vector<RemoteEntry> list(const QString& directory) override;
    void download(const QString& remotePath, const QString& localPath) override;
    qint64 modifiedUtcSecs(const QString& remotePath) override;
    void upload(QIODevice& source, const QString& remotePath, qint64 modifiedUtcSecs) override;
    void remove(const QString& name, const QString& currentDir) override;
    void rename(const QString& oldName, const QString& newName, const QString& currentDir) override;
    void makeDirectory(const QString& path) override;

private:
    struct Session;
    Session& session();
    // Limits the wait for the server's reply to the calls in the guard's scope.
    [[nodiscard]] ReplyWatchdog::Guard replyTimeout();
    [[noreturn]] void fail(const QString& what);
    RemoteError timedOut() const;

    RemoteLogin fLogin;
    QString fServerKey;
    std::function<void(const QString&)> fOnServerError;
    std::unique_ptr<Session> fSession;
    TransferLimits fLimits;
    ReplyWatchdog fWatchdog{std::chrono::seconds(kRemoteTimeoutSecs)};
};
