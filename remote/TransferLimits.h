#pragma once

#include <QtGlobal>
#include <chrono>

// What a server may cost the board: per file, per listing and per fetch. The
// defaults are the board's; tests pass smaller ones.
struct TransferLimits
{
    // No flight log comes near this (the importer refuses larger files): a
    // download stops as soon as it has received more, whatever the listing said.
    qint64 maxFileBytes = 64 * 1024 * 1024;
    // A download that gets fewer bytes than this per second over a whole
    // window fails: a server trickling a byte now and then renews every reply
    // time-out, but cannot keep a fetch alive.
    qint64 minBytesPerSecond = 1024;
    std::chrono::milliseconds minRateWindow = std::chrono::seconds(30);
    // A day has a few dozen files; a listing with more entries than this
    // (counted as the server sends them) is refused, read no further.
    int maxListingEntries = 10000;
    // After this point every call fails at once, so that whoever runs a fetch
    // gets it back shortly after.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};
