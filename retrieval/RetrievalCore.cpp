#include "RetrievalCore.h"

#include "LocalFileName.h"
#include "TavorenError.h"
#include "logdata/OrnakImportLib.h"
#include "logdata/TextTrim.h"
#include "logdata/XmlFileLoader.h"
#include "remote/FtpLib.h"
#include "remote/RemoteEntry.h"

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

void callIfSet(const std::function<void()>& f)
{
    if (f)
        f();
}

} // namespace

bool TFetchResult::noDirectory() const
{
    for (const QString& line : messages) {
        if (line.contains(TRetrievalCore::kKeinVerzeichnis))
            return true;
    }
    return false;
}

bool TFetchResult::failed() const
{
    return !messages.isEmpty() && !noDirectory();
}

TRetrievalCore::TRetrievalCore(std::function<QDateTime()> now, std::function<QString()> workPath)
    : fNow(std::move(now)), fWorkPath(std::move(workPath)),
      fAktuelleEintraege(std::make_unique<TListOfEintraege>()),
      fAktuelleFlugleiter(std::make_unique<TListOfEintraege>()), fImporter(std::make_unique<TOrnakImporter>())
{}

TRetrievalCore::~TRetrievalCore() = default;

void TRetrievalCore::setSettings(const TFtpDataRec& settings)
{
    const bool sameConnection =
        settings.UseFTPS == fSettings.UseFTPS && settings.FtpUrl == fSettings.FtpUrl &&
        settings.FtpBenutzername == fSettings.FtpBenutzername &&
        settings.FtpPasswort == fSettings.FtpPasswort && settings.FtpPort == fSettings.FtpPort &&
        settings.FtpVerzeichnis == fSettings.FtpVerzeichnis;
    fSettings = settings;
    if (!sameConnection)
        dropManager();
}

void TRetrievalCore::dropManager()
{
    if (fDownloadRunning)
        fDropManagerAfterDownload = true;
    else
        ftp.reset();
}

bool TRetrievalCore::isNewDay() const
{
    return fNow().date() != fLastRead.date();
}

void TRetrievalCore::ResetForNewDay()
{
    fAktuelleEintraege->Clear();
    fAktuelleFlugleiter->Clear();
    fOldFileList.clear();
    fTransferFailures.clear();
}

TFetchResult TRetrievalCore::DoDownload(bool goOnAfterImportError, const std::function<void()>& keepAlive)
{
    TDownloadOutcome outcome = DownloadFiles(prepareDownload(keepAlive));
    return finishDownload(std::move(outcome), goOnAfterImportError, keepAlive);
}

TDownloadJob TRetrievalCore::prepareDownload(const std::function<void()>& keepAlive)
{
    if (!ftp) {
        ftp =
            std::make_unique<TFtpManager>(fSettings.UseFTPS, fSettings.FtpUrl, fSettings.FtpBenutzername,
                                          fSettings.FtpPasswort, fSettings.FtpPort, fSettings.FtpVerzeichnis);
        ftp->setSilentMode(true);
        ftp->setTransferLimits({.maxFileBytes = XmlFileLoader::maxFileSize});
    }
    fDownloadRunning = true;
    TDownloadJob job;
    job.ftp = ftp.get();
    // The day directories are named with fixed full stops, whatever the locale says.
    job.today = fNow().date().toString(QStringLiteral("dd.MM.yyyy"));
    job.workPath = fWorkPath;
    job.alreadyRead = fOldFileList;
    job.failures = fTransferFailures;
    job.keepAlive = keepAlive;
    return job;
}

