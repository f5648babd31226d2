/*
 * Tests TDateTime, a double that counts days since 30.12.1899 and holds the time of day as its
 * fraction. Covered are conversion to and from QDateTime, comparison, parsing and formatting under
 * a TRegionalFormat that supplies date order and separators. Parsing is table-driven over three
 * formats: German, an MDY format with '/' and ':', and a YMD format with '-' and '.'. Non-finite
 * doubles and values outside the supported date range must count as no date in every function.
 */
#include "QtPrinters.h"
#include "logdata/DateTimeUtil.h"
#include "logdata/RegionalFormat.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// Only order and separators are set; every other field keeps the value a default-constructed
// TRegionalFormat has.
TRegionalFormat format(TRegionalFormat::DateOrder order, QChar date, QChar time)
{
    TRegionalFormat f;
    f.dateOrder = order;
    f.dateSeparator = date;
    f.timeSeparator = time;
    return f;
}

const TRegionalFormat german = TRegionalFormat::german();
const TRegionalFormat american = format(TRegionalFormat::DateOrder::MDY, u'/', u':');
const TRegionalFormat iso = format(TRegionalFormat::DateOrder::YMD, u'-', u'.');

TEST(DateTimeEncoding, DaysSinceTheEndOf1899)
{
    using DateTimeUtil::encodeDateTime;
    EXPECT_EQ(encodeDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0);
    EXPECT_EQ(encodeDateTime(QDate(1899, 12, 31), QTime(0, 0)), 1.0);
    // 1.1.1900 lies two days after the epoch and 18:00 is 0.75 of a day, so the value is 2.75.
    EXPECT_EQ(encodeDateTime(QDate(1900, 1, 1), QTime(18, 0)), 2.75);
    EXPECT_EQ(encodeDateTime(QDate(2025, 5, 17), QTime(0, 0)), 45794.0);
    // Before the epoch the fraction still runs forward in time.
    EXPECT_EQ(encodeDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25);
}

TEST(DateTimeEncoding, RoundTripsThroughQDateTimeToTheMillisecond)
{
    // The samples include year 1 and 31.12.9999, so both ends of the range must survive the round
    // trip.
    const QDateTime samples[] = {
        QDateTime(QDate(2025, 5, 17), QTime(14, 30, 0)),
        QDateTime(QDate(2025, 5, 17), QTime(23, 59, 59, 999)),
        QDateTime(QDate(1899, 12, 29), QTime(6, 0)),
        QDateTime(QDate(1, 1, 1), QTime(12, 0)),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59)),
    };
    for (const QDateTime& dt : samples) {
        SCOPED_TRACE(dt.toString(Qt::ISODateWithMs).toStdString());
        // The comparison uses exact QDateTime equality, so the conversion may lose less than one
        // millisecond.
        EXPECT_EQ(DateTimeUtil::toQDateTime(DateTimeUtil::fromQDateTime(dt)), dt);
    }
    // 23:59:59.9996 rounds up into the next day rather than to an invalid time.
    const TDateTime almostMidnight = 45794.0 + (86'399'999.6 / 86'400'000.0);
    EXPECT_EQ(DateTimeUtil::toQDateTime(almostMidnight), QDateTime(QDate(2025, 5, 18), QTime(0, 0)));
}

TEST(DateTimeEncoding, ValuesThatStandForNoDateTime)
{
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          1e300,
                          -1e300,
                          2'958'466.0,
                          -693'595.0};
    for (double v : bad) {
        SCOPED_TRACE(v);
        EXPECT_FALSE(DateTimeUtil::toQDateTime(v).isValid());
        EXPECT_FALSE(DateTimeUtil::dateOf(v).isValid());
        // Even an invalid value compared with itself is not the same date-time.
        EXPECT_FALSE(DateTimeUtil::sameDateTime(v, v));
        EXPECT_EQ(DateTimeUtil::formatDayMonthYearHourMinute(v, german), QString());
        // An invalid value sorts before any valid one: -1 when it is on the left, 1 when it is on
        // the right.
        EXPECT_EQ(DateTimeUtil::compareDateTime(v, 0.0), -1);
        EXPECT_EQ(DateTimeUtil::compareDateTime(0.0, v), 1);
    }
}

