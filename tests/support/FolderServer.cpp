/*
 * Serves a local folder as a remote server for tests. TFolderServer owns a State that it shares
 * with every FolderTransport its factory creates. Each transport maps remote paths into the root
 * folder and lists, downloads, uploads, renames or deletes there with QFile and QDir. Before
 * connect, a download or any path lookup touches the folder, the call passes State::answer. This
 * lets a test hold calls, wait until a given number are blocked, release them, or make the server
 * go away so they fail. The test can also set the key the server presents and file names whose
 * download is refused.
 */
#include "FolderServer.h"

#include "remote/RemoteError.h"
#include "remote/TransferMeter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <chrono>
#include <condition_variable>
#include <mutex>

struct TFolderServer::State
{
    explicit State(QString rootPath) : root(std::move(rootPath)) {}

    const QString root;
    // Mutable so that the const getters can lock it.
    mutable std::mutex mutex;
    // released wakes blocked calls after release or goAway; arrived wakes awaitWaiting whenever a
    // call starts to wait.
    std::condition_variable released;
    std::condition_variable arrived;
    bool away = false;
    bool held = false;
    // waiting counts calls currently inside answer; logins counts connects that got past the key
    // check.
    int waiting = 0;
    int logins = 0;
    QStringList refused;
    QString key;

    // Every call passes here first: it waits while held and fails once the server is away.
    void answer(std::unique_lock<std::mutex>& lock)
    {
        // The count is raised before notifying, so awaitWaiting's predicate sees the new call. The
        // wait predicate is checked under the lock, and away also ends a hold, so goAway frees
        // every blocked call.
        ++waiting;
        arrived.notify_all();
        released.wait(lock, [this] { return !held || away; });
        --waiting;
        // Checked after the wait, so a call freed by goAway fails instead of going on.
        if (away)
            throw RemoteError(QStringLiteral("Verbindung abgelehnt"), true);
    }
};

namespace {

class FolderTransport : public RemoteTransport
{
public:
    FolderTransport(std::shared_ptr<TFolderServer::State> state, RemoteLogin login)
        : fState(std::move(state)), fLogin(std::move(login))
    {}

    void setLimits(const TransferLimits& limits) override { fLimits = limits; }

    void connect() override
    {
        std::unique_lock lock(fState->mutex);
        fState->answer(lock);
        fShownKey = fState->key;
        // An empty login key accepts any key shown; a non-empty one must match exactly, and the
        // error carries the key the server showed. The login count only rises after this check.
        if (!fLogin.serverKey.isEmpty() && fLogin.serverKey != fShownKey)
            throw RemoteError::serverKeyMismatch(
                QStringLiteral("Der Server zeigt einen anderen Schlüssel: ") + fShownKey);
        ++fState->logins;
        fConnected = true;
    }
    void disconnect() override { fConnected = false; }
    bool isConnected() const override { return fConnected; }
    QString serverKey() const override { return fShownKey; }

    QString startDirectory(const QString& ftpDir) override
    {
        // Prefixing "/" and cleaning yields an absolute path, e.g. "daten/" becomes "/daten" and
        // "" becomes "/".
        return QDir::cleanPath(QStringLiteral("/") + ftpDir);
    }
    QString subDirectory(const QString& base, const QString& name) override { return base + name; }
    QString resetDirectory(const QString&, const QString& ftpDir) override { return startDirectory(ftpDir); }

    std::vector<RemoteEntry> list(const QString& directory) override
    {
        const QDir dir(onDisk(directory));
        if (!dir.exists())
            throw RemoteError(QStringLiteral("Kein Verzeichnis: ") + directory);
        std::vector<RemoteEntry> entries;
        for (const QFileInfo& info :
             dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
            // Checked before each push, so exactly maxListingEntries entries pass and one more
            // throws.
            if (static_cast<int>(entries.size()) >= fLimits.maxListingEntries)
                throw listingTooLongError(directory, fLimits.maxListingEntries);
            entries.push_back({info.isDir() ? RemoteEntry::Kind::Directory : RemoteEntry::Kind::File,
                               info.fileName(), info.lastModified().toSecsSinceEpoch(),
                               info.isDir() ? std::optional<qint64>() : info.size()});
        }
        return entries;
    }

