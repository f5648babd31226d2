/*
 * Implements TFtpManager, which keeps the current remote directory and its last listing and
 * forwards each operation to a RemoteTransport. That transport is chosen at construction: FTPS,
 * SFTP, or one from an injected factory. Connect, DownloadFile, CreateDir, DelFile,
 * UploadFileStream and RenameFile catch failures, record them in LastError and show them unless
 * silent mode is on. OpenDir, Disconnect and ResetDir rethrow failures as TFtpError. Remote paths
 * are built by appending names to AktDir, the current directory with a trailing separator.
 * Transfer limits are stored here and pushed to the transport on every change.
 */
#include "FtpLib.h"

#include "LocalFileTime.h"
#include "RemoteError.h"
#include "RemotePath.h"
#include "RemotePort.h"
#include "TransferMeter.h"
#include "Transports.h"
#include "text/TextAscii.h"
#include "text/TextTrim.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

namespace {

// Appended only to socket-level errors caught in Connect.
const QString kSocketHint = QStringLiteral("\r\nPrüfen Sie Ihre Internet/Wlan Verbindung");

} // namespace

void TListOfFtpDirData::MakeCopyFrom(const TListOfFtpDirData& from)
{
    // Copy first: from may be this list.
    std::vector<TFtpDirData> copies;
    // Entries are copied by value, so the list owns independent objects. If from is this list, its
    // entries end up repeated once.
    for (const auto& entry : from)
        copies.push_back(*entry);
    for (TFtpDirData& copy : copies)
        Add(std::make_unique<TFtpDirData>(std::move(copy)));
}

// State behind TFtpManager. The server error handler built in the constructor holds a raw pointer
// to it, which stays valid because d is set once and the manager cannot be copied.
struct TFtpManager::Private
{
    bool fSilentMode = false;
    bool fUseFTPS = false;
    // Parsed from the port text in the constructor, but only checked with isTcpPort when Connect
    // runs.
    int fPort = 0;
    QString fFtpDir;
    // The current directory: set from startDirectory at Connect, by a successful OpenDir, and by
    // ResetDir.
    QString fAktDir;
    QString fLastError;
    TListOfFtpFileData fFileList;
    // This flag and fLastDownloadTooLarge are reset at the start of each DownloadFile.
    bool fLastDownloadTransferred = false;
    // Set only by Connect, from the caught RemoteError.
    bool fServerKeyRejected = false;
    bool fLastDownloadTooLarge = false;
    TransferLimits fLimits;
    TListOfFtpDirData fDirList;
    TFtpMessagePresenter fPresenter;
    std::unique_ptr<RemoteTransport> fClient;

    // The message is recorded even in silent mode, so LastError still reports it; silent mode only
    // suppresses the showing. Without a presenter it goes to qWarning.
    void SetErrorMessage(const QString& msg)
    {
        fLastError = msg;
        if (fSilentMode)
            return;
        if (fPresenter)
            fPresenter(fLastError);
        else
            qWarning().noquote() << fLastError;
    }

    // With the trailing separator, a file name can be appended directly to form a remote path.
    QString AktDir() const { return RemotePath::withTrailingSeparator(fAktDir); }

    // Set by the constructor, never null.
    RemoteTransport& client() { return *fClient; }

    // Throws RemoteError, so that Connect can still tell a socket error.
    void OpenDir(const QString& DirName)
    {
        // Both lists are emptied before listing, so a failed list leaves them empty while fAktDir
        // keeps the old directory.
        fLastError.clear();
        fFileList.Clear();
        fDirList.Clear();
        RemoteTransport& transport = client();
        const QString directory = transport.subDirectory(AktDir(), DirName);
        const std::vector<RemoteEntry> entries = transport.list(directory);
        // Updated only after list has returned without throwing.
        fAktDir = directory;
        // Every entry records the trimmed directory as its Path.
        fillLists(TrimBlanksAndControls(directory), entries);
    }

    void fillLists(const QString& path, const std::vector<RemoteEntry>& entries)
    {
        for (const RemoteEntry& entry : entries) {
            // Entries of any other kind are skipped. A file without a size gets -1.
            if (entry.kind == RemoteEntry::Kind::File)
                fFileList.Add(std::make_unique<TFtpFileData>(
                    TFtpFileData{path, entry.name, entry.modifiedUtcSecs, entry.size.value_or(-1)}));
            else if (entry.kind == RemoteEntry::Kind::Directory)
                fDirList.Add(
                    std::make_unique<TFtpDirData>(TFtpDirData{path, entry.name, entry.modifiedUtcSecs}));
        }
    }
};

