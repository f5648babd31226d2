#include "FtpsClient.h"

#include "CurlHandles.h"
#include "CurlTransfers.h"
#include "ListingParser.h"
#include "RemoteError.h"
#include "RemoteName.h"
#include "RemotePath.h"
#include "ServerKey.h"
#include "TransferMeter.h"

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>
#include <QStringList>
#include <algorithm>
#include <mutex>
#include <string>
#include <sys/socket.h>

namespace {

void initCurlOnce()
{
    // call_once runs the process-wide libcurl initialisation once, even when clients are built on
    // several threads.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

const QString kPinPrefix = QStringLiteral("sha256//");
// No key hashes to 32 zero bytes: a connection with this pin ends right after
// the TLS handshake, before anything of the login is sent.
const QString kUnmatchablePin = kPinPrefix + QString::fromLatin1(QByteArray(32, '\0').toBase64());

// FTP commands are lines: a name with a line break could smuggle in a second
// command.
void requireSingleLine(const QString& path)
{
    // Also rejects NUL. Checked for every path in prepare and for every raw command in
    // runCommands.
    if (path.contains(u'\r') || path.contains(u'\n') || path.contains(QChar(0)))
        throw RemoteError(QStringLiteral("Ungültiger Name: ") + path);
}

} // namespace

// Owns the easy handle and the buffers that libcurl writes into. prepare clears errorBuffer and
// lastReply for each call, and perform overwrites lastCode.
struct FtpsClient::Handle
{
    CurlEasyPtr easy;
    // Registered as CURLOPT_ERRORBUFFER in every prepare. Its address stays fixed because Handle
    // lives behind a unique_ptr.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    QByteArray lastReply;
    CURLcode lastCode = CURLE_OK;