    void download(const QString& remotePath, const QString& localPath) override
    {
        {
            std::unique_lock lock(fState->mutex);
            fState->answer(lock);
            // Refusal matches the file name only, whatever directory it is in.
            if (fState->refused.contains(QFileInfo(remotePath).fileName()))
                throw RemoteError(QStringLiteral("Zugriff verweigert: ") + remotePath);
        }
        QFile source(onDisk(remotePath));
        if (!source.open(QIODevice::ReadOnly))
            throw RemoteError(QStringLiteral("Keine Datei: ") + remotePath);
        // The size is checked before reading, so an oversized file writes nothing locally.
        if (source.size() > fLimits.maxFileBytes)
            throw RemoteFileTooLarge(QStringLiteral("Zu groß: ") + remotePath);
        QFile target(localPath);
        if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate) || target.write(source.readAll()) < 0)
            throw RemoteError(QStringLiteral("Nicht geschrieben: ") + localPath);
    }

    qint64 modifiedUtcSecs(const QString& remotePath) override
    {
        const QFileInfo info(onDisk(remotePath));
        if (!info.exists())
            throw RemoteError(QStringLiteral("Keine Datei: ") + remotePath);
        return info.lastModified().toSecsSinceEpoch();
    }

    // The size argument is ignored; the whole source device is read.
    void upload(QIODevice& source, const QString& remotePath, qint64) override
    {
        QFile target(onDisk(remotePath));
        if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate) || target.write(source.readAll()) < 0)
            throw RemoteError(QStringLiteral("Nicht geschrieben: ") + remotePath);
    }
    void remove(const QString& name, const QString& currentDir) override
    {
        if (!QFile::remove(onDisk(absolute(name, currentDir))))
            throw RemoteError(QStringLiteral("Nicht gelöscht: ") + name);
    }
    void rename(const QString& oldName, const QString& newName, const QString& currentDir) override
    {
        if (!QFile::rename(onDisk(absolute(oldName, currentDir)), onDisk(absolute(newName, currentDir))))
            throw RemoteError(QStringLiteral("Nicht umbenannt: ") + oldName);
    }
    void makeDirectory(const QString& path) override
    {
        if (!QDir().mkdir(onDisk(path)))
            throw RemoteError(QStringLiteral("Nicht angelegt: ") + path);
    }

private:
    // Every call that reads the folder waits and fails as connect() does.
    QString onDisk(const QString& remotePath) const
    {
        std::unique_lock lock(fState->mutex);
        fState->answer(lock);
        // mid(1) drops the leading slash of the cleaned path so it resolves below root, e.g.
        // "/a/b.xml" becomes root/a/b.xml.
        return QDir(fState->root).filePath(QDir::cleanPath(remotePath).mid(1));
    }
    static QString absolute(const QString& name, const QString& currentDir)
    {
        // A name starting with "/" is taken as it is; any other name is appended to currentDir as
        // plain text.
        return name.startsWith(u'/') ? name : currentDir + name;
    }

    std::shared_ptr<TFolderServer::State> fState;
    RemoteLogin fLogin;
    TransferLimits fLimits;
    QString fShownKey;
    bool fConnected = false;
};

} // namespace

TFolderServer::TFolderServer(const QString& root) : fState(std::make_shared<State>(root))
{}

TFolderServer::~TFolderServer()
{
    // Going away frees and fails any call still held, so no transport thread stays blocked on a
    // State it may still share.
    goAway();
}

TransportFactory TFolderServer::transports() const
{
    // The factory captures the shared State, so transports keep it alive after the server object
    // is gone. Kind and error handler are ignored: every transport is a folder transport.
    return [state = fState](TransportKind, const RemoteLogin& login, const ServerErrorHandler&) {
        return std::make_unique<FolderTransport>(state, login);
    };
}

void TFolderServer::comeBack()
{
    const std::lock_guard lock(fState->mutex);
    // Nothing waits for away to turn false, so no notify is needed here.
    fState->away = false;
}

void TFolderServer::goAway()
{
    {
        const std::lock_guard lock(fState->mutex);
        fState->away = true;
    }
    // Notified after unlocking, so woken calls can take the mutex at once.
    fState->released.notify_all();
}

void TFolderServer::refuse(const QStringList& names)
{
    const std::lock_guard lock(fState->mutex);
    fState->refused = names;
}

void TFolderServer::presentKey(const QString& key)
{
    const std::lock_guard lock(fState->mutex);
    fState->key = key;
}

void TFolderServer::hold()
{
    const std::lock_guard lock(fState->mutex);
    // Only calls that reach answer afterwards are blocked; calls already past it go on.
    fState->held = true;
}

void TFolderServer::release()
{
    {
        const std::lock_guard lock(fState->mutex);
        fState->held = false;
    }
    // Wakes every held call; each then re-checks held and away under the lock.
    fState->released.notify_all();
}

int TFolderServer::waiting() const
{
    const std::lock_guard lock(fState->mutex);
    return fState->waiting;
}

bool TFolderServer::awaitWaiting(int calls) const
{
    std::unique_lock lock(fState->mutex);
    // Waits at most one minute and returns false if fewer than calls are waiting by then.
    return fState->arrived.wait_for(lock, std::chrono::minutes(1),
                                    [this, calls] { return fState->waiting >= calls; });
}

int TFolderServer::logins() const
{
    const std::lock_guard lock(fState->mutex);
    return fState->logins;
}
