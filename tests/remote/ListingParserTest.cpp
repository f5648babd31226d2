/*
 * Table-driven tests check how MLSD and LIST reply lines become RemoteEntry values, how remote
 * paths are joined and normalised, how port text falls back to a transport's standard port, how
 * TListOfFtpDirData copies entries, and which server names may become local files. Each line case
 * gives the expected kind, name and UTC time, and a null kind means the parser must return
 * nothing. expectEntry compares one parser result against such a case. The LIST tests pass a fixed
 * current time, so dates without a year resolve the same way on every run.
 */
#include "remote/ListingParser.h"

#include "remote/FtpLib.h"
#include "remote/RemoteEntry.h"
#include "remote/RemotePath.h"
#include "remote/RemotePort.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Kind = RemoteEntry::Kind;

// One parser input with its expected outcome; name and utc are checked only when kind is set, so
// cases for skipped lines leave them empty.
struct LineCase
{
    const char* label;
    QByteArray line;
    std::optional<Kind> kind; // nullopt: the line must be skipped
    QString name;
    const char* utc; // ISO UTC, or nullptr when the entry carries no time
};

// Lets expected times be written as readable ISO text with a Z suffix; for example,
// "2026-01-02T10:00:00Z" is the fixed now that ListLines passes to the parser.
qint64 utcSecs(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toSecsSinceEpoch();
}

// SCOPED_TRACE tags every failure with the case label, because all cases of a test run through one
// loop.
void expectEntry(const LineCase& c, const std::optional<RemoteEntry>& entry)
{
    SCOPED_TRACE(c.label);
    if (!c.kind) {
        // The streamed message dereferences entry, but gtest evaluates it only when the
        // expectation fails, which is exactly when a value is present.
        EXPECT_FALSE(entry.has_value()) << "parsed as " << entry->name.toStdString();
        return;
    }
    // ASSERT rather than EXPECT, so the dereferences below never touch an empty optional; a
    // failure returns only from expectEntry, and the caller's loop goes on with the next case.
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->kind, *c.kind);
    EXPECT_EQ(entry->name, c.name);
    if (c.utc) {
        // Same guard for the time, so a missing time is reported instead of dereferenced.
        ASSERT_TRUE(entry->modifiedUtcSecs.has_value());
        EXPECT_EQ(*entry->modifiedUtcSecs, utcSecs(c.utc));
    } else {
        EXPECT_FALSE(entry->modifiedUtcSecs.has_value());
    }
}

