/*
 * Tests TBetriebszeit, a daily window read from text such as "08:00-21:00" or "immer". It covers
 * parsing and formatting, half-open membership, and the next change and next start after a moment,
 * including windows that cross midnight and Berlin's clock changes. The helpers window and at turn
 * literal text into a window and a local time and record a test failure when either does not
 * parse, so the tables can stay in text.
 */
#include "settings/Betriebszeit.h"

#include "QtPrinters.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// The changes of clock below are Berlin's, whatever the machine's zone.
const bool kBerlinTime = [] {
    // Set during static initialization, before any test runs, so every QDateTime built below is in
    // local Berlin time; tzset makes the C library read the new TZ.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return true;
}();

TBetriebszeit window(const char* text)
{
    const std::optional<TBetriebszeit> parsed = TBetriebszeit::parse(QString::fromUtf8(text));
    EXPECT_TRUE(parsed) << text;
    // A failed parse, already reported above, falls back to the default window, which is always
    // on.
    return parsed.value_or(TBetriebszeit());
}

// "17.05.2025 08:00" or with seconds.
QDateTime at(const char* text)
{
    const QString s = QString::fromUtf8(text);
    // The form with seconds is tried first; "17.05.2025 08:00" fails it and is then read by the
    // shorter form.
    QDateTime moment = QDateTime::fromString(s, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    if (!moment.isValid())
        moment = QDateTime::fromString(s, QStringLiteral("dd.MM.yyyy HH:mm"));
    EXPECT_TRUE(moment.isValid()) << text;
    return moment;
}

TEST(Betriebszeit, ParsesWindowsAndAlwaysAndFormatsThemBack)
{
    struct Case
    {
        const char* text;
        const char* formatted; // nullptr: refused
    };
    // Formatting normalizes the text: it adds leading zeros, accepts blanks and the en dash,
    // writes "24:00" as "00:00" and lowers any case of "immer". A window whose start equals its
    // end, like 08:00-08:00 or 00:00-24:00, leaves no rest and becomes "immer". Refused texts lack
    // a part, use another separator or digit, or give an hour or minute out of range.
    const std::vector<Case> cases = {
        {"08:00-21:00", "08:00-21:00"},
        {"8:00-21:00", "08:00-21:00"},
        {" 08:00 – 21:00 ", "08:00-21:00"},
        {"18:00-02:00", "18:00-02:00"},
        {"00:00-00:01", "00:00-00:01"},
        {"23:59-00:00", "23:59-00:00"},
        {"06:30-24:00", "06:30-00:00"},
        {"immer", "immer"},
        {"IMMER", "immer"},
        {" Immer ", "immer"},
        // No rest left: always on.
        {"08:00-08:00", "immer"},
        {"00:00-24:00", "immer"},
        {"", nullptr},
        {"8-21", nullptr},
        {"08:00", nullptr},
        {"08:00-21", nullptr},
        {"08:00 21:00", nullptr},
        {"08:00 bis 21:00", nullptr},
        {"08.00-21.00", nullptr},
        {"25:00-21:00", nullptr},
        {"08:60-21:00", nullptr},
        {"24:30-08:00", nullptr},
        {"008:00-21:00", nullptr},
        {"08:00-21:00-22:00", nullptr},
        {"-08:00-21:00", nullptr},
        {"nie", nullptr},
        {"٠٨:٠٠-٢١:٠٠", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<TBetriebszeit> parsed = TBetriebszeit::parse(QString::fromUtf8(c.text));
        if (!c.formatted) {
            EXPECT_FALSE(parsed) << parsed->toString().toStdString();
            continue;
        }
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->toString(), QString::fromUtf8(c.formatted));
        // Parsing the formatted text again must give an equal window, so a stored setting survives
        // a round trip.
        EXPECT_EQ(TBetriebszeit::parse(parsed->toString()), parsed);
    }
}

TEST(Betriebszeit, DefaultAndInvalidPartsAreAlwaysOn)
{
    EXPECT_TRUE(TBetriebszeit().isAlways());
    EXPECT_EQ(TBetriebszeit().toString(), QStringLiteral("immer"));
    // Minute values outside the day, such as 1440 and -1 here, give always-on, even though the
    // text "24:00" parses as an end.
    EXPECT_TRUE(TBetriebszeit::fromMinutes(480, 1440).isAlways());
    EXPECT_TRUE(TBetriebszeit::fromMinutes(-1, 600).isAlways());
    EXPECT_TRUE(TBetriebszeit::between(QTime(), QTime(21, 0)).isAlways());
    // Seconds of a time field do not count.
    const TBetriebszeit fields = TBetriebszeit::between(QTime(8, 0, 59), QTime(21, 0));
    EXPECT_EQ(fields, window("08:00-21:00"));
    EXPECT_EQ(fields.von(), QTime(8, 0));
    EXPECT_EQ(fields.bis(), QTime(21, 0));
    // An always-on window never changes, so both queries return an invalid QDateTime.
    EXPECT_FALSE(TBetriebszeit().nextChange(at("17.05.2025 12:00")).isValid());
    EXPECT_FALSE(TBetriebszeit().nextStart(at("17.05.2025 12:00")).isValid());
}

TEST(Betriebszeit, ContainsFromTheStartUpToButNotIncludingTheEnd)
{
    struct Case
    {
        const char* window;
        const char* moment;
        bool awake;
    };
    // The start belongs to the window and the end does not. With 18:00-02:00 the window runs past
    // midnight into the next day, and an end of 24:00 stops at midnight, so 00:00 of the next day
    // is outside.
    const std::vector<Case> cases = {
        {"08:00-21:00", "17.05.2025 07:59:59", false}, {"08:00-21:00", "17.05.2025 08:00", true},
        {"08:00-21:00", "17.05.2025 12:00", true},     {"08:00-21:00", "17.05.2025 20:59:59", true},
        {"08:00-21:00", "17.05.2025 21:00", false},    {"08:00-21:00", "17.05.2025 00:00", false},
        {"18:00-02:00", "17.05.2025 17:59:59", false}, {"18:00-02:00", "17.05.2025 18:00", true},
        {"18:00-02:00", "17.05.2025 23:59:59", true},  {"18:00-02:00", "18.05.2025 00:00", true},
        {"18:00-02:00", "18.05.2025 01:59:59", true},  {"18:00-02:00", "18.05.2025 02:00", false},
        {"18:00-02:00", "18.05.2025 12:00", false},    {"22:00-24:00", "17.05.2025 21:59", false},
        {"22:00-24:00", "17.05.2025 23:59:59", true},  {"22:00-24:00", "18.05.2025 00:00", false},
        {"00:00-06:00", "17.05.2025 00:00", true},     {"00:00-06:00", "17.05.2025 06:00", false},
        {"immer", "17.05.2025 03:00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " at " + c.moment);
        EXPECT_EQ(window(c.window).contains(at(c.moment)), c.awake);
    }
}

TEST(Betriebszeit, NextChangeAndNextStartAreStrictlyAfterTheMoment)
{
    struct Case
    {
        const char* window;
        const char* after;
        const char* change;
        const char* start;
    };
    // From inside a window, the next change is its end, while the next start is the following
    // day's start. Exactly at a boundary the moment itself does not count, so at 08:00 the next
    // change is 21:00.
    const std::vector<Case> cases = {
        {"08:00-21:00", "17.05.2025 07:00", "17.05.2025 08:00", "17.05.2025 08:00"},
        {"08:00-21:00", "17.05.2025 08:00", "17.05.2025 21:00", "18.05.2025 08:00"},
        {"08:00-21:00", "17.05.2025 12:00", "17.05.2025 21:00", "18.05.2025 08:00"},
        {"08:00-21:00", "17.05.2025 21:00", "18.05.2025 08:00", "18.05.2025 08:00"},
        {"08:00-21:00", "17.05.2025 23:30", "18.05.2025 08:00", "18.05.2025 08:00"},
        {"08:00-21:00", "31.12.2025 22:00", "01.01.2026 08:00", "01.01.2026 08:00"},
        {"18:00-02:00", "17.05.2025 12:00", "17.05.2025 18:00", "17.05.2025 18:00"},
        {"18:00-02:00", "17.05.2025 20:00", "18.05.2025 02:00", "18.05.2025 18:00"},
        {"18:00-02:00", "18.05.2025 01:00", "18.05.2025 02:00", "18.05.2025 18:00"},
        {"18:00-02:00", "18.05.2025 02:00", "18.05.2025 18:00", "18.05.2025 18:00"},
        {"18:00-02:00", "17.05.2025 17:59:59", "17.05.2025 18:00", "17.05.2025 18:00"},
        // Berlin's clock jumps from 02:00 to 03:00: a time in the gap is passed at 03:00.
        {"02:30-21:00", "29.03.2026 01:00", "29.03.2026 03:00", "29.03.2026 03:00"},
        {"18:00-02:30", "29.03.2026 01:00", "29.03.2026 03:00", "29.03.2026 18:00"},
        // The night the clock goes back lasts 25 hours; the start stays at 08:00.
        {"08:00-21:00", "24.10.2026 21:00", "25.10.2026 08:00", "25.10.2026 08:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " after " + c.after);
        const TBetriebszeit w = window(c.window);
        EXPECT_EQ(w.nextChange(at(c.after)), at(c.change));
        EXPECT_EQ(w.nextStart(at(c.after)), at(c.start));
    }
}

// Walks two days minute by minute: the state holds until the next change
// and flips there, so a scheduler that sleeps until nextChange never misses
// or invents one.
TEST(Betriebszeit, StateFlipsExactlyAtEachNextChange)
{
    // 12:00-12:01 is the shortest window: only the sample at 12:00:30 lies inside it, and that
    // must still count as one start and one end.
    for (const char* text : {"08:00-21:00", "18:00-02:00", "00:00-06:00", "22:00-24:00", "12:00-12:01"}) {
        SCOPED_TRACE(text);
        const TBetriebszeit w = window(text);
        // Starting 30 s past the minute puts every sample between whole-minute boundaries, so no
        // sample falls exactly on a change.
        const QDateTime begin = at("17.05.2025 00:00:30");
        int changes = 0;
        for (int minute = 0; minute < 2 * 24 * 60; ++minute) {
            const QDateTime moment = begin.addSecs(minute * 60);
            const QDateTime change = w.nextChange(moment);
            ASSERT_TRUE(change > moment) << moment.toString().toStdString();
            // For each of these windows the next change is at most a day away, which bounds how
            // long a scheduler would sleep.
            ASSERT_LE(moment.secsTo(change), 24 * 60 * 60);
            EXPECT_EQ(w.contains(change.addSecs(-1)), w.contains(moment)) << moment.toString().toStdString();
            EXPECT_NE(w.contains(change), w.contains(moment)) << moment.toString().toStdString();
            // A flip between two samples a minute apart counts as one change; 48 hours of a daily
            // window hold two starts and two ends.
            if (w.contains(moment) != w.contains(moment.addSecs(60)))
                ++changes;
        }
        // Two days: one start and one end each.
        EXPECT_EQ(changes, 4);
    }
}

} // namespace
