#pragma once

#include "RemoteTransport.h"

#include <QByteArray>
#include <curl/curl.h>
#include <memory>

// FTP with explicit TLS 1.2 or newer on control and data connections
// (libcurl). One easy handle lives from connect() to disconnect(), so libcurl
// reuses the logged-in control connection for every call in between.
//
// A certificate the system's authorities verify for the host name is taken
// as it is. Any other (a club's self-signed one) must carry the public key
// pinned in RemoteLogin::serverKey; with none pinned, the key is read on a
// connection that ends before USER and pinned for the login.
class FtpsClient final : public RemoteTransport
{
public:
    explicit FtpsClient(RemoteLogin login);
    ~FtpsClient() override;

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
    struct Request;
    Request prepare(const QString& absolutePath, bool isDirectory);
    void perform(Request& request);
    [[noreturn]] void fail(CURLcode code);
    CURLcode tryLogin(const QString& pin);
    QString learnPinWithoutLogin();
    QString seenKeyPin() const;
    QByteArray fetchListing(const QString& directory, bool useMlsd);
    void runCommands(const QStringList& commands);
    bool repliedCommandUnknown() const;

    RemoteLogin fLogin;
    QString fServerKey;
    // Empty: the certificate must verify; else the only key accepted.
    QString fPin;
    struct Handle;
    std::unique_ptr<Handle> fHandle;
    QString fEntryPath;
    TransferLimits fLimits;
    bool fMlsdUnsupported = false;
};