    // Keeps the server's last reply line for error messages; also stops
    // libcurl from printing reply headers to stdout.
    static size_t storeReply(char* data, size_t size, size_t count, void* self)
    {
        QByteArray line(data, static_cast<qsizetype>(size * count));
        // Each header line overwrites the last, so only the final reply line remains.
        static_cast<Handle*>(self)->lastReply = line.trimmed();
        return size * count;
    }
};

// Per-call state libcurl points into; must outlive curl_easy_perform.
struct FtpsClient::Request
{
    // Borrowed from fHandle and not owned.
    CURL* easy;
    std::string url;
};

FtpsClient::FtpsClient(RemoteLogin login) : fLogin(std::move(login))
{
    initCurlOnce();
}

FtpsClient::~FtpsClient() = default;

QString FtpsClient::serverKey() const
{
    return fServerKey;
}

void FtpsClient::setLimits(const TransferLimits& limits)
{
    fLimits = limits;
}

bool FtpsClient::isConnected() const
{
    // Connected means a handle exists. connect drops it on any failure, and disconnect always
    // resets it.
    return fHandle != nullptr;
}

void FtpsClient::connect()
{
    // An earlier session is closed first. The MLSD fallback and the seen key start fresh with each
    // connect.
    disconnect();
    auto handle = std::make_unique<Handle>();
    handle->easy.reset(curl_easy_init());
    if (!handle->easy)
        throw RemoteError(QStringLiteral("curl_easy_init failed"));
    fHandle = std::move(handle);
    fMlsdUnsupported = false;
    fServerKey.clear();
    // A login that fails leaves no half-open connection behind.
    auto dropHandle = qScopeGuard([this] { fHandle.reset(); });

    // An empty pin means full verification by the authorities.
    CURLcode code = tryLogin(QString());
    // Only a verification failure leads to pinning. Any other failure goes straight to fail below.
    if (code == CURLE_PEER_FAILED_VERIFICATION) {
        // Not verified by the authorities: only a pinned key gets the password.
        const QString expected = fLogin.serverKey;
        // A configured key without the sha256// prefix can never match a pin. The server's pin is
        // learned without logging in and reported as a mismatch.
        if (!expected.isEmpty() && !expected.startsWith(kPinPrefix)) {
            fServerKey = learnPinWithoutLogin();
            throw serverKeyMismatchError(expected, fServerKey);
        }
        // With no configured key, the pin learned from this server is used to log in. With a
        // configured pin, that pin is required.
        const QString pin = expected.isEmpty() ? learnPinWithoutLogin() : expected;
        code = tryLogin(pin);
        // The server showed a different key, so its pin is kept for display and the connect fails.
        if (code == CURLE_SSL_PINNEDPUBKEYNOTMATCH) {
            fServerKey = seenKeyPin();
            throw serverKeyMismatchError(pin, fServerKey);
        }
    }
    // fail always throws, and dropHandle then discards the handle.
    if (code != CURLE_OK)
        fail(code);
    // A connection verified by the authorities also records its pin.
    fServerKey = seenKeyPin();
    const char* entryPath = nullptr;
    curl_easy_getinfo(fHandle->easy.get(), CURLINFO_FTP_ENTRY_PATH, &entryPath);
    // If the server reports no entry path, the root is used.
    fEntryPath = entryPath ? QString::fromUtf8(entryPath) : QStringLiteral("/");
    // Dismissed only after every step above has succeeded.
    dropHandle.dismiss();
    // From now on this connection's server is known.
    if (fLogin.serverKey.isEmpty())
        fLogin.serverKey = fServerKey;
}

CURLcode FtpsClient::tryLogin(const QString& pin)
{
    fPin = pin;
    // A null path with NOBODY makes connecting and logging in the whole request. fPin set above is
    // applied by prepare.
    Request request = prepare(QString(), true);
    curl_easy_setopt(request.easy, CURLOPT_NOBODY, 1L);
    return curl_easy_perform(request.easy);
}

QString FtpsClient::learnPinWithoutLogin()
{
    // The expected outcome is CURLE_SSL_PINNEDPUBKEYNOTMATCH, with the certificate still recorded
    // because requireTls turns on certificate info.
    fPin = kUnmatchablePin;
    Request request = prepare(QString(), true);
    // Never the password on a connection whose key nobody has checked.
    curl_easy_setopt(request.easy, CURLOPT_USERNAME, static_cast<const char*>(nullptr));
    curl_easy_setopt(request.easy, CURLOPT_PASSWORD, static_cast<const char*>(nullptr));
    curl_easy_setopt(request.easy, CURLOPT_NOBODY, 1L);
    const CURLcode code = curl_easy_perform(request.easy);
    // Any other code fails. An unexpected CURLE_OK is reported as a pin mismatch.
    if (code != CURLE_SSL_PINNEDPUBKEYNOTMATCH)
        fail(code == CURLE_OK ? CURLE_SSL_PINNEDPUBKEYNOTMATCH : code);
    const QString seen = seenKeyPin();
    if (seen.isEmpty())
        throw RemoteError(QStringLiteral("Das Zertifikat des Servers lässt sich nicht lesen"));
    return seen;
}

// The pin of the certificate the last TLS handshake of the control connection showed.
QString FtpsClient::seenKeyPin() const
{
    // Only the first certificate of the chain is used. Its "Cert:" field text goes to
    // publicKeyPinOfCertificate, and an empty result means no certificate was readable.
    curl_certinfo* chain = nullptr;
    if (curl_easy_getinfo(fHandle->easy.get(), CURLINFO_CERTINFO, &chain) != CURLE_OK || !chain ||
        chain->num_of_certs < 1)
        return QString();
    static const QByteArray kCertField = "Cert:";
    for (const curl_slist* field = chain->certinfo[0]; field; field = field->next) {
        const QByteArray text(field->data);
        if (text.startsWith(kCertField))
            return publicKeyPinOfCertificate(text.mid(kCertField.size()));
    }
    return QString();
}

void FtpsClient::disconnect()
{
    // Cleaning up the handle sends QUIT on the cached control connection and
    // waits for the answer; past the deadline the connection just ends.
    if (fHandle && std::chrono::steady_clock::now() >= fLimits.deadline) {
        curl_socket_t control = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(fHandle->easy.get(), CURLINFO_ACTIVESOCKET, &control) == CURLE_OK &&
            control != CURL_SOCKET_BAD)
            ::shutdown(control, SHUT_RDWR);
    }
    // Before the deadline, the reset waits for QUIT's answer within the reply time-out left by the
    // last call.
    fHandle.reset();
}

