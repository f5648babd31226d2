/*
 * Implements the RemoteTransport calls over SFTP with libssh. connect builds a Session, compares
 * the server's host key fingerprint with the one in the login before sending the password, and
 * only then opens the SFTP channel; every later call needs that Session and throws when there is
 * none. Each call first takes a reply guard from fWatchdog, which also refuses calls after the
 * deadline, and renews it before each round trip. Any libssh failure goes to fail, which turns it
 * into a RemoteError. Downloads are checked against TransferLimits by a TransferMeter.
 */
#include "SftpClient.h"

#include "RemoteError.h"
#include "RemoteName.h"
#include "RemotePath.h"
#include "ServerKey.h"
#include "SshHandles.h"
#include "TransferMeter.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <fcntl.h>

namespace {

// Size of each read and write request in download and upload; one chunk is moved per loop pass.
constexpr qint64 kChunkBytes = 64 * 1024;

// Maps an SFTP status code to English text for fail; an unknown code shows its number, e.g. 42
// gives "Error status 42".
QString statusText(int status)
{
    switch (status) {
    case SSH_FX_EOF:
        return QStringLiteral("End of file");
    case SSH_FX_NO_SUCH_FILE:
        return QStringLiteral("No such file or directory");
    case SSH_FX_PERMISSION_DENIED:
        return QStringLiteral("Permission denied");
    case SSH_FX_FAILURE:
        return QStringLiteral("Failure");
    case SSH_FX_BAD_MESSAGE:
        return QStringLiteral("Bad message");
    case SSH_FX_NO_CONNECTION:
        return QStringLiteral("No connection");
    case SSH_FX_CONNECTION_LOST:
        return QStringLiteral("Connection lost");
    case SSH_FX_OP_UNSUPPORTED:
        return QStringLiteral("Operation unsupported");
    case SSH_FX_INVALID_HANDLE:
        return QStringLiteral("Invalid handle");
    case SSH_FX_NO_SUCH_PATH:
        return QStringLiteral("No such path");
    case SSH_FX_FILE_ALREADY_EXISTS:
        return QStringLiteral("File already exists");
    case SSH_FX_WRITE_PROTECT:
        return QStringLiteral("Write protected");
    case SSH_FX_NO_MEDIA:
        return QStringLiteral("No media");
    default:
        return QStringLiteral("Error status %1").arg(status);
    }
}

// Host, user and password go to libssh as UTF-8, while remote paths go through remoteBytes.
QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

// Remote paths keep the exact bytes the server listed.
QByteArray remoteBytes(const QString& path)
{
    return RemoteName::encode(path);
}

// Only regular files and directories are told apart; every other type value falls under Other.
RemoteEntry::Kind kindOf(const sftp_attributes_struct& attributes)
{
    if (attributes.type == SSH_FILEXFER_TYPE_REGULAR)
        return RemoteEntry::Kind::File;
    if (attributes.type == SSH_FILEXFER_TYPE_DIRECTORY)
        return RemoteEntry::Kind::Directory;
    return RemoteEntry::Kind::Other;
}

// The time counts only when the server set the ACMODTIME flag; otherwise nullopt, which
// modifiedUtcSecs turns into an error and list leaves as the entry's value.
std::optional<qint64> modifiedOf(const sftp_attributes_struct& attributes)
{
    if ((attributes.flags & SSH_FILEXFER_ATTR_ACMODTIME) == 0)
        return std::nullopt;
    return static_cast<qint64>(attributes.mtime);
}

// The fingerprint of the host key the key exchange has just proven.
QString hostKeyFingerprint(ssh_session ssh)
{
    // Key and hash are owned by the smart pointers of SshHandles.h, so each throw below frees what
    // was already allocated.
    ssh_key raw = nullptr;
    if (ssh_get_server_publickey(ssh, &raw) != SSH_OK)
        throw RemoteError(QStringLiteral("Der Server hat keinen Schlüssel gezeigt: ") +
                          QString::fromUtf8(ssh_get_error(ssh)));
    const SshKeyPtr key(raw);
    unsigned char* rawHash = nullptr;
    size_t length = 0;
    if (ssh_get_publickey_hash(key.get(), SSH_PUBLICKEY_HASH_SHA256, &rawHash, &length) != SSH_OK)
        throw RemoteError(QStringLiteral("Der Schlüssel des Servers lässt sich nicht prüfen"));
    const SshHashPtr hash(rawHash);
    return sshFingerprint(
        QByteArray(reinterpret_cast<const char*>(hash.get()), static_cast<qsizetype>(length)));
}

} // namespace