// All login fields are trimmed. An unusable port is not rejected here but reported by Connect.
TFtpManager::TFtpManager(bool UseFTPS, const QString& HostName, const QString& UserName,
                         const QString& Password, const QString& Port, const QString& FtpDir,
                         TFtpMessagePresenter presenter, const QString& ServerKey,
                         const TransportFactory& makeTransport)
    : d(std::make_unique<Private>())
{
    d->fFtpDir = FtpDir;
    d->fAktDir = FtpDir;
    d->fUseFTPS = UseFTPS;
    d->fPresenter = std::move(presenter);
    d->fPort = portFromText(Port, UseFTPS);
    const RemoteLogin login{TrimBlanksAndControls(HostName), d->fPort, TrimBlanksAndControls(UserName),
                            TrimBlanksAndControls(Password), TrimBlanksAndControls(ServerKey)};
    Private* self = d.get();
    // Errors the transport reports on its own are recorded with a "Client Error: " prefix and
    // shown unless silent mode is on.
    const ServerErrorHandler onServerError = [self](const QString& message) {
        self->SetErrorMessage(QStringLiteral("Client Error: ") + message);
    };
    // UseFTPS false selects SFTP.
    const TransportKind kind = UseFTPS ? TransportKind::Ftps : TransportKind::Sftp;
    d->fClient = makeTransport ? makeTransport(kind, login, onServerError)
                               : createTransport(kind, login, onServerError);
}

void TFtpManager::setTransferLimits(const TransferLimits& limits)
{
    // Also stored here, so setDeadline can change the deadline while keeping the other limits.
    d->fLimits = limits;
    d->client().setLimits(limits);
}

void TFtpManager::setDeadline(std::chrono::steady_clock::time_point deadline)
{
    TransferLimits limits = d->fLimits;
    limits.deadline = deadline;
    setTransferLimits(limits);
}

TFtpManager::~TFtpManager()
{
    // Lets the transport end its session when the manager goes away.
    d->fClient->disconnect();
}

// Returns true only if nothing was recorded. The server error handler can record an error during
// the call without anything being thrown, and that also makes the result false.
bool TFtpManager::Connect(bool readRootDir)
{
    d->fLastError.clear();
    d->fServerKeyRejected = false;
    try {
        RemoteTransport& client = d->client();
        // The port is checked before any network access.
        if (!isTcpPort(d->fPort))
            throw RemoteError(QStringLiteral("Ungültige Portnummer: %1").arg(d->fPort));
        client.connect();
        // The transport decides the start directory from the configured one. FTPS ignores it and
        // uses the server's entry path.
        d->fAktDir = client.startDirectory(d->fFtpDir);
        if (readRootDir)
            d->OpenDir(QString());
    } catch (const RemoteError& e) {
        // Reset at the top of Connect, so the flag reflects only this attempt.
        d->fServerKeyRejected = e.isServerKeyMismatch();
        d->SetErrorMessage(e.isSocketError() ? e.message() + kSocketHint : e.message());
        return false;
    } catch (const std::exception& e) {
        d->SetErrorMessage(QString::fromUtf8(e.what()));
        return false;
    }
    return d->fLastError.isEmpty();
}

void TFtpManager::Disconnect()
{
    try {
        d->client().disconnect();
    } catch (const std::exception& e) {
        throw TFtpError(e.what());
    }
}

void TFtpManager::OpenDir(const QString& DirName)
{
    try {
        d->OpenDir(DirName);
    } catch (const std::exception& e) {
        throw TFtpError(e.what());
    }
}