// Covers facts in any letter case, fractional seconds dropped (20250101000000.125 still gives the
// whole second), names kept with blanks and semicolons, and non-UTF-8 bytes kept as escape
// characters. Lines are rejected when they lack a type or a name, when a fact has no value, when a
// cdir is given as a path, or when the name holds a slash, a backslash or a control character.
TEST(ListingParser, MlsdLines)
{
    // 3000 bytes show that no length limit cuts the name; the line has no modify fact, so the
    // entry must carry no time.
    const QByteArray longName(3000, 'n');
    const LineCase cases[] = {
        {"file", "type=file;modify=20261212122647;size=3; a.txt\r", Kind::File, QStringLiteral("a.txt"),
         "2026-12-12T12:26:47Z"},
        {"facts in any case, name with blanks", "Size=1;Modify=20250101000000.125;Type=DIR; Tag 1 ",
         Kind::Directory, QStringLiteral("Tag 1 "), "2025-01-01T00:00:00Z"},
        {"name with semicolon", "type=file;modify=20240229235959; a;b.xml", Kind::File,
         QStringLiteral("a;b.xml"), "2024-02-29T23:59:59Z"},
        {"utf-8 name", "type=file;modify=20240101000000; Fl\xc3\xbcge \xc3\x84.xml", Kind::File,
         QStringLiteral("Flüge Ä.xml"), "2024-01-01T00:00:00Z"},
        // Kept byte for byte, so that the file can be requested under its own name.
        {"latin-1 name", "type=file;modify=20240101000000; M\xfcller.xml", Kind::File,
         QStringLiteral("M") + QChar(0xDCFC) + QStringLiteral("ller.xml"), "2024-01-01T00:00:00Z"},
        {"very long name", "type=file; " + longName, Kind::File, QString::fromLatin1(longName), nullptr},
        {"current dir", "type=cdir;modify=20240101000000; .", Kind::Directory, QStringLiteral("."),
         "2024-01-01T00:00:00Z"},
        {"parent dir", "type=pdir; ..", Kind::Directory, QStringLiteral(".."), nullptr},
        {"cdir given as a path", "type=cdir; /home/tester", std::nullopt, {}, nullptr},
        {"symbolic link", "type=OS.unix=slink:/x;modify=20240101000000; link", Kind::Other,
         QStringLiteral("link"), "2024-01-01T00:00:00Z"},
        {"unreadable time", "type=file;modify=yesterday; x", Kind::File, QStringLiteral("x"), nullptr},
        {"impossible date", "type=file;modify=20241332250000; x", Kind::File, QStringLiteral("x"), nullptr},
        {"empty line", "", std::nullopt, {}, nullptr},
        {"no facts", " a.txt", std::nullopt, {}, nullptr},
        {"no name", "type=file;size=3;", std::nullopt, {}, nullptr},
        {"empty name", "type=file;size=3; ", std::nullopt, {}, nullptr},
        {"fact without value", "type=file;size; a.txt", std::nullopt, {}, nullptr},
        {"no type", "modify=20240101000000; a.txt", std::nullopt, {}, nullptr},
        {"plain text", "500 Unknown command", std::nullopt, {}, nullptr},
        {"slash in name", "type=file; ../../etc/passwd", std::nullopt, {}, nullptr},
        {"backslash in name", "type=file; ..\\boot.ini", std::nullopt, {}, nullptr},
        {"control character in name", "type=file; a\rDELE b", std::nullopt, {}, nullptr},
    };
    for (const LineCase& c : cases)
        expectEntry(c, ListingParser::parseMlsdLine(c.line));
}

// The size fact is optional. A negative or non-numeric size leaves size empty but still yields the
// entry, unlike a fact with no value at all, which drops the whole line in MlsdLines.
TEST(ListingParser, MlsdSizeFact)
{
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"type=file;size=3; a.txt", 3},
        {"type=file;Size=73400320; gross.xml", 73400320},
        {"type=file;size=-1; a.txt", std::nullopt},
        {"type=file;size=drei; a.txt", std::nullopt},
        {"type=file; a.txt", std::nullopt},
    };
    for (const auto& [line, size] : cases) {
        SCOPED_TRACE(line);
        const auto entry = ListingParser::parseMlsdLine(line);
        // Every line here is well formed, so each must parse; only the size may be absent.
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->size, size);
    }
}