TEST(DateTimeEncoding, TimePartZeroAndSameDateTime)
{
    // Every whole number is midnight, negative ones included, because the time lives only in the
    // fraction.
    EXPECT_TRUE(DateTimeUtil::timePartIsZero(0.0));
    EXPECT_TRUE(DateTimeUtil::timePartIsZero(45794.0));
    EXPECT_TRUE(DateTimeUtil::timePartIsZero(-3.0));
    // 1e-9 of a day is about 0.0864 ms, yet it already counts as a nonzero time.
    EXPECT_FALSE(DateTimeUtil::timePartIsZero(45794.0 + 1e-9));
    EXPECT_FALSE(DateTimeUtil::timePartIsZero(std::numeric_limits<double>::quiet_NaN()));

    const double ms = 1.0 / 86'400'000.0;
    const TDateTime t = 45794.5;
    // The tolerance lies below one millisecond: 0.4 ms apart is the same moment, while a full 1 ms
    // apart is not.
    EXPECT_TRUE(DateTimeUtil::sameDateTime(t, t + 0.4 * ms));
    EXPECT_FALSE(DateTimeUtil::sameDateTime(t, t + ms));
    EXPECT_FALSE(DateTimeUtil::sameDateTime(t, t + 1.0));
    EXPECT_EQ(DateTimeUtil::compareDateTime(t, t + 0.4 * ms), 0);
    EXPECT_EQ(DateTimeUtil::compareDateTime(t, t + ms), -1);
    EXPECT_EQ(DateTimeUtil::compareDateTime(t + 1.0, t), 1);
    // Chronological, not numeric, before the epoch: -1.75 is 29.12. 18:00, after -1.25 (06:00).
    EXPECT_EQ(DateTimeUtil::compareDateTime(-1.75, -1.25), 1);
}

struct ParseCase
{
    const char* name;
    const TRegionalFormat* format;
    QString text;
    QDateTime expected; // invalid: the text must be refused
};

class DateTimeParsing : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(DateTimeParsing, ReadsTheConventionsOrdersAndSeparators)
{
    const ParseCase& c = GetParam();
    // The sentinel -42 shows whether a refused text left the output untouched.
    TDateTime value = -42.0;
    const bool ok = DateTimeUtil::tryParseDateTime(c.text, *c.format, value);
    EXPECT_EQ(ok, c.expected.isValid());
    if (c.expected.isValid())
        EXPECT_EQ(DateTimeUtil::toQDateTime(value), c.expected);
    else
        EXPECT_EQ(value, -42.0) << "a refused text must leave the value alone";
}

