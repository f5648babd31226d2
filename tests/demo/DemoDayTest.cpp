// The demo day generator must write files that the board's importer reads as a
// believable, scrolling day, and follow-up files that close open flights.
#include "DemoGenerator.h"
#include "logdata/DateTimeUtil.h"
#include "logdata/OrnakImportLib.h"
#include "logdata/RegionalFormat.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTime>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// The same day as a date and as the dd.MM.yyyy argument the generator takes; the day folder is
// named by that string.
const QDate kDay(2025, 5, 17);
const QString kDayArg = QStringLiteral("17.05.2025");

// A flight counts as open while its end has a zero time part.
bool isOpen(const TOrnakEintrag& e)
{
    return DateTimeUtil::timePartIsZero(e.Ende);
}

int countOpen(const TListOfEintraege& list)
{
    int open = 0;
    for (int i = 0; i < list.Count(); ++i)
        open += isOpen(list[i]) ? 1 : 0;
    return open;
}

// German regional format is set before every test. fBoard is declared after both lists, so they
// are constructed before it.
class DemoDay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TRegionalFormat::setCurrent(TRegionalFormat::german());
        ASSERT_TRUE(fRoot.isValid());
    }

    QString dayFolder() const { return QDir(fRoot.path()).filePath(kDayArg); }

    // A failed ASSERT here returns only from this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void generate(const QStringList& extra)
    {
        const auto run = runDemoGenerator(
            QStringList{QStringLiteral("--root"), fRoot.path(), QStringLiteral("--date"), kDayArg} + extra);
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    }

    QTemporaryDir fRoot;
    TListOfEintraege fPiloten;
    TListOfEintraege fFlugleiter;
    DemoBoardLists fBoard{fPiloten, fFlugleiter};
};

struct BaseDayCase
{
    const char* now;
    // Lets gtest print a case as its time instead of raw bytes.
    friend void PrintTo(const BaseDayCase& c, std::ostream* os) { *os << c.now; }
};

class DemoBaseDay : public DemoDay, public ::testing::WithParamInterface<BaseDayCase>
{
};

// Afternoon, just after the usual 9 o'clock start, and just after midnight.
INSTANTIATE_TEST_SUITE_P(TimesOfDay, DemoBaseDay,
                         ::testing::Values(BaseDayCase{"15:30"}, BaseDayCase{"09:30"}, BaseDayCase{"00:20"}),
                         [](const auto& info) {
                             // Test names take no colon, so "15:30" becomes the suffix "1530".
                             return QString::fromLatin1(info.param.now).remove(u':').toStdString();
                         });

TEST_P(DemoBaseDay, ImportsAsDirectorsAndFlightsUpToNow)
{
    const QString nowText = QString::fromLatin1(GetParam().now);
    ASSERT_NO_FATAL_FAILURE(
        generate({QStringLiteral("--now"), nowText, QStringLiteral("--seed"), QStringLiteral("7")}));
    const TDateTime dayStart = DateTimeUtil::encodeDateTime(kDay, QTime(0, 0));
    const TDateTime now =
        DateTimeUtil::encodeDateTime(kDay, QTime::fromString(nowText, QStringLiteral("hh:mm")));

    // One file per flying site is expected, matching the two sites checked below.
    const QStringList files = flightLogFiles(dayFolder());
    ASSERT_EQ(files.size(), 2);
    for (const QString& file : files)
        mergeIntoBoard(file, fBoard);

    // More rows than the board shows at once, so both lists scroll.
    EXPECT_EQ(fFlugleiter.Count(), 6);
    EXPECT_EQ(fPiloten.Count(), 25);

    QSet<QString> sites;
    bool someUmlaut = false;
    for (TListOfEintraege* list : {&fPiloten, &fFlugleiter}) {
        for (int i = 0; i < list->Count(); ++i) {
            const TOrnakEintrag& e = (*list)[i];
            SCOPED_TRACE(e.Pilot.toStdString() + " " + e.StartAsString().toStdString());
            // Every start lies between midnight and now, and a closed flight must end after its
            // start and no later than now.
            EXPECT_GE(e.Start, dayStart);
            EXPECT_LE(e.Start, now);
            if (!isOpen(e)) {
                EXPECT_GT(e.Ende, e.Start);
                EXPECT_LE(e.Ende, now);
            }
            // U+00C3 appears when the UTF-8 bytes of an umlaut are read as single-byte text; the
            // replacement character appears when bytes cannot be decoded.
            EXPECT_FALSE(e.Pilot.contains(u'\u00C3') || e.Pilot.contains(QChar::ReplacementCharacter))
                << "name not read as UTF-8";
            someUmlaut = someUmlaut || e.Pilot.contains(QRegularExpression(QStringLiteral("[äöüÄÖÜß]")));
            sites.insert(e.Aufstiegsort);
        }
    }
    EXPECT_TRUE(someUmlaut);
    EXPECT_EQ(sites, (QSet<QString>{QStringLiteral("Platz Nord"), QStringLiteral("Hangwiese")}));

    // Some pilots must still be flying but not all; exactly two directors are open, and every
    // director's notes contain a CRLF break.
    EXPECT_GE(countOpen(fPiloten), 6);
    EXPECT_LT(countOpen(fPiloten), fPiloten.Count());
    EXPECT_EQ(countOpen(fFlugleiter), 2);
    for (int i = 0; i < fFlugleiter.Count(); ++i) {
        EXPECT_TRUE(fFlugleiter[i].Notizen.contains(QStringLiteral("\r\n")))
            << "remarks over several lines: " << fFlugleiter[i].Notizen.toStdString();
    }
}

