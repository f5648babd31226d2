#pragma once

#include "TransferLimits.h"
#include "Transports.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// One regular file of a listing.
struct TFtpFileData
{
    QString Path;
    QString Filename;                      // bytes that are not UTF-8 are kept as RemoteName escapes them
    std::optional<qint64> ModifiedUtcSecs; // when the listing tells
    qint64 Size = -1;                      // bytes; -1 when the listing does not tell
};

// One sub-directory of a listing.
struct TFtpDirData
{
    QString Path;
    QString Dirname;
    std::optional<qint64> ModifiedUtcSecs; // when the listing tells
};

// Ordered list that owns its entries.
template <typename T> class TOwningList
{
public:
    int Count() const { return static_cast<int>(fItems.size()); }
    // Throws std::out_of_range.
    T& Items(int index) const { return *fItems.at(static_cast<std::size_t>(index)); }
    T& operator[](int index) const { return Items(index); }
    void Add(std::unique_ptr<T> item) { fItems.push_back(std::move(item)); }
    void Clear() { fItems.clear(); }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

private:
    std::vector<std::unique_ptr<T>> fItems;
};

class TListOfFtpFileData : public TOwningList<TFtpFileData>
{
};

class TListOfFtpDirData : public TOwningList<TFtpDirData>
{
public:
    // Appends a copy of every entry of from, after the entries already here.
    void MakeCopyFrom(const TListOfFtpDirData& from);
};

// Raised by the operations that do not record their failures (OpenDir,
// Disconnect, ResetDir, UploadFileStream's local open). what() is UTF-8.
class TFtpError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Shows a recorded failure to the user when SilentMode is off. The program
// passes one that opens a message box on the GUI thread; tests pass their own.
using TFtpMessagePresenter = std::function<void(const QString& message)>;

// The only access to the server: SFTP (libssh) or FTPS with explicit TLS (libcurl).
class TFtpManager
{
public:
    // ServerKey: the key the server must show before it gets the password
    // (SFTP "SHA256:…", FTPS "sha256//…"); empty: the first one seen is
    // taken and expected from then on by this manager. makeTransport gets
    // the login made of these fields; empty: the real SFTP or FTPS transport.
    TFtpManager(bool UseFTPS, const QString& HostName, const QString& UserName, const QString& Password,
                const QString& Port, const QString& FtpDir, TFtpMessagePresenter presenter = {},
                const QString& ServerKey = QString(), const TransportFactory& makeTransport = {});
    ~TFtpManager();
    TFtpManager(const TFtpManager&) = delete;
    TFtpManager& operator=(const TFtpManager&) = delete;

    // The bounds of every later call (the defaults hold until then).
    void setTransferLimits(const TransferLimits& limits);
    // After deadline every call that would wait for the server fails at once
    // with a message saying so; one already waiting gives up at deadline.
    void setDeadline(std::chrono::steady_clock::time_point deadline);

    bool Connect(bool readRootDir);
    void Disconnect();
    void OpenDir(const QString& DirName);
    bool DownloadFile(const QString& sourceFilename, const QString& destinationFile,
                      bool deleteAfterDownload);
    // Whether the last DownloadFile brought the whole file, even when a step
    // after the transfer (time stamp, deleting on the server) then failed.
    bool LastDownloadTransferred() const;
    // Whether the last DownloadFile stopped because the file went past
    // TransferLimits::maxFileBytes (whatever size the listing gave).
    bool LastDownloadTooLarge() const;

    bool DirExists(const QString& dirName) const;
    void CreateDir(const QString& dirname);
    void DelFile(const QString& filename);
    // An entry of FileList, or nullptr.
    TFtpFileData* GetFileData(const QString& searchFileName) const;
    bool UploadFileStream(const QString& aFile);
    void RenameFile(const QString& oldFileName, const QString& newFileName);
    void ResetDir(bool readRootDir);

    bool isConnected() const;
    const TListOfFtpFileData& FileList() const;
    const TListOfFtpDirData& DirList() const;
    bool SilentMode() const;
    void setSilentMode(bool value);
    QString LastError() const;
    QString AktDir() const;
    // The key the server showed at the last Connect; empty when none was seen.
    // FTPS: the certificate's key pin, also when the authorities verified it.
    QString ServerKey() const;
    // Whether the last Connect failed because the server showed another key.
    bool ServerKeyRejected() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