struct SftpClient::Session
{
    // Declared first, destroyed last: the SFTP channel runs over it.
    SshSessionPtr ssh;
    SftpSessionPtr sftp;
};

// onServerError may be empty; fail checks it before calling.
SftpClient::SftpClient(RemoteLogin login, std::function<void(const QString&)> onServerError)
    : fLogin(std::move(login)), fOnServerError(std::move(onServerError))
{}

SftpClient::~SftpClient() = default;

QString SftpClient::serverKey() const
{
    return fServerKey;
}

void SftpClient::setLimits(const TransferLimits& limits)
{
    fLimits = limits;
    // The watchdog gets the same deadline that requireBeforeDeadline checks.
    fWatchdog.setDeadline(limits.deadline);
}

// Called once the watchdog fired: a passed fetch deadline is reported as such; otherwise the
// single reply took longer than kRemoteTimeoutSecs, and only that error carries the true flag.
RemoteError SftpClient::timedOut() const
{
    if (std::chrono::steady_clock::now() >= fLimits.deadline)
        return deadlinePassedError();
    return RemoteError(QStringLiteral("Keine Antwort vom Server innerhalb von %1 s").arg(kRemoteTimeoutSecs),
                       true);
}

bool SftpClient::isConnected() const
{
    // False before connect, after disconnect, and once libssh has noticed the connection is gone.
    return fSession && ssh_is_connected(fSession->ssh.get()) != 0;
}

SftpClient::Session& SftpClient::session()
{
    if (!fSession)
        throw RemoteError(QStringLiteral("Nicht mit dem Server verbunden"));
    return *fSession;
}