// Unix dates without a year take the current year unless that would lie after now. Dec 31 23:00
// against now 2026-01-02T10:00 therefore becomes 2025. Unix dates with a year get midnight UTC.
// DOS dates read as MM-DD-YY in the 2000s, so 12-11-25 gives 2025-12-11, and 12:00AM becomes hour
// 0. Symbolic links keep the " -> target" part in their name and count as Other.
TEST(ListingParser, ListLines)
{
    const qint64 now = utcSecs("2026-01-02T10:00:00Z");
    const LineCase cases[] = {
        {"unix file this year", "-rw-r--r--   1 owner group  1234 Jan  2 09:15 Flug log.xml", Kind::File,
         QStringLiteral("Flug log.xml"), "2026-01-02T09:15:00Z"},
        {"unix time after now is last year", "-rw-r--r-- 1 o g 5 Dec 31 23:00 alt.xml", Kind::File,
         QStringLiteral("alt.xml"), "2025-12-31T23:00:00Z"},
        {"unix dir with year", "drwxr-xr-x 2 o g 4096 Jan  5  2024 12.05.2024", Kind::Directory,
         QStringLiteral("12.05.2024"), "2024-01-05T00:00:00Z"},
        {"unix without group", "-rw-r--r-- 1 ftp 77 Mar 3 2023 a", Kind::File, QStringLiteral("a"),
         "2023-03-03T00:00:00Z"},
        {"unix symbolic link", "lrwxrwxrwx 1 o g 5 Jan 1 10:00 link -> a.txt", Kind::Other,
         QStringLiteral("link -> a.txt"), "2026-01-01T10:00:00Z"},
        {"dos dir", "12-11-25  01:05PM       <DIR>          Archiv", Kind::Directory,
         QStringLiteral("Archiv"), "2025-12-11T13:05:00Z"},
        {"dos file at midnight", "01-02-26  12:00AM   345 a b.xml", Kind::File, QStringLiteral("a b.xml"),
         "2026-01-02T00:00:00Z"},
        {"total line", "total 12", std::nullopt, {}, nullptr},
        {"empty line", "\r", std::nullopt, {}, nullptr},
        {"size not a number", "-rw-r--r-- 1 o g x Jan 1 10:00 a", std::nullopt, {}, nullptr},
        {"unknown month", "-rw-r--r-- 1 o g 3 Foo 1 10:00 a", std::nullopt, {}, nullptr},
        {"impossible day", "-rw-r--r-- 1 o g 3 Feb 31 2024 a", std::nullopt, {}, nullptr},
        {"dos hour 13 PM", "01-02-26  13:00PM   345 a", std::nullopt, {}, nullptr},
        {"slash in name", "-rw-r--r-- 1 o g 3 Jan 1 10:00 a/b", std::nullopt, {}, nullptr},
        {"truncated", "-rw-r--r-- 1 o g 3 Jan", std::nullopt, {}, nullptr},
    };
    // The same now serves all cases, so which year a date without one resolves to depends only on
    // the case's month, day and time.
    for (const LineCase& c : cases)
        expectEntry(c, ListingParser::parseListLine(c.line, now));
}

// Whole bodies split on CRLF as well as on plain LF, and a last line without a terminator still
// counts. Skipped lines leave the rest in the server's order, unsorted: b.xml stays before a.
TEST(ListingParser, WholeListingKeepsServerOrderAndSkipsBadLines)
{
    const QByteArray body = "type=file; b.xml\r\n"
                            "garbage\r\n"
                            "type=dir; a\r\n"
                            "\r\n"
                            "type=file; a/b\r\n"
                            "type=file; a.xml";
    const auto entries = ListingParser::parseMlsd(body);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, u"b.xml");
    EXPECT_EQ(entries[1].name, u"a");
    EXPECT_EQ(entries[2].name, u"a.xml");

    // A now of 0 is harmless here, because the only valid line carries its own year.
    const auto listed = ListingParser::parseList("total 3\n-rw-r--r-- 1 o g 3 Jan 1 2020 x\nnonsense\n", 0);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, u"x");
}

// resolve joins name to dir and drops trailing slashes. It applies . and .., and .. stops at the
// root. An absolute name replaces dir, and an empty dir counts as the root.
TEST(RemotePath, ResolveAndParts)
{
    struct Case
    {
        QString dir, name, resolved;
    };
    const Case cases[] = {
        {u"/"_qs, u""_qs, u"/"_qs},          {u"/a"_qs, u"b"_qs, u"/a/b"_qs},
        {u"/a/"_qs, u"b/"_qs, u"/a/b"_qs},   {u"/a/b"_qs, u".."_qs, u"/a"_qs},
        {u"/a"_qs, u"../../.."_qs, u"/"_qs}, {u"/a"_qs, u"/x/./y"_qs, u"/x/y"_qs},
        {u""_qs, u"Tag 1"_qs, u"/Tag 1"_qs},
    };
    for (const Case& c : cases) {
        // Each trace line shows the pair as "dir + name", which tells apart cases with the same
        // result.
        SCOPED_TRACE((c.dir + QStringLiteral(" + ") + c.name).toStdString());
        EXPECT_EQ(RemotePath::resolve(c.dir, c.name), c.resolved);
    }
    // withTrailingSeparator turns empty text into "/" and appends "/" only when the text does not
    // already end in a separator, a backslash counting as one.
    EXPECT_EQ(RemotePath::withTrailingSeparator(u""_qs), u"/");
    EXPECT_EQ(RemotePath::withTrailingSeparator(u"a\\"_qs), u"a\\");
    EXPECT_EQ(RemotePath::withTrailingSeparator(u"/a"_qs), u"/a/");
}

