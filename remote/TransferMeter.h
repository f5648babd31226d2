#pragma once

#include "RemoteError.h"
#include "TransferLimits.h"

#include <QString>
#include <chrono>
#include <optional>

// A download that received more than TransferLimits::maxFileBytes.
class RemoteFileTooLarge : public RemoteError
{
public:
    using RemoteError::RemoteError;
};

// Watches one download against its limits. SFTP feeds it from its read loop,
// FTPS from libcurl's callbacks, which must not throw: hence a verdict that
// the caller raises once it is back in its own code.
class TransferMeter
{
public:
    using Clock = std::chrono::steady_clock;

    // name: the file as the user knows it, for the messages.
    TransferMeter(const TransferLimits& limits, QString name, Clock::time_point start = Clock::now());

    // receivedBytes: all bytes of the file so far. False once a limit is
    // broken, and from then on.
    bool update(qint64 receivedBytes, Clock::time_point now = Clock::now());
    bool failed() const { return fFailure.has_value(); }
    // Throws the broken limit's error: RemoteFileTooLarge or a RemoteError
    // naming the file and the rate. Only after update returned false.
    [[noreturn]] void raise() const;

private:
    struct Failure
    {
        QString message;
        bool tooLarge;
    };

    TransferLimits fLimits;
    QString fName;
    Clock::time_point fWindowStart;
    qint64 fWindowStartBytes = 0;
    std::optional<Failure> fFailure;
};

// The error of every call after TransferLimits::deadline.
RemoteError deadlinePassedError();
// Throws deadlinePassedError() once the deadline has passed.
void requireBeforeDeadline(const TransferLimits& limits);
// "." and "..": not counted against TransferLimits::maxListingEntries.
bool isSelfOrParent(const QString& name);
// The error of a listing with more than TransferLimits::maxListingEntries.
RemoteError listingTooLongError(const QString& directory, int maxEntries);
