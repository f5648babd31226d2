#pragma once

#include "logdata/ViewerConst.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>

class TFtpManager;
class TListOfEintraege;
class TOrnakImporter;

// The server part of a fetch, as a value: what it needs and what it brought.
// It touches only the manager and the working folder, so it may run on
// another thread while the board keeps scrolling.
struct TDownloadJob
{
    TFtpManager* ftp = nullptr;
    QString today;                     // "dd.mm.yyyy"
    std::function<QString()> workPath; // the local folder, created again if it vanished
    QStringList alreadyRead;
    QHash<QString, int> failures; // local path -> failed transfers today
    std::function<void()> keepAlive;
};

struct TDownloadOutcome
{
    QStringList downloaded; // local paths to import, in server order
    QStringList givenUp;    // local paths that now count as read without an import
    QHash<QString, int> failures;
    QStringList messages;
    QString serverKeySeen;          // after a successful connection
    bool serverKeyRejected = false; // the server showed another key than the stored one
};

// What one fetch changed, for the window to apply to its widgets.
struct TFetchResult
{
    QStringList messages; // the collected message lines of the fetch
    int filesImported = 0;
    int pilotsAdded = 0;
    int directorsAdded = 0;
    // Indexes into the current lists whose entry has just taken over an end time.
    QList<int> pilotEndeChanged;
    QList<int> directorEndeChanged;
    // An error raised by an import or a local deletion that ends the fetch
    // (only when the fetch does not go on after such an error).
    std::exception_ptr importError;
    // The key of a server connected to for the first time, for the window to store.
    QString learnedServerSchluessel;
    // The server showed another key than the stored one and got no password.
    bool serverKeyRejected = false;

    bool noDirectory() const;
    // A real error: something was collected, and it is not only "no directory today".
    bool failed() const;
    bool entriesAdded() const { return pilotsAdded > 0 || directorsAdded > 0; }
};

// The retrieval cycle without its widgets: the day's merge state, one fetch
// through the remote manager and the importer, and its verdict. Qt Core only.
class TRetrievalCore
{
public:
    static const QString kKeinVerzeichnis;
    // A file the server always refuses counts as read after this many failed transfers.
    static constexpr int kMaxTransferFailures = 3;

    // now: the clock; workPath: the local folder for downloads, created when missing.
    TRetrievalCore(std::function<QDateTime()> now, std::function<QString()> workPath);
    ~TRetrievalCore();
    TRetrievalCore(const TRetrievalCore&) = delete;
    TRetrievalCore& operator=(const TRetrievalCore&) = delete;

    // The settings the next manager is created from. Changed connection data
    // drop the present manager (once a running download has finished with it).
    void setSettings(const TFtpDataRec& settings);
    void dropManager();
    bool hasManager() const { return ftp != nullptr; }

    // Whether the clock has reached another day than that of the last fetch.
    bool isNewDay() const;
    // Clears the day's entries, the files read today and their failure counts.
    void ResetForNewDay();

    // One whole fetch on the calling thread. The caller resets the day first
    // when isNewDay says so. goOnAfterImportError: a broken file is reported
    // among the messages and the other files are still imported; otherwise
    // the first such error ends the imports and is handed back in the result.
    TFetchResult DoDownload(bool goOnAfterImportError, const std::function<void()>& keepAlive = {});

    // The same fetch in its three steps, for a caller that runs the server
    // part elsewhere: prepare and finish on this object's thread, download anywhere.
    TDownloadJob prepareDownload(const std::function<void()>& keepAlive = {});
    static TDownloadOutcome DownloadFiles(const TDownloadJob& job);
    TFetchResult finishDownload(TDownloadOutcome outcome, bool goOnAfterImportError,
                                const std::function<void()>& keepAlive = {});

    TListOfEintraege& aktuelleEintraege() const { return *fAktuelleEintraege; }
    TListOfEintraege& aktuelleFlugleiter() const { return *fAktuelleFlugleiter; }
    const QStringList& oldFileList() const { return fOldFileList; }
    const QHash<QString, int>& transferFailures() const { return fTransferFailures; }
    // When the last fetch finished, and when the last one that did not fail did
    // (invalid before the first).
    const QDateTime& lastRead() const { return fLastRead; }
    const QDateTime& lastSuccess() const { return fLastSuccess; }
    void setLastRead(const QDateTime& when) { fLastRead = when; }

private:
    void importFiles(const QStringList& paths, TFetchResult& result, bool goOnAfterImportError,
                     const std::function<void()>& keepAlive);
    void importFile(const QString& path, TFetchResult& result);

    std::function<QDateTime()> fNow;
    std::function<QString()> fWorkPath;
    TFtpDataRec fSettings;
    std::unique_ptr<TListOfEintraege> fAktuelleEintraege;
    std::unique_ptr<TListOfEintraege> fAktuelleFlugleiter;
    QStringList fOldFileList;
    QHash<QString, int> fTransferFailures;
    std::unique_ptr<TOrnakImporter> fImporter;
    std::unique_ptr<TFtpManager> ftp;
    QDateTime fLastRead;
    QDateTime fLastSuccess;
    // Between prepareDownload and finishDownload the manager is in use.
    bool fDownloadRunning = false;
    bool fDropManagerAfterDownload = false;
};