QString FtpsClient::startDirectory(const QString&)
{
    // The configured directory is ignored. FTPS always starts at the server's entry path, made
    // absolute.
    return RemotePath::resolve(QStringLiteral("/"), fEntryPath);
}

QString FtpsClient::subDirectory(const QString& base, const QString& name)
{
    return RemotePath::resolve(base, name);
}

QString FtpsClient::resetDirectory(const QString& current, const QString& ftpDir)
{
    // A configured directory written with a trailing "/" still counts as reached.
    const QString target = RemotePath::resolve(QStringLiteral("/"), ftpDir);
    // Climbs with RemotePath::parent from current until it reaches the configured directory or the
    // root. Example: /a/b/c with ftpDir /a goes to /a/b, then /a. With an unrelated ftpDir the
    // loop ends at /.
    QString directory = RemotePath::resolve(current, QString());
    while (directory != target && directory != u"/")
        directory = RemotePath::parent(directory);
    return directory;
}

FtpsClient::Request FtpsClient::prepare(const QString& absolutePath, bool isDirectory)
{
    // Each operation needs a live connection, which only connect creates.
    if (!fHandle)
        throw RemoteError(QStringLiteral("Nicht mit dem Server verbunden"));
    requireSingleLine(absolutePath);
    // Checked before the handle is touched, so a passed deadline fails without contacting the
    // server.
    requireBeforeDeadline(fLimits);
    CURL* easy = fHandle->easy.get();
    // Reset drops the options of the last call but keeps the live connection.
    curl_easy_reset(easy);
    // Cleared so that fail sees only this call's error text and reply.
    fHandle->errorBuffer[0] = '\0';
    fHandle->lastReply.clear();

    Request request{easy, "ftp://"};
    request.url += QString(fLogin.host).toStdString() + ':' + std::to_string(fLogin.port) + '/';
    // A null path leaves the URL at the server root, which login and raw commands use.
    if (!absolutePath.isNull()) {
        // "%2F" makes the path absolute; libcurl then sends one CWD to it.
        QStringList segments;
        for (const QString& segment : absolutePath.split(u'/', Qt::SkipEmptyParts)) {
            // Each segment is encoded by RemoteName and then percent-escaped. The slashes between
            // segments stay literal.
            const QByteArray utf8 = RemoteName::encode(segment);
            CurlStringPtr escaped(curl_easy_escape(easy, utf8.constData(), static_cast<int>(utf8.size())));
            segments << QString::fromUtf8(escaped.get());
        }
        // A trailing "/" marks a directory for libcurl. Without it the last segment is treated as
        // a file name.
        request.url += "%2F" + segments.join(u'/').toStdString() + (isDirectory ? "/" : "");
    }

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_USERNAME, fLogin.user.toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, fLogin.password.toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, fHandle->errorBuffer);
    // Keeps libcurl's time-outs from relying on signals.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    CurlTransfers::requireTls(easy, fPin);
    // Sends one CWD to the file's directory, then the command on the bare file name.
    curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    // Transfers are binary, with no line-ending conversion.
    curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Handle::storeReply);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, fHandle.get());
    // By default body data is discarded. Callers that need it install their own write callback
    // after prepare.
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransfers::discardData);
    CurlTransfers::limitTime(easy, fLimits.deadline);
    return request;
}

void FtpsClient::perform(Request& request)
{
    const CURLcode code = curl_easy_perform(request.easy);
    // Stored so that download can still tell CURLE_FILESIZE_EXCEEDED after fail has thrown.
    fHandle->lastCode = code;
    if (code != CURLE_OK)
        fail(code);
}

