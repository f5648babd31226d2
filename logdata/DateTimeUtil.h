#pragma once

#include <QString>
#include <cstdint>
#include <optional>

class QDate;
class QDateTime;
class QTime;
struct TRegionalFormat;

// A local date-time as a count of days since 30 December 1899, the time of day
// being the fraction. 0 means "not set"; a value whose fraction is exactly 0
// has time part zero, which marks an end that is still open.
using TDateTime = double;

namespace DateTimeUtil {

TDateTime encodeDateTime(const QDate& date, const QTime& time);
TDateTime fromQDateTime(const QDateTime& local);
// The local date and time the value stands for (milliseconds rounded).
QDateTime toQDateTime(TDateTime value);
QDate dateOf(TDateTime value);

bool timePartIsZero(TDateTime value);
// Same day and same millisecond of that day, each rounded to whole milliseconds.
bool sameDateTime(TDateTime a, TDateTime b);
// The value as whole milliseconds since the epoch: equal for two values exactly
// when sameDateTime holds for them; empty for a value that stands for no
// date-time. Lets a caller compare or hash a start once instead of per pair.
std::optional<std::int64_t> wholeMilliseconds(TDateTime value);
// Chronological order by whole milliseconds (-1, 0, 1); values that stand for
// no date-time (not finite, outside the years 1 to 9999) come first.
int compareDateTime(TDateTime a, TDateTime b);

// Reads a date with an optional time ("17.05.2025", "17.05.2025 14:30",
// "17.05.2025 14:30:00" under German conventions) in the order and with the
// separators of the given conventions. Returns false and leaves value alone
// when the text is no valid date-time.
bool tryParseDateTime(const QString& text, const TRegionalFormat& format, TDateTime& value);

// "hh:mm" / "hh:mm:ss" with the conventions' time separator.
QString formatHourMinute(TDateTime value, const TRegionalFormat& format);
QString formatHourMinuteSecond(TDateTime value, const TRegionalFormat& format);
// "dd.mm.yyyy hh:mm": fixed full stops in the date, the conventions' time separator.
QString formatDayMonthYearHourMinute(TDateTime value, const TRegionalFormat& format);

} // namespace DateTimeUtil
