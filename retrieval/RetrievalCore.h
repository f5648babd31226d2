#pragma once

#include "remote/Transports.h"
#include "settings/FtpDataRec.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class TListOfEintraege;
class TOrnakImporter;

// The server part of a fetch, as a value: what it needs and what it brought.
// It creates its own connection and touches only the working folder, so it
// runs on another thread while the board keeps scrolling; nothing of it is
// shared with the thread that started it but the cancel flag.
struct TDownloadJob
{
    TFtpDataRec connection;            // server, user, password, port, directory, mode
    QDate day;                         // the day the fetch belongs to
    QString today;                     // that day's directory, "dd.mm.yyyy"
    std::function<QString()> workPath; // the local folder, created again if it vanished
    QStringList oldFileList;           // the files read today, local paths
    QHash<QString, int> failures;      // local path -> failed transfers today
    // Set by the owner when it gives up waiting; the job stops between files.
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    // No call to the server waits past it.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    // Called on the thread that runs the job, through this copy; empty: the real transports.
    TransportFactory makeTransport;
};

struct TDownloadOutcome
{
    QDate day;
    bool noDirectory = false;
    QStringList downloaded; // local paths to import, in server order
    QStringList givenUp;    // local paths that now count as read without an import
    QHash<QString, int> failures;
    QStringList messages;
    // The key a server showed at a first connection (none was stored yet).
    QString serverKeyLearned;
};

enum class TFetchStatus
{
    Ok,
    NoDirectory, // no directory for today on the server: the cycle goes on
    Failed       // a real error: design mode stops, kiosk retries
};

// What one fetch changed, for the window to apply to its widgets.
struct TFetchResult
{
    TFetchStatus status = TFetchStatus::Ok;
    QStringList messages; // the collected message lines, cleaned for display
    int filesImported = 0;
    int pilotsAdded = 0;
    int directorsAdded = 0;
    // Indexes into the current lists whose entry has just taken over an end time.
    QList<int> pilotEndeChanged;
    QList<int> directorEndeChanged;
    // Design mode: the import error that ended the imports of this fetch; it
    // does not stop the cycle but is shown once the fetch has ended.
    QString importError;
    // The fetch belonged to a day that has passed, or was given up: nothing of
    // it reached the lists.
    bool discarded = false;
    // The key of a server connected to for the first time, for the settings to keep.
    QString learnedServerSchluessel;

    bool noDirectory() const { return status == TFetchStatus::NoDirectory; }
    bool failed() const { return status == TFetchStatus::Failed; }
    bool entriesAdded() const { return pilotsAdded > 0 || directorsAdded > 0; }
};

// The retrieval without its widgets and without a clock of its own: the day's
// merge state, the server part of a fetch and the import of what it brought.
// Qt Core only; all but DownloadFiles run on the owner's thread.
class TRetrievalCore
{
public:
    static const QString kKeinVerzeichnis;
    // A file the server always refuses counts as read after this many failed transfers.
    static constexpr int kMaxTransferFailures = 3;

    // workPath: the local folder for downloads, created when missing.
    // makeTransport: what the fetches connect through; empty: the real SFTP or
    // FTPS transport. Each fetch calls it on the thread that runs the fetch, so
    // whatever it captures must be safe to use from there.
    explicit TRetrievalCore(std::function<QString()> workPath, TransportFactory makeTransport = {});
    ~TRetrievalCore();
    TRetrievalCore(const TRetrievalCore&) = delete;
    TRetrievalCore& operator=(const TRetrievalCore&) = delete;

    // The day whose entries the lists hold.
    QDate day() const { return fDay; }
    // Clears the day's entries, the files read today and their failure counts.
    void ResetForNewDay(const QDate& day);

    TDownloadJob prepareDownload(const TFtpDataRec& connection) const;
    // The server part; any thread. Connects, lists today's directory,
    // downloads what was not read today, disconnects.
    static TDownloadOutcome DownloadFiles(const TDownloadJob& job);
    // Imports what the server part brought. goOnAfterImportError: a broken
    // file is reported among the messages and the other files are still
    // imported; otherwise the first such error ends the imports and is
    // handed back as importError. An outcome of another day is discarded.
    TFetchResult finishDownload(TDownloadOutcome outcome, bool goOnAfterImportError);
    // Removes what an outcome brought without importing it.
    static void discard(const TDownloadOutcome& outcome);

    const TListOfEintraege& aktuelleEintraege() const { return *fAktuelleEintraege; }
    const TListOfEintraege& aktuelleFlugleiter() const { return *fAktuelleFlugleiter; }
    // For tests and benchmarks that fill the board without a server.
    TListOfEintraege& aktuelleEintraege() { return *fAktuelleEintraege; }
    TListOfEintraege& aktuelleFlugleiter() { return *fAktuelleFlugleiter; }
    const QStringList& oldFileList() const { return fOldFileList; }
    const QHash<QString, int>& transferFailures() const { return fTransferFailures; }

private:
    void importFiles(const QStringList& paths, TFetchResult& result, bool goOnAfterImportError);
    void importFile(const QString& path, TFetchResult& result);

    std::function<QString()> fWorkPath;
    TransportFactory fMakeTransport;
    QDate fDay;
    std::unique_ptr<TListOfEintraege> fAktuelleEintraege;
    std::unique_ptr<TListOfEintraege> fAktuelleFlugleiter;
    QStringList fOldFileList;
    QHash<QString, int> fTransferFailures;
    std::unique_ptr<TOrnakImporter> fImporter;
};
