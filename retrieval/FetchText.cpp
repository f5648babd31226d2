#include "FetchText.h"

#include "logdata/RegionalFormat.h"

#include <algorithm>

namespace {

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString HourMinute(const QDateTime& when)
{
    const QChar separator = TRegionalFormat::current().timeSeparator;
    return twoDigits(when.time().hour()) + separator + twoDigits(when.time().minute());
}

QString CountdownText(qint64 milliseconds)
{
    // A fetch that is due but waits (for an earlier one to end) is due now, not "in" the past.
    const qint64 seconds = std::max<qint64>(milliseconds, 0) / 1000;
    const QChar separator = TRegionalFormat::current().timeSeparator;
    return twoDigits(seconds / 3600) + separator + twoDigits(seconds / 60 % 60) + separator +
           twoDigits(seconds % 60);
}

QString OneLine(const QStringList& messages)
{
    QStringList lines;
    for (const QString& message : messages) {
        for (const QString& line : message.split(u'\n')) {
            if (!line.trimmed().isEmpty())
                lines << line.simplified();
        }
    }
    return lines.join(QStringLiteral(" / "));
}