bool TFtpManager::DownloadFile(const QString& sourceFilename, const QString& destinationFile,
                               bool deleteAfterDownload)
{
    d->fLastError.clear();
    bool& transferred = d->fLastDownloadTransferred;
    transferred = false;
    d->fLastDownloadTooLarge = false;
    try {
        // An old file at the destination is removed first, so a failed download cannot leave a
        // stale file that passes for the new one.
        if (QFile::exists(destinationFile) && !QFile::remove(destinationFile))
            throw RemoteError(QStringLiteral("Datei kann nicht gelöscht werden: ") + destinationFile);
        RemoteTransport& client = d->client();
        const QString remote = d->AktDir() + sourceFilename;
        client.download(remote, destinationFile);
        // Set as soon as the transfer completes. Later failures (reading the time, deleting on the
        // server, setting the local time) keep the file.
        transferred = true;
        // The modification time is read before the optional delete, while the remote file still
        // exists.
        const qint64 modified = client.modifiedUtcSecs(remote);
        if (deleteAfterDownload)
            client.remove(remote, d->AktDir());
        const QString timeError = setLocalFileTime(destinationFile, modified);
        if (!timeError.isEmpty())
            throw RemoteError(timeError);
    } catch (const std::exception& e) {
        // RemoteFileTooLarge is recognised by its type, and any other exception leaves the flag
        // false.
        d->fLastDownloadTooLarge = dynamic_cast<const RemoteFileTooLarge*>(&e) != nullptr;
        // A partial file must not pass for a flight log; a complete one stays.
        if (!transferred)
            QFile::remove(destinationFile);
        d->SetErrorMessage(QStringLiteral("Fehler beim Download: ") + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool TFtpManager::DirExists(const QString& dirName) const
{
    // Only the last path part is compared, exactly, with the names of the last OpenDir listing.
    // The server is not asked.
    const QString last = RemotePath::lastPart(dirName);
    for (const auto& entry : d->fDirList) {
        if (entry->Dirname == last)
            return true;
    }
    return false;
}

void TFtpManager::CreateDir(const QString& dirname)
{
    // Checked against the cached listing, so a directory created after the last OpenDir is not
    // seen here.
    if (DirExists(dirname))
        return;
    try {
        // Failures are recorded rather than thrown.
        d->client().makeDirectory(d->AktDir() + dirname);
    } catch (const std::exception& e) {
        d->SetErrorMessage(QStringLiteral("Verzeichnis konnte nicht erstellt werden: ") +
                           QString::fromUtf8(e.what()));
    }
}

void TFtpManager::DelFile(const QString& filename)
{
    try {
        // The transport resolves filename against the current directory.
        d->client().remove(filename, d->AktDir());
    } catch (const std::exception& e) {
        d->SetErrorMessage(QStringLiteral("Fehler Delete File: ") + QString::fromUtf8(e.what()));
    }
}

TFtpFileData* TFtpManager::GetFileData(const QString& searchFileName) const
{
    // The returned pointer refers into fFileList and stays valid only until the next OpenDir
    // clears it.
    for (const auto& entry : d->fFileList) {
        if (SameTextAscii(entry->Filename, searchFileName))
            return entry.get();
    }
    return nullptr;
}

bool TFtpManager::UploadFileStream(const QString& aFile)
{
    d->fLastError.clear();
    QFile source(aFile);
    // A local open failure throws TFtpError instead of being recorded like the transfer errors
    // below.
    if (!source.open(QIODevice::ReadOnly))
        throw TFtpError((QStringLiteral("Datei kann nicht geöffnet werden: ") + aFile + QStringLiteral(": ") +
                         source.errorString())
                            .toStdString());
    try {
        // The file keeps its local base name in the current remote directory.
        const QString remote = d->AktDir() + QFileInfo(aFile).fileName();
        // The local modification time is passed on. FtpsClient::upload ignores it.
        const qint64 modified = QFileInfo(source).lastModified().toSecsSinceEpoch();
        d->client().upload(source, remote, modified);
    } catch (const std::exception& e) {
        d->SetErrorMessage(QStringLiteral("Fehler beim Upload: ") + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void TFtpManager::RenameFile(const QString& oldFileName, const QString& newFileName)
{
    try {
        d->client().rename(oldFileName, newFileName, d->AktDir());
    } catch (const std::exception& e) {
        d->SetErrorMessage(QStringLiteral("Fehler Rename File: ") + QString::fromUtf8(e.what()));
    }
}

void TFtpManager::ResetDir(bool readRootDir)
{
    try {
        // On failure fAktDir is unchanged and the error is rethrown as TFtpError.
        d->fAktDir = d->client().resetDirectory(d->fAktDir, d->fFtpDir);
    } catch (const std::exception& e) {
        throw TFtpError(e.what());
    }
    if (readRootDir)
        OpenDir(QString());
}

bool TFtpManager::isConnected() const
{
    return d->fClient->isConnected();
}

bool TFtpManager::LastDownloadTransferred() const
{
    return d->fLastDownloadTransferred;
}

bool TFtpManager::LastDownloadTooLarge() const
{
    return d->fLastDownloadTooLarge;
}

const TListOfFtpFileData& TFtpManager::FileList() const
{
    return d->fFileList;
}

const TListOfFtpDirData& TFtpManager::DirList() const
{
    return d->fDirList;
}

bool TFtpManager::SilentMode() const
{
    return d->fSilentMode;
}

void TFtpManager::setSilentMode(bool value)
{
    d->fSilentMode = value;
}

QString TFtpManager::LastError() const
{
    return d->fLastError;
}

QString TFtpManager::AktDir() const
{
    return d->AktDir();
}

QString TFtpManager::ServerKey() const
{
    return d->fClient ? d->fClient->serverKey() : QString();
}

bool TFtpManager::ServerKeyRejected() const
{
    return d->fServerKeyRejected;
}
