/*
 * Supplies the libcurl callbacks and option setters that the FTPS client installs on each request.
 * These are write callbacks that drop, collect or store incoming data, a read callback for
 * uploads, a progress check, TLS and time-out settings, and a classifier for connection-level
 * error codes. A callback signals failure by returning a count other than size*count, or non-zero
 * from the progress check, and libcurl then aborts the transfer. Afterwards the caller reads the
 * Listing or Download state to learn why.
 */
#include "CurlTransfers.h"

#include "RemoteTransport.h"

#include <QFile>
#include <algorithm>

namespace {

// A listing larger than this is no flight-log directory; stop reading.
constexpr qsizetype kMaxListingBytes = 16 * 1024 * 1024;

} // namespace

namespace CurlTransfers {

size_t discardData(char*, size_t size, size_t count, void*)
{
    // Reports every byte as consumed, so libcurl goes on while the data is thrown away.
    return size * count;
}

size_t appendToListing(char* data, size_t size, size_t count, void* target)
{
    auto& listing = *static_cast<Listing*>(target);
    const auto bytes = static_cast<qsizetype>(size * count);
    // Returning 0 makes libcurl abort with a write error. The byte cap is checked first, so a
    // listing stopped only by size leaves tooLong false.
    if (listing.body.size() + bytes > kMaxListingBytes)
        return 0;
    listing.lines += QByteArrayView(data, bytes).count('\n');
    if (listing.lines > listing.maxLines) {
        listing.tooLong = true;
        return 0;
    }
    listing.body.append(data, bytes);
    return size * count;
}

size_t writeToFile(char* data, size_t size, size_t count, void* target)
{
    auto& download = *static_cast<Download*>(target);
    const auto bytes = static_cast<qint64>(size * count);
    download.received += bytes;
    // received already includes this chunk when the meter checks it. A refusal aborts before
    // anything is written.
    if (!download.meter.update(download.received))
        return 0;
    return download.file.write(data, bytes) == bytes ? size * count : 0;
}

int checkDownloadRate(void* target, curl_off_t, curl_off_t received, curl_off_t, curl_off_t)
{
    auto& download = *static_cast<Download*>(target);
    // The larger count is used because libcurl's figure can lag the bytes that writeToFile has
    // already counted. A non-zero return aborts the transfer.
    return download.meter.update(std::max<qint64>(received, download.received)) ? 0 : 1;
}

size_t readFromDevice(char* buffer, size_t size, size_t count, void* source)
{
    auto& device = *static_cast<QIODevice*>(source);
    const qint64 read = device.read(buffer, static_cast<qint64>(size * count));
    // A read error aborts the upload, while 0 (end of the device) ends it normally.
    return read < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(read);
}

void requireTls(CURL* easy, const QString& pin)
{
    curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (pin.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    } else {
        // The pin is checked right after the handshake, before USER and PASS.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
        // With the peer and host checks off, only the pinned public key decides whether the
        // connection goes on.
        curl_easy_setopt(easy, CURLOPT_PINNEDPUBLICKEY, pin.toLatin1().constData());
    }
    // Collects the certificate chain so that the client can read the server's certificate after
    // the handshake.
    curl_easy_setopt(easy, CURLOPT_CERTINFO, 1L);
}

void limitTime(CURL* easy, std::chrono::steady_clock::time_point deadline)
{
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(kRemoteTimeoutSecs));
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(kRemoteTimeoutSecs));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(kRemoteTimeoutSecs));
    // max() means no deadline, so only the fixed time-outs above apply.
    if (deadline == std::chrono::steady_clock::time_point::max())
        return;
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // At least 1 ms, because an already passed deadline would give 0 or less, and 0 means no
    // overall limit to libcurl.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<qint64>(remaining.count(), 1)));
    // The wait for QUIT's answer at the end keeps the last call's reply time-out.
    const auto replySecs = std::chrono::ceil<std::chrono::seconds>(remaining).count();
    // Example: 2.3 s left gives a 3 s reply wait, while a long remaining time is clamped to
    // kRemoteTimeoutSecs.
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     static_cast<long>(std::clamp<qint64>(replySecs, 1, kRemoteTimeoutSecs)));
}

bool isSocketFailure(CURLcode code)
{
    // Errors in these cases get a connection hint in TFtpManager::Connect. The server's last reply
    // is left out of their message.
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return true;
    default:
        return false;
    }
}

} // namespace CurlTransfers