TDownloadOutcome TRetrievalCore::DownloadFiles(const TDownloadJob& job)
{
    TDownloadOutcome out;
    out.failures = job.failures;
    TFtpManager& ftp = *job.ftp;
    try {
        if (ftp.Connect(true)) {
            bool found = false;
            for (const auto& dir : ftp.DirList()) {
                if (dir->Dirname == job.today) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                out.messages.append(kKeinVerzeichnis);
            } else {
                ftp.OpenDir(job.today);
                if (ftp.LastError().isEmpty()) {
                    for (const auto& file : ftp.FileList()) {
                        if (!isUsableFileName(file->Filename))
                            continue;
                        const QString local =
                            QDir(job.workPath()).filePath(LocalNameForServerFile(file->Filename));
                        if (job.alreadyRead.contains(local) || out.givenUp.contains(local))
                            continue;
                        callIfSet(job.keepAlive);
                        // The importer refuses such a file anyway: do not move it over the
                        // network at every fetch, say it once for the day.
                        if (file->Size > XmlFileLoader::maxFileSize) {
                            out.messages.append(
                                QStringLiteral("Die Datei \"%1\" ist zu groß (%2, höchstens %3) und wird "
                                               "nicht geladen.")
                                    .arg(file->Filename, megabytes(file->Size),
                                         megabytes(XmlFileLoader::maxFileSize)));
                            out.givenUp.append(local);
                            continue;
                        }
                        if (ftp.DownloadFile(file->Filename, local, false) || ftp.LastDownloadTransferred()) {
                            // A complete file is imported even when a step after the
                            // transfer failed; that failure stays in LastError.
                            out.downloaded.append(local);
                            out.failures.remove(local);
                            continue;
                        }
                        // Listed small, sent large: the same verdict as a file listed too large.
                        if (ftp.LastDownloadTooLarge()) {
                            out.messages.append(
                                QStringLiteral("Die Datei \"%1\" ist größer als %2 und wird nicht geladen.")
                                    .arg(file->Filename, megabytes(XmlFileLoader::maxFileSize)));
                            out.givenUp.append(local);
                            continue;
                        }
                        // Tried again at later fetches, but a file the server always
                        // refuses must not stop the board at every one of them.
                        if (++out.failures[local] >= kMaxTransferFailures) {
                            out.givenUp.append(local);
                            out.messages.append(
                                QStringLiteral("Die Datei \"%1\" wird nach %2 Fehlversuchen heute "
                                               "nicht mehr abgerufen.")
                                    .arg(file->Filename)
                                    .arg(kMaxTransferFailures));
                        }
                    }
                }
            }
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

TFetchResult TRetrievalCore::finishDownload(TDownloadOutcome outcome, bool goOnAfterImportError,
                                            const std::function<void()>& keepAlive)
{
    fDownloadRunning = false;
    if (std::exchange(fDropManagerAfterDownload, false))
        ftp.reset();
    TFetchResult result;
    result.messages = std::move(outcome.messages);
    fTransferFailures = std::move(outcome.failures);
    fOldFileList.append(outcome.givenUp);
    importFiles(outcome.downloaded, result, goOnAfterImportError, keepAlive);
    // The next interval counts from the end of this fetch.
    fLastRead = fNow();
    if (!result.failed() && !result.importError)
        fLastSuccess = fLastRead;
    return result;
}

void TRetrievalCore::importFiles(const QStringList& paths, TFetchResult& result, bool goOnAfterImportError,
                                 const std::function<void()>& keepAlive)
{
    const int eintraegeBefore = fAktuelleEintraege->Count();
    const int flugleiterBefore = fAktuelleFlugleiter->Count();
    for (const QString& path : paths) {
        callIfSet(keepAlive);
        try {
            importFile(path, result);
            ++result.filesImported;
        } catch (const std::exception& e) {
            if (!goOnAfterImportError) {
                result.importError = std::current_exception();
                break;
            }
            result.messages.append(QString::fromUtf8(e.what()));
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
    std::unique_ptr<TListOfEintraege> imported = fImporter->DoXMLImport(path);
    for (int i = imported->Count() - 1; i >= 0; --i) {
        const TOrnakEintrag& entry = imported->Items(i);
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
        throw TTavorenError(QStringLiteral("Die Datei \"%1\" konnte nicht gelöscht werden.")
                                .arg(path)
                                .toUtf8()
                                .toStdString());
}