void SftpClient::connect()
{
    // The old session is dropped and the key cleared first, so a failed attempt leaves no stale
    // connection and serverKey() stays empty until this server's key is read.
    disconnect();
    fServerKey.clear();
    requireBeforeDeadline(fLimits);
    auto created = std::make_unique<Session>();
    created->ssh.reset(ssh_new());
    if (!created->ssh)
        throw RemoteError(QStringLiteral("ssh_new failed"));
    ssh_session ssh = created->ssh.get();

    const QByteArray host = utf8(fLogin.host);
    const QByteArray user = utf8(fLogin.user);
    const unsigned int port = static_cast<unsigned int>(fLogin.port);
    // Whole seconds, rounded up: the deadline may be nearer than the time-out.
    const auto untilDeadline =
        std::chrono::ceil<std::chrono::seconds>(fLimits.deadline - std::chrono::steady_clock::now());
    // Example: 2.3 s left gives 3 s; 0.4 s gives 1 s, the lower bound keeping the value positive;
    // much time left gives kRemoteTimeoutSecs.
    const long timeout = std::clamp<long>(untilDeadline.count(), 1, kRemoteTimeoutSecs);
    const int noConfig = 0;
    // The expected host key comes with the login: no known_hosts file is
    // read or written.
    if (ssh_options_set(ssh, SSH_OPTIONS_PROCESS_CONFIG, &noConfig) < 0 ||
        ssh_options_set(ssh, SSH_OPTIONS_KNOWNHOSTS, "/dev/null") < 0 ||
        ssh_options_set(ssh, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null") < 0 ||
        ssh_options_set(ssh, SSH_OPTIONS_HOST, host.constData()) < 0 ||
        ssh_options_set(ssh, SSH_OPTIONS_PORT, &port) < 0 ||
        ssh_options_set(ssh, SSH_OPTIONS_USER, user.constData()) < 0 ||
        ssh_options_set(ssh, SSH_OPTIONS_TIMEOUT, &timeout) < 0)
        throw RemoteError(QString::fromUtf8(ssh_get_error(ssh)));

    if (ssh_connect(ssh) != SSH_OK) {
        // No SSH banner yet: the TCP connection itself failed.
        const bool socketFailure = ssh_get_serverbanner(ssh) == nullptr;
        // Checked after the failed connect, so that running into the deadline is reported as the
        // deadline error rather than libssh's text.
        requireBeforeDeadline(fLimits);
        throw RemoteError(QString::fromUtf8(ssh_get_error(ssh)), socketFailure);
    }
    // Checked before the password leaves: a server that shows another key gets nothing.
    fServerKey = hostKeyFingerprint(ssh);
    // With no key stored, any key passes and is adopted at the end of connect; with one stored, a
    // different fingerprint ends the attempt naming both keys.
    if (!fLogin.serverKey.isEmpty() && fLogin.serverKey != fServerKey)
        throw serverKeyMismatchError(fLogin.serverKey, fServerKey);

    // Only authentication and SFTP start-up run under the watchdog; the connect itself is bounded
    // by SSH_OPTIONS_TIMEOUT. The guard lives to the end of connect.
    const auto guard = fWatchdog.watch(ssh_get_fd(ssh));
    const int auth = ssh_userauth_password(ssh, nullptr, utf8(fLogin.password).constData());
    // Checked first: after the watchdog fired, libssh reports its own error, which would hide the
    // time-out.
    if (fWatchdog.fired())
        throw timedOut();
    if (auth != SSH_AUTH_SUCCESS) {
        QString message = QString::fromUtf8(ssh_get_error(ssh));
        // A plain denial, or no text from libssh, gets a message naming the user; the flag is set
        // when the server has dropped the connection.
        if (auth == SSH_AUTH_DENIED || message.isEmpty())
            message = QStringLiteral("Authentication failed for user \"%1\"").arg(fLogin.user);
        throw RemoteError(message, ssh_is_connected(ssh) == 0);
    }

    created->sftp.reset(sftp_new(ssh));
    if (!created->sftp || sftp_init(created->sftp.get()) != SSH_OK) {
        if (fWatchdog.fired())
            throw timedOut();
        throw RemoteError(QStringLiteral("SFTP: ") + QString::fromUtf8(ssh_get_error(ssh)),
                          ssh_is_connected(ssh) == 0);
    }
    // Only a fully started session is kept; a throw above destroys created, which closes the
    // partial connection.
    fSession = std::move(created);
    // From now on this connection's server is known.
    if (fLogin.serverKey.isEmpty())
        fLogin.serverKey = fServerKey;
}

void SftpClient::disconnect()
{
    fSession.reset();
}

ReplyWatchdog::Guard SftpClient::replyTimeout()
{
    // Throws once the deadline has passed, or when not connected; otherwise the guard watches this
    // session's socket.
    requireBeforeDeadline(fLimits);
    return fWatchdog.watch(ssh_get_fd(session().ssh.get()));
}

void SftpClient::fail(const QString& what)
{
    // Never returns. Order matters: a fired watchdog first, since the time-out also breaks the
    // connection; then a dropped or fatal SSH session, flagged like a lost connection; then the
    // SFTP status of the last request, also handed to fOnServerError; with status OK only the
    // operation named in what is left.
    if (fWatchdog.fired())
        throw timedOut();
    Session& current = session();
    ssh_session ssh = current.ssh.get();
    if (ssh_is_connected(ssh) == 0 || ssh_get_error_code(ssh) == SSH_FATAL) {
        const QString detail = QString::fromUtf8(ssh_get_error(ssh));
        throw RemoteError(detail.isEmpty() ? what : detail, true);
    }
    const int status = sftp_get_error(current.sftp.get());
    if (status == SSH_FX_OK)
        throw RemoteError(what);
    const QString message = QStringLiteral("SFTP server: ") + statusText(status);
    if (fOnServerError)
        fOnServerError(message);
    throw RemoteError(message);
}

QString SftpClient::startDirectory(const QString& ftpDir)
{
    // An empty directory stands for the login directory: the server's realpath of "." gives its
    // absolute path.
    const QString path = ftpDir.isEmpty() ? QStringLiteral(".") : ftpDir;
    const auto guard = replyTimeout();
    SshCharPtr resolved(sftp_canonicalize_path(session().sftp.get(), remoteBytes(path).constData()));
    if (!resolved)
        fail(QStringLiteral("realpath ") + path);
    // Decoded with RemoteName, the counterpart of remoteBytes, so the path can be sent back byte
    // for byte.
    return RemoteName::decode(QByteArray(resolved.get()));
}

QString SftpClient::subDirectory(const QString& base, const QString& name)
{
    return base + name;
}

QString SftpClient::resetDirectory(const QString&, const QString& ftpDir)
{
    // The current directory is not needed: resolving ftpDir again gives the same start.
    return startDirectory(ftpDir);
}

std::vector<RemoteEntry> SftpClient::list(const QString& directory)
{
    auto guard = replyTimeout();
    SftpDirPtr dir(sftp_opendir(session().sftp.get(), remoteBytes(directory).constData()));
    if (!dir)
        fail(QStringLiteral("opendir ") + directory);
    std::vector<RemoteEntry> entries;
    // Counts every entry the server sends except . and .., including ones isUsableEntryName later
    // drops; with a limit of 10000 the 10001st entry throws before anything more is read.
    int counted = 0;
    for (;;) {
        // Each readdir request gets a fresh reply time-out, so a long listing is limited per
        // reply, not as a whole.
        guard.renew();
        const SftpAttributesPtr attributes{sftp_readdir(session().sftp.get(), dir.get())};
        if (!attributes)
            break;
        RemoteEntry entry;
        entry.name = RemoteName::decode(QByteArray(attributes->name ? attributes->name : ""));
        if (!isSelfOrParent(entry.name) && ++counted > fLimits.maxListingEntries)
            throw listingTooLongError(directory, fLimits.maxListingEntries);
        // Without the size flag, entry.size keeps its default.
        if (attributes->flags & SSH_FILEXFER_ATTR_SIZE)
            entry.size = static_cast<qint64>(attributes->size);
        entry.kind = kindOf(*attributes);
        entry.modifiedUtcSecs = modifiedOf(*attributes);
        if (isUsableEntryName(entry.name))
            entries.push_back(std::move(entry));
    }
    // readdir gives null both at the end and on error; only a directory that reached its end makes
    // a complete listing.
    if (sftp_dir_eof(dir.get()) == 0)
        fail(QStringLiteral("readdir ") + directory);
    return entries;
}

void SftpClient::download(const QString& remotePath, const QString& localPath)
{
    auto guard = replyTimeout();
    SftpFilePtr remote(sftp_open(session().sftp.get(), remoteBytes(remotePath).constData(), O_RDONLY, 0));
    if (!remote)
        fail(QStringLiteral("open ") + remotePath);
    QFile local(localPath);
    if (!local.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw RemoteError(local.errorString());
    // One buffer for the whole file; each read asks for at most kChunkBytes.
    QByteArray buffer(kChunkBytes, Qt::Uninitialized);
    TransferMeter meter(fLimits, RemotePath::lastPart(remotePath));
    qint64 received = 0;
    for (;;) {
        guard.renew();
        const ssize_t read = sftp_read(remote.get(), buffer.data(), static_cast<size_t>(buffer.size()));
        if (read < 0)
            fail(QStringLiteral("read ") + remotePath);
        if (read == 0)
            break;
        received += read;
        // The meter sees the running total before the chunk is written, so a chunk that crosses
        // maxFileBytes never reaches the local file.
        if (!meter.update(received))
            meter.raise();
        if (local.write(buffer.constData(), read) != read)
            throw RemoteError(local.errorString());
    }
    // A failed flush is reported here rather than left to QFile's destructor.
    if (!local.flush())
        throw RemoteError(local.errorString());
}

qint64 SftpClient::modifiedUtcSecs(const QString& remotePath)
{
    const auto guard = replyTimeout();
    SftpAttributesPtr attributes(sftp_stat(session().sftp.get(), remoteBytes(remotePath).constData()));
    if (!attributes)
        fail(QStringLiteral("stat ") + remotePath);
    const auto modified = modifiedOf(*attributes);
    // With no time in the reply there is nothing to return, so this is an error rather than a
    // default.
    if (!modified)
        throw RemoteError(QStringLiteral("Server meldet keine Änderungszeit für ") + remotePath);
    return *modified;
}

void SftpClient::upload(QIODevice& source, const QString& remotePath, qint64 modifiedUtcSecs)
{
    // One guard covers the whole upload; it is renewed before each request that waits for the
    // server, not for local reads.
    auto guard = replyTimeout();
    sftp_session sftp = session().sftp.get();
    const QByteArray path = remoteBytes(remotePath);
    {
        // Creates or truncates the remote file, with mode 0644 for a new one.
        SftpFilePtr remote(sftp_open(sftp, path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        if (!remote)
            fail(QStringLiteral("open ") + remotePath);
        QByteArray buffer(kChunkBytes, Qt::Uninitialized);
        for (;;) {
            const qint64 read = source.read(buffer.data(), buffer.size());
            if (read < 0)
                throw RemoteError(source.errorString());
            if (read == 0)
                break;
            guard.renew();
            // A short or failed write counts as failure: the result must equal the chunk length.
            if (sftp_write(remote.get(), buffer.constData(), static_cast<size_t>(read)) != read)
                fail(QStringLiteral("write ") + remotePath);
        }
        guard.renew();
        // release hands the handle to sftp_close so its result can be checked and the deleter does
        // not close it again; the scope ends before setstat, so the file is closed first.
        if (sftp_close(remote.release()) != SSH_OK)
            fail(QStringLiteral("close ") + remotePath);
    }
    // Protocol version 3 knows access and modification time only, both set
    // to the local file's last write.
    sftp_attributes_struct attributes{};
    // The flag makes the server take both time fields; the seconds are cast to their 32-bit width.
    attributes.flags = SSH_FILEXFER_ATTR_ACMODTIME;
    attributes.atime = static_cast<uint32_t>(modifiedUtcSecs);
    attributes.mtime = static_cast<uint32_t>(modifiedUtcSecs);
    guard.renew();
    if (sftp_setstat(sftp, path.constData(), &attributes) != SSH_OK)
        fail(QStringLiteral("setstat ") + remotePath);
}

void SftpClient::remove(const QString& name, const QString&)
{
    // The directory argument is not used; name goes to the server as given, as in rename.
    const auto guard = replyTimeout();
    if (sftp_unlink(session().sftp.get(), remoteBytes(name).constData()) != SSH_OK)
        fail(QStringLiteral("remove ") + name);
}

void SftpClient::rename(const QString& oldName, const QString& newName, const QString&)
{
    const auto guard = replyTimeout();
    if (sftp_rename(session().sftp.get(), remoteBytes(oldName).constData(),
                    remoteBytes(newName).constData()) != SSH_OK)
        fail(QStringLiteral("rename ") + oldName);
}

void SftpClient::makeDirectory(const QString& path)
{
    const auto guard = replyTimeout();
    // New directories get mode 0755; a refusal, such as an existing directory, reaches the caller
    // through fail with the server's status.
    if (sftp_mkdir(session().sftp.get(), remoteBytes(path).constData(), 0755) != SSH_OK)
        fail(QStringLiteral("mkdir ") + path);
}