void FtpsClient::fail(CURLcode code)
{
    // libcurl's clock and ours may differ by a moment.
    if (code == CURLE_OPERATION_TIMEDOUT &&
        std::chrono::steady_clock::now() + std::chrono::milliseconds(100) >= fLimits.deadline)
        throw deadlinePassedError();
    // Some failures ("Requested SSL level failed") leave the buffer empty.
    QString message = fHandle->errorBuffer[0] != '\0' ? QString::fromUtf8(fHandle->errorBuffer)
                                                      : QString::fromUtf8(curl_easy_strerror(code));
    // Socket failures leave out the last reply, which would belong to an earlier exchange.
    const bool socketFailure = CurlTransfers::isSocketFailure(code);
    if (!socketFailure && !fHandle->lastReply.isEmpty())
        message += QStringLiteral(" (") + QString::fromUtf8(fHandle->lastReply) + u')';
    throw RemoteError(message, socketFailure);
}

QByteArray FtpsClient::fetchListing(const QString& directory, bool useMlsd)
{
    // Only a bound for the memory: "." and ".." or a "total" line come on
    // top of the entries, which list() counts exactly.
    CurlTransfers::Listing listing{{}, 0, fLimits.maxListingEntries + 2};
    Request request = prepare(directory, true);
    if (useMlsd)
        curl_easy_setopt(request.easy, CURLOPT_CUSTOMREQUEST, "MLSD");
    curl_easy_setopt(request.easy, CURLOPT_WRITEFUNCTION, &CurlTransfers::appendToListing);
    curl_easy_setopt(request.easy, CURLOPT_WRITEDATA, &listing);
    try {
        perform(request);
    } catch (const RemoteError&) {
        // tooLong separates the entry limit from other aborts of the same transfer.
        if (listing.tooLong)
            throw listingTooLongError(directory, fLimits.maxListingEntries);
        throw;
    }
    return listing.body;
}

std::vector<RemoteEntry> FtpsClient::list(const QString& directory)
{
    // Counts every entry except "." and ".." against maxListingEntries.
    const auto bounded = [&](std::vector<RemoteEntry> entries) {
        if (std::count_if(entries.begin(), entries.end(), [](const RemoteEntry& entry) {
                return !isSelfOrParent(entry.name);
            }) > fLimits.maxListingEntries)
            throw listingTooLongError(directory, fLimits.maxListingEntries);
        return entries;
    };
    // MLSD gives typed entries with UTC times; LIST only for servers without it.
    if (!fMlsdUnsupported) {
        try {
            return bounded(ListingParser::parseMlsd(fetchListing(directory, true)));
        } catch (const RemoteError&) {
            // The switch to LIST needs a 500, 501, 502 or 504 reply. It lasts until the next
            // connect resets fMlsdUnsupported.
            if (!fHandle || !repliedCommandUnknown())
                throw;
            fMlsdUnsupported = true;
        }
    }
    return bounded(
        ListingParser::parseList(fetchListing(directory, false), QDateTime::currentSecsSinceEpoch()));
}

bool FtpsClient::repliedCommandUnknown() const
{
    long reply = 0;
    curl_easy_getinfo(fHandle->easy.get(), CURLINFO_RESPONSE_CODE, &reply);
    return reply == 500 || reply == 501 || reply == 502 || reply == 504;
}

