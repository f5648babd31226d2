#pragma once

#include "TransferMeter.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <curl/curl.h>

class QFile;
class QIODevice;

// What an FTPS call hands to libcurl besides the URL: where the data goes,
// how long it may take, which server it trusts.
namespace CurlTransfers {

// A listing's lines are its entries (and "." and ".." or a "total" line).
struct Listing
{
    QByteArray body;
    qsizetype lines = 0;
    qsizetype maxLines = 0;
    bool tooLong = false;
};

struct Download
{
    QFile& file;
    TransferMeter meter;
    qint64 received = 0;
};

// Write and read callbacks; their last argument points to the object named.
size_t discardData(char* data, size_t size, size_t count, void* unused);
size_t appendToListing(char* data, size_t size, size_t count, void* listing);
size_t writeToFile(char* data, size_t size, size_t count, void* download);
// The progress callback of a download: called at least once a second, also while nothing arrives.
int checkDownloadRate(void* download, curl_off_t, curl_off_t received, curl_off_t, curl_off_t);
size_t readFromDevice(char* buffer, size_t size, size_t count, void* device);

// TLS 1.2 or later for the whole session. An empty pin: the certificate must
// name the host and be signed by a known authority; else only a server whose
// public key matches the pin is trusted, checked before USER and PASS.
void requireTls(CURL* easy, const QString& pin);
// The usual time-outs, and nothing beyond the deadline.
void limitTime(CURL* easy, std::chrono::steady_clock::time_point deadline);

// The server could not be reached or stopped answering.
bool isSocketFailure(CURLcode code);

} // namespace CurlTransfers