// Seconds default to zero, so the cases written without seconds expect hh:mm:00.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// The German rows show the rules: a four-digit year is required, seconds are optional, single
// digits and surrounding whitespace are accepted, 24:00 and minute 60 are refused, a bare hour is
// refused, and the time separator must be the format's. Year 0000 is refused even in YMD.
INSTANTIATE_TEST_SUITE_P(
    Texts, DateTimeParsing,
    ::testing::Values(
        ParseCase{"german_seconds", &german, u"17.05.2025 14:30:00"_s, at(2025, 5, 17, 14, 30)},
        ParseCase{"german_minutes", &german, u"17.05.2025 14:30"_s, at(2025, 5, 17, 14, 30)},
        ParseCase{"german_date_only_is_midnight", &german, u"17.05.2025"_s, at(2025, 5, 17)},
        ParseCase{"german_single_digits", &german, u"7.5.2025 9:05:07"_s, at(2025, 5, 7, 9, 5, 7)},
        ParseCase{"surrounding_whitespace", &german, u"\n  17.05.2025 14:30\n"_s, at(2025, 5, 17, 14, 30)},
        ParseCase{"german_rejects_ymd", &german, u"2025-05-17"_s, {}},
        ParseCase{"german_rejects_ymd_with_dots", &german, u"2025.05.17"_s, {}},
        ParseCase{"no_such_day", &german, u"31.04.2025"_s, {}},
        ParseCase{"leap_day", &german, u"29.02.2024 12:00"_s, at(2024, 2, 29, 12)},
        ParseCase{"no_leap_day", &german, u"29.02.2025"_s, {}},
        ParseCase{"hour_24", &german, u"17.05.2025 24:00"_s, {}},
        ParseCase{"minute_60", &german, u"17.05.2025 14:60"_s, {}},
        ParseCase{"two_digit_year", &german, u"17.05.25"_s, {}},
        ParseCase{"hour_without_minutes", &german, u"17.05.2025 14"_s, {}},
        ParseCase{"trailing_garbage", &german, u"17.05.2025 14:30x"_s, {}},
        ParseCase{"wrong_time_separator", &german, u"17.05.2025 14.30"_s, {}},
        ParseCase{"empty", &german, QString(), {}},
        ParseCase{"huge_number", &german, u"99999999999999999999.05.2025"_s, {}},
        ParseCase{"american", &american, u"05/17/2025 14:30"_s, at(2025, 5, 17, 14, 30)},
        ParseCase{"american_rejects_german", &american, u"17.05.2025"_s, {}},
        ParseCase{"iso_with_dot_time", &iso, u"2025-05-17 14.30.15"_s, at(2025, 5, 17, 14, 30, 15)},
        ParseCase{"year_zero", &iso, u"0000-01-01"_s, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DateTimeFormatting, FixedDateDotsAndTheConventionsTimeSeparator)
{
    const TDateTime t = DateTimeUtil::fromQDateTime(at(2025, 5, 7, 9, 5, 7));
    // The date part is always dd.MM.yyyy with dots; only the time separator follows the format, so
    // the YMD format gives 09.05.
    EXPECT_EQ(DateTimeUtil::formatDayMonthYearHourMinute(t, german), u"07.05.2025 09:05"_s);
    EXPECT_EQ(DateTimeUtil::formatDayMonthYearHourMinute(t, iso), u"07.05.2025 09.05"_s);
    EXPECT_EQ(DateTimeUtil::formatHourMinute(t, german), u"09:05"_s);
    EXPECT_EQ(DateTimeUtil::formatHourMinuteSecond(t, german), u"09:05:07"_s);
    EXPECT_EQ(DateTimeUtil::formatHourMinuteSecond(t, iso), u"09.05.07"_s);
    // The value 1.0 is one day after the epoch, which is 31.12.1899.
    EXPECT_EQ(DateTimeUtil::formatDayMonthYearHourMinute(1.0, german), u"31.12.1899 00:00"_s);
    EXPECT_EQ(
        DateTimeUtil::formatDayMonthYearHourMinute(DateTimeUtil::fromQDateTime(at(812, 1, 2, 3, 4)), german),
        u"02.01.0812 03:04"_s);
}

TEST(RegionalFormat, DerivedFromALocaleWithGermanFallback)
{
    struct Case
    {
        const char* name;
        QLocale locale;
        TRegionalFormat expected;
    };
    // The US expectation differs from the MDY format only by '.' as decimal separator; formats are
    // compared with ==, so every field must match.
    TRegionalFormat us = american;
    us.decimalSeparator = u'.';
    // The C locale yields the German format.
    const Case cases[] = {
        {"c_locale", QLocale::c(), TRegionalFormat::german()},
        {"german", QLocale(QLocale::German, QLocale::Germany), TRegionalFormat::german()},
        {"american", QLocale(QLocale::English, QLocale::UnitedStates), us},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TRegionalFormat::fromLocale(c.locale), c.expected);
    }
    // For Swedish only the date order and separator are checked; the other fields are left
    // unasserted.
    const TRegionalFormat swedish = TRegionalFormat::fromLocale(QLocale(QLocale::Swedish, QLocale::Sweden));
    EXPECT_EQ(swedish.dateOrder, TRegionalFormat::DateOrder::YMD);
    EXPECT_EQ(swedish.dateSeparator, u'-');
}

TEST(RegionalFormat, SetCurrentReplacesTheSystemConventions)
{
    // current() is process-wide, so the previous value is restored for the tests that run
    // afterwards.
    const TRegionalFormat before = TRegionalFormat::current();
    TRegionalFormat::setCurrent(iso);
    EXPECT_EQ(TRegionalFormat::current(), iso);
    TRegionalFormat::setCurrent(before);
    EXPECT_EQ(TRegionalFormat::current(), before);
}

} // namespace