// Only the whole trimmed text as an integer, with an optional plus sign, is taken. Anything else,
// including a value too big to fit, gives 22 for SFTP and 21 for FTPS. Integers outside the port
// range pass through unchanged, and isTcpPort accepts only 1 to 65535.
TEST(RemotePort, TextThatIsNoIntegerGivesTheTransportsStandardPort)
{
    const struct
    {
        QString text;
        int sftp;
        int ftps;
    } cases[] = {
        {u""_qs, 22, 21},
        {u"   "_qs, 22, 21},
        {u"abc"_qs, 22, 21},
        {u"22a"_qs, 22, 21},
        {u"2 2"_qs, 22, 21},
        {u"2.5"_qs, 22, 21},
        {u"99999999999"_qs, 22, 21},
        {u"2222"_qs, 2222, 2222},
        {u" 990\t"_qs, 990, 990},
        {u"+2121"_qs, 2121, 2121},
        {u"21"_qs, 21, 21},
        {u"22"_qs, 22, 22},
        // Integers, but no port: the connection refuses them.
        {u"70000"_qs, 70000, 70000},
        {u"-1"_qs, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The second argument picks the transport: false for the sftp column, true for the ftps
        // one.
        EXPECT_EQ(portFromText(c.text, false), c.sftp);
        EXPECT_EQ(portFromText(c.text, true), c.ftps);
    }
    for (const auto& [port, valid] :
         {std::pair{0, false}, {1, true}, {65535, true}, {65536, false}, {-1, false}})
        EXPECT_EQ(isTcpPort(port), valid) << port;
}

// MakeCopyFrom appends copies behind the existing entries and leaves the source intact. Copying a
// list into itself doubles it from 3 to 6, so each original is copied exactly once, and the last
// copy is zwei.
TEST(ListOfFtpDirData, MakeCopyFromAppendsCopiesAfterExistingEntries)
{
    TListOfFtpDirData target;
    target.Add(std::make_unique<TFtpDirData>(TFtpDirData{u"/"_qs, u"alt"_qs, 15}));
    TListOfFtpDirData source;
    source.Add(std::make_unique<TFtpDirData>(TFtpDirData{u"/p"_qs, u"eins"_qs, 225}));
    source.Add(std::make_unique<TFtpDirData>(TFtpDirData{u"/p"_qs, u"zwei"_qs, 30}));

    target.MakeCopyFrom(source);
    ASSERT_EQ(target.Count(), 3);
    EXPECT_EQ(target[0].Dirname, u"alt");
    EXPECT_EQ(target[1].Dirname, u"eins");
    EXPECT_EQ(target[1].Path, u"/p");
    EXPECT_EQ(target[1].ModifiedUtcSecs, 225);
    EXPECT_EQ(target[2].Dirname, u"zwei");
    // Copies, not shared entries.
    EXPECT_NE(&target[1], &source[0]);
    EXPECT_EQ(source.Count(), 2);

    target.MakeCopyFrom(target);
    EXPECT_EQ(target.Count(), 6);
    EXPECT_EQ(target[5].Dirname, u"zwei");
}

} // namespace

// A name counts as usable only when it is non-empty, is not . or .., and holds no slash, backslash
// or control character, DEL included. Dots elsewhere, as in ..xml or a.xml.bak, are allowed.
TEST(ServerFileName, OnlyPlainNamesBecomeLocalFiles)
{
    const std::vector<std::pair<QString, bool>> cases = {
        {QStringLiteral("flugbuch.xml"), true},
        {QStringLiteral("a.xml.bak"), true},
        {QStringLiteral("..xml"), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("../boese.xml"), false},
        {QStringLiteral("..\\boese.xml"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("sub/a.xml"), false},
        {QStringLiteral("a.xml\r\nDELE b.xml"), false},
        {QStringLiteral("a\x7f.xml"), false},
    };
    for (const auto& [name, plain] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(isUsableFileName(name), plain);
    }
}
