#include "RetrievalCore.h"

#include "LocalFileName.h"
#include "ServerText.h"
#include "logdata/OrnakImportLib.h"
#include "logdata/XmlFileLoader.h"
#include "remote/FtpLib.h"
#include "remote/RemoteEntry.h"
#include "text/TextTrim.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <utility>

const QString TRetrievalCore::kKeinVerzeichnis = QStringLiteral("kein Verzeichnis vorhanden!");

namespace {

QString megabytes(qint64 bytes)
{
    return QLocale(QLocale::German).toString(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1) +
           QStringLiteral(" MiB");
}

// Each line on its own, cleaned: a message may hold a server's multi-line reply.
void appendForDisplay(QStringList& to, const QString& message)
{
    for (const QString& line : message.split(u'\n')) {
        const QString clean = ServerTextForDisplay(line);
        if (!clean.isEmpty())
            to.append(clean);
    }
}

class TDownloadSession
{
public:
    TDownloadSession(const TDownloadJob& job, TDownloadOutcome& out) : fJob(job), fOut(out) {}

    void run(TFtpManager& ftp)
    {
        const bool connected = ftp.Connect(true);
        if (connected && fJob.connection.ServerSchluessel.isEmpty())
            fOut.serverKeyLearned = ftp.ServerKey();
        if (!connected)
            return;
        bool found = false;
        for (const auto& dir : ftp.DirList()) {
            if (dir->Dirname == fJob.today) {
                found = true;
                break;
            }
        }
        if (!found) {
            fOut.noDirectory = true;
            fOut.messages.append(TRetrievalCore::kKeinVerzeichnis);
            return;
        }
        ftp.OpenDir(fJob.today);
        if (!ftp.LastError().isEmpty())
            return;
        for (const auto& file : ftp.FileList()) {
            // Past the deadline every call fails at once: that is no failure of the files.
            if (*fJob.cancelled || std::chrono::steady_clock::now() >= fJob.deadline)
                return;
            fetchFile(ftp, *file);
        }
    }

private:
    void fetchFile(TFtpManager& ftp, const TFtpFileData& file)
    {
        if (!isUsableFileName(file.Filename))
            return;
        const QString local = QDir(fJob.workPath()).filePath(LocalNameForServerFile(file.Filename));
        if (fJob.oldFileList.contains(local) || fOut.givenUp.contains(local))
            return;
        // The importer refuses such a file anyway: do not move it over the
        // network at every fetch, say it once for the day.
        if (file.Size > XmlFileLoader::maxFileSize) {
            fOut.messages.append(
                QStringLiteral("Die Datei \"%1\" ist zu groß (%2, höchstens %3) und wird nicht geladen.")
                    .arg(file.Filename, megabytes(file.Size), megabytes(XmlFileLoader::maxFileSize)));
            fOut.givenUp.append(local);
            return;
        }
        if (ftp.DownloadFile(file.Filename, local, false) || ftp.LastDownloadTransferred()) {
            // A complete file is imported even when a step after the transfer
            // failed; that failure stays in LastError.
            fOut.downloaded.append(local);
            fOut.failures.remove(local);
            return;
        }
        // Listed small, sent large: the same verdict as a file listed too large.
        if (ftp.LastDownloadTooLarge()) {
            fOut.messages.append(QStringLiteral("Die Datei \"%1\" ist größer als %2 und wird nicht geladen.")
                                     .arg(file.Filename, megabytes(XmlFileLoader::maxFileSize)));
            fOut.givenUp.append(local);
            return;
        }
        // Tried again at later fetches, but a file the server always refuses
        // must not stop the board at every one of them.
        if (++fOut.failures[local] >= TRetrievalCore::kMaxTransferFailures) {
            fOut.givenUp.append(local);
            fOut.messages.append(QStringLiteral("Die Datei \"%1\" wird nach %2 Fehlversuchen heute nicht "
                                                "mehr abgerufen.")
                                     .arg(file.Filename)
                                     .arg(TRetrievalCore::kMaxTransferFailures));
        }
    }

    const TDownloadJob& fJob;
    TDownloadOutcome& fOut;
};

} // namespace

TRetrievalCore::TRetrievalCore(std::function<QString()> workPath, TransportFactory makeTransport)
    : fWorkPath(std::move(workPath)), fMakeTransport(std::move(makeTransport)),
      fAktuelleEintraege(std::make_unique<TListOfEintraege>()),
      fAktuelleFlugleiter(std::make_unique<TListOfEintraege>()), fImporter(std::make_unique<TOrnakImporter>())
{}

TRetrievalCore::~TRetrievalCore() = default;

void TRetrievalCore::ResetForNewDay(const QDate& day)
{
    fDay = day;
    fAktuelleEintraege->Clear();
    fAktuelleFlugleiter->Clear();
    fOldFileList.clear();
    fTransferFailures.clear();
}

TDownloadJob TRetrievalCore::prepareDownload(const TFtpDataRec& connection) const
{
    TDownloadJob job;
    job.connection = connection;
    job.day = fDay;
    // The day directories are named with fixed full stops, whatever the locale says.
    job.today = fDay.toString(QStringLiteral("dd.MM.yyyy"));
    job.workPath = fWorkPath;
    job.oldFileList = fOldFileList;
    job.failures = fTransferFailures;
    job.makeTransport = fMakeTransport;
    return job;
}

