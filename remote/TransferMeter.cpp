/*
 * Implements the download meter and the shared limit helpers. update keeps a failure once set; it
 * checks the size first, then the rate over windows of at least minRateWindow, each window
 * restarting at the call that passed it. raise turns the stored failure into the matching
 * exception.
 */
#include "TransferMeter.h"

#include <QLocale>

namespace {

QString dataSize(qint64 bytes)
{
    // German locale with no decimals, matching the German messages.
    return QLocale(QLocale::German).formattedDataSize(bytes, 0);
}

} // namespace

TransferMeter::TransferMeter(const TransferLimits& limits, QString name, Clock::time_point start)
    : fLimits(limits), fName(std::move(name)), fWindowStart(start)
{}

bool TransferMeter::update(qint64 receivedBytes, Clock::time_point now)
{
    if (fFailure)
        return false;
    // Size is checked before rate, so a file that grows too large is reported as too large even
    // while also slow.
    if (receivedBytes > fLimits.maxFileBytes) {
        fFailure =
            Failure{QStringLiteral("Die Datei \"%1\" ist größer als %2; die Übertragung wurde abgebrochen.")
                        .arg(fName, dataSize(fLimits.maxFileBytes)),
                    true};
        return false;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - fWindowStart);
    // Example with the defaults: a call at 31000 ms needs at least 1024 * 31000 / 1000 = 31744
    // bytes received since the window start.
    if (elapsed < fLimits.minRateWindow)
        return true;
    // Judged over the window as it really lasted: a late call is no excuse.
    if (receivedBytes - fWindowStartBytes < fLimits.minBytesPerSecond * elapsed.count() / 1000) {
        fFailure =
            Failure{QStringLiteral("Die Übertragung von \"%1\" ist zu langsam (weniger als %2 pro Sekunde "
                                   "über %3 s) und wurde abgebrochen.")
                        .arg(fName, dataSize(fLimits.minBytesPerSecond),
                             QString::number(fLimits.minRateWindow.count() / 1000.0)),
                    false};
        return false;
    }
    // The next window starts here, so every window is judged on its own bytes.
    fWindowStart = now;
    fWindowStartBytes = receivedBytes;
    return true;
}

void TransferMeter::raise() const
{
    if (fFailure->tooLarge)
        throw RemoteFileTooLarge(fFailure->message);
    throw RemoteError(fFailure->message);
}

RemoteError deadlinePassedError()
{
    return RemoteError(
        QStringLiteral("Der Abruf dauert zu lange und wurde abgebrochen (Zeitlimit überschritten)."));
}

void requireBeforeDeadline(const TransferLimits& limits)
{
    if (std::chrono::steady_clock::now() >= limits.deadline)
        throw deadlinePassedError();
}

bool isSelfOrParent(const QString& name)
{
    return name == u"." || name == u"..";
}

RemoteError listingTooLongError(const QString& directory, int maxEntries)
{
    return RemoteError(
        QStringLiteral("Das Verzeichnis \"%1\" hat mehr als %2 Einträge und wird nicht gelesen.")
            .arg(directory)
            .arg(maxEntries));
}