void FtpsClient::download(const QString& remotePath, const QString& localPath)
{
    // prepare runs first, so a missing connection or a passed deadline throws before the local
    // file is truncated.
    Request request = prepare(remotePath, false);
    QFile file(localPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw RemoteError(file.errorString());
    CurlTransfers::Download download{file, TransferMeter(fLimits, RemotePath::lastPart(remotePath))};
    curl_easy_setopt(request.easy, CURLOPT_WRITEFUNCTION, &CurlTransfers::writeToFile);
    curl_easy_setopt(request.easy, CURLOPT_WRITEDATA, &download);
    curl_easy_setopt(request.easy, CURLOPT_XFERINFOFUNCTION, &CurlTransfers::checkDownloadRate);
    curl_easy_setopt(request.easy, CURLOPT_XFERINFODATA, &download);
    // Without this, libcurl never calls checkDownloadRate.
    curl_easy_setopt(request.easy, CURLOPT_NOPROGRESS, 0L);
    // A size the server announces stops the transfer before it starts.
    curl_easy_setopt(request.easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(fLimits.maxFileBytes));
    try {
        perform(request);
    } catch (const RemoteError&) {
        // libcurl's refusal of an announced size is fed to the meter as one byte over the limit,
        // so the meter reports it like a transfer that ran past the limit.
        if (fHandle && fHandle->lastCode == CURLE_FILESIZE_EXCEEDED)
            download.meter.update(fLimits.maxFileBytes + 1);
        // A meter failure is raised in place of libcurl's error. Otherwise the original
        // RemoteError is rethrown.
        if (download.meter.failed())
            download.meter.raise();
        throw;
    }
    // Flushed here so a local write error is reported before the download counts as done.
    if (!file.flush())
        throw RemoteError(file.errorString());
}

qint64 FtpsClient::modifiedUtcSecs(const QString& remotePath)
{
    Request request = prepare(remotePath, false);
    // Only the file's modification time is requested; no data is transferred.
    curl_easy_setopt(request.easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(request.easy, CURLOPT_FILETIME, 1L);
    perform(request);
    curl_off_t time = -1;
    curl_easy_getinfo(request.easy, CURLINFO_FILETIME_T, &time);
    // libcurl leaves -1 when the server gives no time.
    if (time < 0)
        throw RemoteError(QStringLiteral("Server meldet keine Änderungszeit (MDTM) für ") + remotePath);
    return static_cast<qint64>(time);
}

void FtpsClient::upload(QIODevice& source, const QString& remotePath, qint64)
{
    Request request = prepare(remotePath, false);
    curl_easy_setopt(request.easy, CURLOPT_UPLOAD, 1L);
    // The data is appended to an existing remote file of that name rather than replacing it.
    curl_easy_setopt(request.easy, CURLOPT_APPEND, 1L);
    curl_easy_setopt(request.easy, CURLOPT_READFUNCTION, &CurlTransfers::readFromDevice);
    curl_easy_setopt(request.easy, CURLOPT_READDATA, &source);
    // A size is announced only for devices whose size is known.
    if (!source.isSequential())
        curl_easy_setopt(request.easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(source.size()));
    perform(request);
}

void FtpsClient::runCommands(const QStringList& commands)
{
    Request request = prepare(QString(), true);
    // Each command is sent in order, before the bodiless request at the root. If a command fails,
    // perform fails too.
    CurlListPtr quote;
    for (const QString& command : commands) {
        requireSingleLine(command);
        curl_slist* appended = curl_slist_append(quote.get(), RemoteName::encode(command).constData());
        if (!appended)
            throw RemoteError(QStringLiteral("curl_slist_append failed"));
        // curl_slist_append returns the list head, which after the first append is the pointer
        // quote already owns. Releasing first stops reset from freeing the list it takes over. On
        // failure the old list stays owned and is freed.
        quote.release();
        quote.reset(appended);
    }
    curl_easy_setopt(request.easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(request.easy, CURLOPT_QUOTE, quote.get());
    perform(request);
}

void FtpsClient::remove(const QString& name, const QString& currentDir)
{
    // The name is resolved against the current directory into an absolute path.
    runCommands({QStringLiteral("DELE ") + RemotePath::resolve(currentDir, name)});
}

void FtpsClient::rename(const QString& oldName, const QString& newName, const QString& currentDir)
{
    runCommands({QStringLiteral("RNFR ") + RemotePath::resolve(currentDir, oldName),
                 QStringLiteral("RNTO ") + RemotePath::resolve(currentDir, newName)});
}

void FtpsClient::makeDirectory(const QString& path)
{
    // The path is resolved from the root. TFtpManager passes AktDir plus the name, which is
    // already absolute.
    runCommands({QStringLiteral("MKD ") + RemotePath::resolve(QStringLiteral("/"), path)});
}