TDownloadOutcome TRetrievalCore::DownloadFiles(const TDownloadJob& job)
{
    TDownloadOutcome out;
    out.day = job.day;
    out.failures = job.failures;
    try {
        const TFtpDataRec& c = job.connection;
        // One connection per fetch, owned by the thread that runs it.
        TFtpManager ftp(c.UseFTPS, c.FtpUrl, c.FtpBenutzername, c.FtpPasswort, c.FtpPort, c.FtpVerzeichnis,
                        TFtpMessagePresenter(), c.ServerSchluessel, job.makeTransport);
        ftp.setSilentMode(true);
        ftp.setTransferLimits({.maxFileBytes = XmlFileLoader::maxFileSize});
        ftp.setDeadline(job.deadline);
        try {
            TDownloadSession(job, out).run(ftp);
        } catch (...) {
            // The connection is closed whatever went wrong; the first error is the one to tell.
            try {
                ftp.Disconnect();
            } catch (const std::exception&) {
            }
            throw;
        }
        ftp.Disconnect();
        const QString lastError = TrimBlanksAndControls(ftp.LastError());
        if (!lastError.isEmpty() && !ftp.LastDownloadTooLarge())
            out.messages.append(lastError);
    } catch (const std::exception& e) {
        out.messages.append(QStringLiteral("Fehler beim FTP-Abruf: ") + QString::fromUtf8(e.what()));
    }
    return out;
}

void TRetrievalCore::discard(const TDownloadOutcome& outcome)
{
    for (const QString& path : outcome.downloaded)
        QFile::remove(path);
}

TFetchResult TRetrievalCore::finishDownload(TDownloadOutcome outcome, bool goOnAfterImportError)
{
    TFetchResult result;
    // Learned also when the day has passed: the key is the server's, not the day's.
    result.learnedServerSchluessel = outcome.serverKeyLearned;
    if (outcome.day != fDay) {
        // Begun before midnight: its files belong to a day the board has left.
        discard(outcome);
        result.discarded = true;
        return result;
    }
    for (const QString& message : std::as_const(outcome.messages))
        appendForDisplay(result.messages, message);
    fTransferFailures = std::move(outcome.failures);
    fOldFileList.append(outcome.givenUp);
    importFiles(outcome.downloaded, result, goOnAfterImportError);
    if (outcome.noDirectory)
        result.status = TFetchStatus::NoDirectory;
    else if (!result.messages.isEmpty())
        result.status = TFetchStatus::Failed;
    return result;
}

void TRetrievalCore::importFiles(const QStringList& paths, TFetchResult& result, bool goOnAfterImportError)
{
    const int eintraegeBefore = fAktuelleEintraege->Count();
    const int flugleiterBefore = fAktuelleFlugleiter->Count();
    for (const QString& path : paths) {
        try {
            importFile(path, result);
            ++result.filesImported;
        } catch (const std::exception& e) {
            if (!goOnAfterImportError) {
                result.importError = ServerTextForDisplay(QString::fromUtf8(e.what()));
                // The rest were not begun: the next fetch brings them again.
                for (qsizetype i = paths.indexOf(path) + 1; i < paths.size(); ++i)
                    QFile::remove(paths[i]);
                break;
            }
            appendForDisplay(result.messages, QString::fromUtf8(e.what()));
        }
    }
    result.pilotsAdded = fAktuelleEintraege->Count() - eintraegeBefore;
    result.directorsAdded = fAktuelleFlugleiter->Count() - flugleiterBefore;
    // Entries taken over before a broken file count as well; a later fetch
    // that brings nothing new would not show them.
    if (result.entriesAdded()) {
        fAktuelleEintraege->DoSort();
        fAktuelleFlugleiter->DoSort();
    }
}

void TRetrievalCore::importFile(const QString& path, TFetchResult& result)
{
    fOldFileList.append(path);
    std::unique_ptr<TListOfEintraege> imported;
    try {
        imported = fImporter->DoXMLImport(path);
    } catch (...) {
        // It counts as read: its copy would only fill the working folder.
        QFile::remove(path);
        throw;
    }
    // What the importer noted about the file (e.g. not a flight log) is a
    // message of this fetch; its list must not grow for the life of the board.
    if (fImporter->HasProtokoll()) {
        appendForDisplay(result.messages, fImporter->Protokoll());
        fImporter->ClearProtokoll();
    }
    for (int i = imported->Count() - 1; i >= 0; --i) {
        const TOrnakEintrag& entry = imported->at(i);
        TListOfEintraege& target = entry.istFlugleiter ? *fAktuelleFlugleiter : *fAktuelleEintraege;
        QList<int>& endeChanged = entry.istFlugleiter ? result.directorEndeChanged : result.pilotEndeChanged;
        std::int32_t changedIndex = -1;
        if (target.isInList(entry, changedIndex)) {
            if (changedIndex >= 0)
                endeChanged.append(changedIndex);
        } else {
            target.Add(imported->Extract(i));
        }
    }
    imported.reset();
    if (!QFile::remove(path))
        throw std::runtime_error(QStringLiteral("Die Datei \"%1\" konnte nicht gelöscht werden.")
                                     .arg(path)
                                     .toUtf8()
                                     .toStdString());
}
