/*
 * Converts between TDateTime, a double count of days from 30.12.1899, and Qt's date and time
 * types, and reads and writes it as text under given regional conventions. split is the one way
 * from a double to a whole day and a rounded millisecond of that day. Conversion, comparison and
 * formatting all go through it, so they agree on rounding and on which values stand for no
 * date-time. Parsing walks the text with one position that readNumber and expect advance: the date
 * first, then an optional time.
 */
#include "DateTimeUtil.h"

#include "RegionalFormat.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <optional>

namespace {

constexpr qint64 msPerDay = 86'400'000;
// 01.01.0001 and 31.12.9999: the range a date-time value can stand for.
constexpr double minDays = -693'593.0;
constexpr double maxDays = 2'958'466.0;

QDate epoch()
{
    return QDate(1899, 12, 30);
}

struct DayAndMs
{
    qint64 days = 0;
    qint64 msOfDay = 0;
};

// Splits a value into its day and its millisecond of that day. Before the epoch
// the day counts towards minus and the fraction still moves forward in time, so
// -1.25 is 29.12.1899 06:00.
std::optional<DayAndMs> split(TDateTime value)
{
    // The bounds admit any value whose whole day lies in the range: -693593.5 truncates to minDays
    // and passes, -693594 does not, and 2958466 itself is rejected.
    if (!std::isfinite(value) || value <= minDays - 1 || value >= maxDays)
        return std::nullopt;
    const double whole = std::trunc(value);
    // The fraction is taken as its absolute value, matching encodeDateTime, which subtracts the
    // time of day for days before the epoch.
    DayAndMs result{static_cast<qint64>(whole), std::llround(std::fabs(value - whole) * msPerDay)};
    // Rounding can reach a full day: 0.9999999999 rounds to 86400000 ms and becomes day 1 at
    // 00:00; below zero the carry goes to the next lower day.
    if (result.msOfDay >= msPerDay) {
        result.msOfDay = 0;
        result.days += value < 0 ? -1 : 1;
    }
    return result;
}

QChar separatorOrDefault(QChar c, char16_t fallback)
{
    return c.isNull() ? QChar(fallback) : c;
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Reads 1 to maxDigits decimal digits at pos.
std::optional<int> readNumber(QStringView text, qsizetype& pos, int maxDigits)
{
    int value = 0;
    int digits = 0;
    // Stops after maxDigits even if more digits follow: "123" read with two digits gives 12 and
    // leaves pos at the 3, where the next expect then fails.
    while (pos < text.size() && digits < maxDigits && text[pos] >= u'0' && text[pos] <= u'9') {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

bool expect(QStringView text, qsizetype& pos, QChar c)
{
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

std::optional<QDate> readDate(QStringView text, qsizetype& pos, const TRegionalFormat& format)
{
    int parts[3] = {};
    // Widths are the most digits each part may have: 4, 2, 2 with the year first, otherwise 2, 2,
    // 4. Day and month may have one digit, so "7.5.2025" reads under German conventions.
    const int widths[3] = {format.dateOrder == TRegionalFormat::DateOrder::YMD ? 4 : 2, 2,
                           format.dateOrder == TRegionalFormat::DateOrder::YMD ? 2 : 4};
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && !expect(text, pos, format.dateSeparator))
            return std::nullopt;
        const qsizetype begin = pos;
        const auto n = readNumber(text, pos, widths[i]);
        if (!n)
            return std::nullopt;
        // Years are written in full; "25" is not guessed into a century.
        if (widths[i] == 4 && pos - begin != 4)
            return std::nullopt;
        parts[i] = *n;
    }
    int day = 0, month = 0, year = 0;
    switch (format.dateOrder) {
    case TRegionalFormat::DateOrder::DMY:
        day = parts[0], month = parts[1], year = parts[2];
        break;
    case TRegionalFormat::DateOrder::MDY:
        month = parts[0], day = parts[1], year = parts[2];
        break;
    case TRegionalFormat::DateOrder::YMD:
        year = parts[0], month = parts[1], day = parts[2];
        break;
    }
    // Year 0 and impossible days such as 31.02 are rejected here rather than yielding an invalid
    // QDate.
    if (year < 1 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return QDate(year, month, day);
}

std::optional<QTime> readTime(QStringView text, qsizetype& pos, const TRegionalFormat& format)
{
    const auto hour = readNumber(text, pos, 2);
    if (!hour || !expect(text, pos, format.timeSeparator))
        return std::nullopt;
    const auto minute = readNumber(text, pos, 2);
    if (!minute)
        return std::nullopt;
    int second = 0;
    // Seconds are optional; a second separator is required only if they follow.
    if (expect(text, pos, format.timeSeparator)) {
        const auto s = readNumber(text, pos, 2);
        if (!s)
            return std::nullopt;
        second = *s;
    }
    // Rejects hours above 23 and minutes or seconds above 59, so "24:00" fails.
    if (!QTime::isValid(*hour, *minute, second))
        return std::nullopt;
    return QTime(*hour, *minute, second);
}

} // namespace

namespace DateTimeUtil {

TDateTime encodeDateTime(const QDate& date, const QTime& time)
{
    const double days = static_cast<double>(epoch().daysTo(date));
    // An invalid time counts as midnight.
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / double(msPerDay) : 0.0;
    // For dates before the epoch the time of day is subtracted, the inverse of split: 29.12.1899
    // 06:00 gives -1 - 0.25 = -1.25.
    return days < 0 ? days - fraction : days + fraction;
}

TDateTime fromQDateTime(const QDateTime& local)
{
    return encodeDateTime(local.date(), local.time());
}

QDateTime toQDateTime(TDateTime value)
{
    const auto parts = split(value);
    if (!parts)
        return {};
    return QDateTime(epoch().addDays(parts->days), QTime::fromMSecsSinceStartOfDay(int(parts->msOfDay)));
}

QDate dateOf(TDateTime value)
{
    const auto parts = split(value);
    return parts ? epoch().addDays(parts->days) : QDate();
}

bool timePartIsZero(TDateTime value)
{
    // True for 0 too, and for any whole day count, such as a date parsed without a time.
    return std::isfinite(value) && std::trunc(value) == value;
}

bool sameDateTime(TDateTime a, TDateTime b)
{
    const auto left = split(a);
    const auto right = split(b);
    if (!left || !right)
        return false;
    return left->days == right->days && left->msOfDay == right->msOfDay;
}

std::optional<std::int64_t> wholeMilliseconds(TDateTime value)
{
    const auto parts = split(value);
    if (!parts)
        return std::nullopt;
    // msOfDay stays below msPerDay, so different (day, millisecond) pairs never meet.
    return parts->days * msPerDay + parts->msOfDay;
}

int compareDateTime(TDateTime a, TDateTime b)
{
    const auto left = split(a);
    const auto right = split(b);
    // When only one side stands for no date-time, that side is smaller: a valid left against an
    // invalid right gives 1 - 0 = 1; two invalid values compare equal.
    if (!left || !right)
        return int(bool(left)) - int(bool(right));
    const qint64 l = left->days * msPerDay + left->msOfDay;
    const qint64 r = right->days * msPerDay + right->msOfDay;
    return l < r ? -1 : (l > r ? 1 : 0);
}

bool tryParseDateTime(const QString& text, const TRegionalFormat& format, TDateTime& value)
{
    const QStringView trimmed = QStringView(text).trimmed();
    qsizetype pos = 0;
    const auto date = readDate(trimmed, pos, format);
    if (!date)
        return false;
    // Without a time part the value is a whole day count, which the TDateTime convention reads as
    // an open end.
    QTime time(0, 0);
    if (pos < trimmed.size()) {
        // Exactly one space separates date and time; outer blanks were trimmed, but anything else
        // after the date fails.
        if (!expect(trimmed, pos, u' '))
            return false;
        const auto t = readTime(trimmed, pos, format);
        // Nothing may follow the time.
        if (!t || pos != trimmed.size())
            return false;
        time = *t;
    }
    value = encodeDateTime(*date, time);
    return true;
}

QString formatHourMinute(TDateTime value, const TRegionalFormat& format)
{
    const auto parts = split(value);
    if (!parts)
        return {};
    const QTime t = QTime::fromMSecsSinceStartOfDay(int(parts->msOfDay));
    // A null separator falls back to a colon.
    return twoDigits(t.hour()) + separatorOrDefault(format.timeSeparator, u':') + twoDigits(t.minute());
}

QString formatHourMinuteSecond(TDateTime value, const TRegionalFormat& format)
{
    const QString hourMinute = formatHourMinute(value, format);
    if (hourMinute.isEmpty())
        return {};
    // split cannot be empty here, since formatHourMinute returns text only after split succeeded.
    const QTime t = QTime::fromMSecsSinceStartOfDay(int(split(value)->msOfDay));
    return hourMinute + separatorOrDefault(format.timeSeparator, u':') + twoDigits(t.second());
}

QString formatDayMonthYearHourMinute(TDateTime value, const TRegionalFormat& format)
{
    const QDate date = dateOf(value);
    if (!date.isValid())
        return {};
    // The first arg fills %1 and %2 with the padded day and month; the second fills %3 with the
    // year padded to four digits, so year 800 shows as 0800.
    return QStringLiteral("%1.%2.%3 ")
               .arg(twoDigits(date.day()), twoDigits(date.month()))
               .arg(date.year(), 4, 10, QLatin1Char('0')) +
           formatHourMinute(value, format);
}

} // namespace DateTimeUtil
