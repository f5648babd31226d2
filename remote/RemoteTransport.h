#pragma once

#include "RemoteEntry.h"
#include "TransferLimits.h"

#include <QString>
#include <functional>
#include <vector>

class QIODevice;

// Time-out for connecting and for every reply of a server. Long enough for a
// slow mobile link, short enough that a silent server cannot hang the board.
inline constexpr int kRemoteTimeoutSecs = 30;

struct RemoteLogin
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    // The key the server must show before it gets the password (SFTP: host
    // key fingerprint "SHA256:…", FTPS: public key pin "sha256//…"). Empty:
    // the first key seen is taken, and the connection's later logins expect it.
    QString serverKey;
};

// One server connection (SFTP or FTPS). Every operation throws RemoteError.
// Remote paths are absolute unless a comment says otherwise.
class RemoteTransport
{
public:
    virtual ~RemoteTransport() = default;

    // Holds for every call from now on.
    virtual void setLimits(const TransferLimits& limits) = 0;

    virtual void connect() = 0;
    virtual void disconnect() = 0;
    virtual bool isConnected() const = 0;
    // The key the server showed at the last connect(), in the form of
    // RemoteLogin::serverKey; empty when none was seen.
    virtual QString serverKey() const = 0;

    // The directory a session starts in after connect().
    virtual QString startDirectory(const QString& ftpDir) = 0;
    // The directory an OpenDir(name) moves to from base (base ends with "/").
    virtual QString subDirectory(const QString& base, const QString& name) = 0;
    // The directory ResetDir returns to from current.
    virtual QString resetDirectory(const QString& current, const QString& ftpDir) = 0;

    // Throws listingTooLongError past TransferLimits::maxListingEntries.
    virtual std::vector<RemoteEntry> list(const QString& directory) = 0;
    // Writes the whole remote file into a local file it creates at localPath.
    // Throws RemoteFileTooLarge past TransferLimits::maxFileBytes, and a
    // RemoteError naming the file below the minimum rate.
    virtual void download(const QString& remotePath, const QString& localPath) = 0;
    virtual qint64 modifiedUtcSecs(const QString& remotePath) = 0;
    // FTPS appends to an existing file, SFTP replaces it and sets its time.
    virtual void upload(QIODevice& source, const QString& remotePath, qint64 modifiedUtcSecs) = 0;
    // name: absolute, or relative to the server's idea of the current
    // directory (currentDir for FTPS, the login directory for SFTP).
    virtual void remove(const QString& name, const QString& currentDir) = 0;
    virtual void rename(const QString& oldName, const QString& newName, const QString& currentDir) = 0;
    virtual void makeDirectory(const QString& path) = 0;
};