TEST_F(DemoDay, EachUpdateClosesOnlyFlightsThatAreStillOpenAndAddsTwoPilots)
{
    ASSERT_NO_FATAL_FAILURE(generate({QStringLiteral("--now"), QStringLiteral("15:30")}));
    for (const QString& file : flightLogFiles(dayFolder()))
        mergeIntoBoard(file, fBoard);

    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        // Update k runs at 15:3k and writes nachtrag-00k.xml, for example "nachtrag-001.xml" for k
        // = 1.
        const QString now = QStringLiteral("15:%1").arg(30 + k);
        ASSERT_NO_FATAL_FAILURE(
            generate({QStringLiteral("--now"), now, QStringLiteral("--update"), QString::number(k)}));
        const QString file =
            QDir(dayFolder()).filePath(QStringLiteral("nachtrag-%1.xml").arg(k, 3, 10, QChar(u'0')));
        ASSERT_TRUE(QFile::exists(file));

        const int openBefore = countOpen(fPiloten);
        const int countBefore = fPiloten.Count();
        const DemoMergeResult merged = mergeIntoBoard(file, fBoard);

        // Every end in the file must reach a flight the board still shows open;
        // an end for an unknown or already closed flight would be lost.
        EXPECT_GT(merged.closingEntries, 0);
        EXPECT_EQ(merged.endsHandedOver, merged.closingEntries);
        EXPECT_EQ(merged.added, 2);
        EXPECT_EQ(fPiloten.Count(), countBefore + 2);
        // For example, with 8 open, 3 ends handed over and 2 new pilots, 7 flights stay open.
        EXPECT_EQ(countOpen(fPiloten), openBefore - merged.endsHandedOver + 2);
        EXPECT_EQ(fFlugleiter.Count(), 6);
    }
}

TEST_F(DemoDay, UpdateOnAnEmptyDayWritesTheBaseDay)
{
    // After midnight the update loop finds no folder for the new day yet.
    ASSERT_NO_FATAL_FAILURE(generate(
        {QStringLiteral("--now"), QStringLiteral("00:05"), QStringLiteral("--update"), QStringLiteral("4")}));
    const QStringList files = flightLogFiles(dayFolder());
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files[0].endsWith(QStringLiteral("/flugbuch-platz1.xml")));
    EXPECT_TRUE(files[1].endsWith(QStringLiteral("/flugbuch-platz2.xml")));
}

TEST_F(DemoDay, SameSeedGivesTheSameFilesAnotherSeedDiffers)
{
    // Each run writes into its own temporary root. The contents of all its log files, in listed
    // order, are returned as one byte array.
    auto generateInto = [](const QString& root, const QString& seed) {
        const auto run = runDemoGenerator({QStringLiteral("--root"), root, QStringLiteral("--date"), kDayArg,
                                           QStringLiteral("--now"), QStringLiteral("15:30"),
                                           QStringLiteral("--seed"), seed});
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        QByteArray all;
        for (const QString& file : flightLogFiles(QDir(root).filePath(kDayArg))) {
            QFile f(file);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            all += f.readAll();
        }
        return all;
    };
    QTemporaryDir a, b, c;
    const QByteArray first = generateInto(a.path(), QStringLiteral("7"));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(generateInto(b.path(), QStringLiteral("7")), first);
    EXPECT_NE(generateInto(c.path(), QStringLiteral("8")), first);
}

TEST_F(DemoDay, RejectsBadArgumentsWithoutWritingAnything)
{
    // The cases are a date in the wrong format, an impossible date, hour 25 and update number 0.
    // Each must exit with code 2 and leave the root empty.
    const QStringList cases[] = {
        {QStringLiteral("--date"), QStringLiteral("2025-05-17")},
        {QStringLiteral("--date"), QStringLiteral("31.02.2025")},
        {QStringLiteral("--date"), kDayArg, QStringLiteral("--now"), QStringLiteral("25:00")},
        {QStringLiteral("--date"), kDayArg, QStringLiteral("--update"), QStringLiteral("0")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const auto run = runDemoGenerator(QStringList{QStringLiteral("--root"), fRoot.path()} + args);
        EXPECT_EQ(run.exitCode, 2) << run.output.toStdString();
        EXPECT_TRUE(QDir(fRoot.path()).isEmpty());
    }
}

} // namespace
