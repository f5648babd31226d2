#pragma once

#include "RemoteEntry.h"

#include <QByteArray>
#include <optional>
#include <vector>

// Parsers for FTP directory listings. Lines that cannot be parsed, and
// entries with unusable names, are skipped.
namespace ListingParser {

// One line of an MLSD reply (RFC 3659 "facts; name"), times in UTC.
std::optional<RemoteEntry> parseMlsdLine(const QByteArray& line);

// One line of a LIST reply in Unix ("drwxr-xr-x 2 u g 4096 Dec 12 12:26 x")
// or DOS ("12-12-26  12:26PM  <DIR>  x") style. Its times carry no zone and
// are taken as UTC; a Unix time without year is put into the latest year that
// does not lie more than a day after nowUtcSecs.
std::optional<RemoteEntry> parseListLine(const QByteArray& line, qint64 nowUtcSecs);

std::vector<RemoteEntry> parseMlsd(const QByteArray& body);
std::vector<RemoteEntry> parseList(const QByteArray& body, qint64 nowUtcSecs);

} // namespace ListingParser
