/*
 * Turns the raw body of an FTP directory listing into RemoteEntry values. The body is split on
 * newlines, and each line goes either through the MLSD fact parser or, for LIST, through a
 * Unix-style pattern and then a DOS-style pattern. A line yields a complete entry or is dropped,
 * never a partial one. Names pass through RemoteName so that bytes which are not UTF-8 survive,
 * times become UTC seconds through one helper that rejects impossible calendar values, and every
 * entry must finally pass isUsableEntryName. Only MLSD lines fill in a size.
 */
#include "ListingParser.h"

#include "RemoteName.h"

#include <QDateTime>
#include <QList>
#include <QRegularExpression>

namespace ListingParser {
namespace {

QString decodeName(const QByteArray& bytes)
{
    // Bytes that are not UTF-8 (an older server's code page) are kept as they
    // are, so that the name can be requested again.
    return RemoteName::decode(bytes);
}

std::optional<qint64> parseSize(QByteArrayView digits)
{
    // toLongLong fails on any non-digit or empty text, and negative values are refused, so
    // "size=-1" leaves the size unset rather than dropping the line.
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok && value >= 0 ? std::optional<qint64>(value) : std::nullopt;
}

QByteArray withoutLineEnd(QByteArray line)
{
    // Loops so that both "\r\n" and stray repeated line ends are removed; parseLines splits on
    // '\n' only, which leaves the '\r' of CRLF replies on each line.
    while (line.endsWith('\r') || line.endsWith('\n'))
        line.chop(1);
    return line;
}

std::optional<qint64> utcSecs(const QDate& date, const QTime& time)
{
    // An impossible date or time, such as day 31 of month 2 or hour 25, makes the QDateTime
    // invalid, and that is reported as nullopt.
    const QDateTime value(date, time, Qt::UTC);
    if (!value.isValid())
        return std::nullopt;
    return value.toSecsSinceEpoch();
}

// "YYYYMMDDHHMMSS[.sss]"
std::optional<qint64> parseMlsdTime(const QByteArray& value)
{
    // The fractional seconds group is matched only so that such values are accepted; it is never
    // read, so the result is truncated to whole seconds.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})(\\d\\d)(\\d\\d)(\\d\\d)(\\d\\d)(\\d\\d)(\\.\\d+)?$"));
    const auto match = pattern.match(QString::fromLatin1(value));
    if (!match.hasMatch())
        return std::nullopt;
    auto number = [&match](int group) {
        return match.capturedView(group).toInt();
    };
    return utcSecs(QDate(number(1), number(2), number(3)), QTime(number(4), number(5), number(6)));
}

std::optional<RemoteEntry> usable(RemoteEntry entry)
{
    if (!isUsableEntryName(entry.name))
        return std::nullopt;
    return entry;
}

int monthNumber(QStringView name)
{
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    for (int i = 0; i < 12; ++i) {
        if (name.compare(QLatin1String(months[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    // 0 makes parseUnixLine drop the line, so an unknown month text never produces a guessed date.
    return 0;
}

RemoteEntry::Kind kindOfUnixType(QChar type)
{
    if (type == u'd')
        return RemoteEntry::Kind::Directory;
    if (type == u'-')
        return RemoteEntry::Kind::File;
    // Symlinks, devices, pipes, sockets and the 'D' type all fall here, so they are listed but are
    // neither files nor directories.
    return RemoteEntry::Kind::Other;
}

std::optional<RemoteEntry> parseUnixLine(const QString& line, qint64 nowUtcSecs)
{
    // type+permissions, links, owner [group], size, month, day, time or year, name
    static const QRegularExpression pattern(
        QStringLiteral("^([-dlbcpsD])\\S{9}\\S*\\s+\\d+\\s+.+?\\s+\\d+\\s+([A-Za-z]{3})\\s+(\\d{1,2})\\s+(?:("
                       "\\d{1,2}):(\\d\\d)|(\\d{4}))\\s(.+)$"));
    // Groups: 1 type character, 2 month, 3 day, 4 and 5 hour and minute or 6 year, 7 name. The
    // lazy ".+?" absorbs the owner and an optional group. The name is everything after the single
    // whitespace, so inner spaces are kept.
    const auto match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const int month = monthNumber(match.capturedView(2));
    if (month == 0)
        return std::nullopt;
    const int day = match.capturedView(3).toInt();

    RemoteEntry entry;
    entry.kind = kindOfUnixType(match.capturedView(1).front());
    entry.name = match.captured(7);
    // A year column means an older entry without a time of day, taken as midnight UTC.
    if (match.capturedLength(6) > 0) {
        entry.modifiedUtcSecs = utcSecs(QDate(match.capturedView(6).toInt(), month, day), QTime(0, 0));
    } else {
        const QTime time(match.capturedView(4).toInt(), match.capturedView(5).toInt());
        // For example, a listing read in January that shows "Dec 12 12:26" first gives December of
        // this year. That is more than a day ahead of now, so the entry moves to last year.
        // February 29 in a non-leap year is invalid, so it also retries last year and may be
        // dropped.
        const int thisYear = QDateTime::fromSecsSinceEpoch(nowUtcSecs, Qt::UTC).date().year();
        entry.modifiedUtcSecs = utcSecs(QDate(thisYear, month, day), time);
        // A listing shows the year instead of the time for old entries, so a
        // date ahead of now belongs to last year.
        if (!entry.modifiedUtcSecs || *entry.modifiedUtcSecs > nowUtcSecs + 24 * 3600)
            entry.modifiedUtcSecs = utcSecs(QDate(thisYear - 1, month, day), time);
    }
    // Reached only when even last year's date is impossible.
    if (!entry.modifiedUtcSecs)
        return std::nullopt;
    return usable(entry);
}

std::optional<RemoteEntry> parseDosLine(const QString& line)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d\\d)-(\\d\\d)-(\\d\\d|\\d{4})\\s+(\\d{1,2}):(\\d\\d)([AaPp][Mm])?\\s+(<DIR>|\\d+)\\s+(.+)$"));
    const auto match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    int year = match.capturedView(3).toInt();
    // Two-digit years pivot at 70: "26" gives 2026 and "85" gives 1985.
    if (match.capturedLength(3) == 2)
        year += year < 70 ? 2000 : 1900;
    int hour = match.capturedView(4).toInt();
    if (match.capturedLength(6) > 0) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        const bool pm = match.capturedView(6).startsWith(u'p', Qt::CaseInsensitive);
        // Maps 12-hour times to 24-hour times: 12AM gives 0, 12PM gives 12 and 1PM gives 13.
        // Without a suffix the hour is used as it stands, and an hour of 24 or more then fails in
        // utcSecs.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    RemoteEntry entry;
    entry.kind = match.capturedView(7) == u"<DIR>" ? RemoteEntry::Kind::Directory : RemoteEntry::Kind::File;
    entry.name = match.captured(8);
    // The DOS layout puts the month first (group 1) and the day second (group 2).
    entry.modifiedUtcSecs = utcSecs(QDate(year, match.capturedView(1).toInt(), match.capturedView(2).toInt()),
                                    QTime(hour, match.capturedView(5).toInt()));
    if (!entry.modifiedUtcSecs)
        return std::nullopt;
    return usable(entry);
}

template <typename ParseLine> std::vector<RemoteEntry> parseLines(const QByteArray& body, ParseLine parseLine)
{
    std::vector<RemoteEntry> entries;
    // A trailing newline leaves an empty last piece, which every line parser rejects, so it adds
    // nothing.
    for (const QByteArray& line : body.split('\n')) {
        if (auto entry = parseLine(line))
            entries.push_back(std::move(*entry));
    }
    return entries;
}

} // namespace

std::optional<RemoteEntry> parseMlsdLine(const QByteArray& rawLine)
{
    const QByteArray line = withoutLineEnd(rawLine);
    // The facts end at the first space and the name is the whole rest, spaces included. A line
    // with no space, or with no facts before its space, is refused.
    const qsizetype space = line.indexOf(' ');
    if (space <= 0)
        return std::nullopt;

    RemoteEntry entry;
    entry.name = decodeName(line.mid(space + 1));
    QByteArray type;
    for (const QByteArray& fact : line.left(space).split(';')) {
        // Skips the empty piece that a trailing ';' after the last fact leaves.
        if (fact.isEmpty())
            continue;
        const qsizetype equals = fact.indexOf('=');
        // One fact without a key or '=' refuses the whole line instead of guessing its meaning.
        if (equals <= 0)
            return std::nullopt;
        // Keys are compared in lower case, and facts other than type, modify and size are ignored.
        const QByteArray key = fact.left(equals).toLower();
        const QByteArray value = fact.mid(equals + 1);
        if (key == "type")
            type = value.toLower();
        else if (key == "modify")
            entry.modifiedUtcSecs = parseMlsdTime(value);
        else if (key == "size")
            entry.size = parseSize(value);
    }
    // Types other than those checked below leave the kind as Other, but the entry is still kept.
    if (type.isEmpty())
        return std::nullopt;
    if (type == "file")
        entry.kind = RemoteEntry::Kind::File;
    else if (type == "dir")
        entry.kind = RemoteEntry::Kind::Directory;
    else if ((type == "cdir" && entry.name == u".") || (type == "pdir" && entry.name == u".."))
        entry.kind = RemoteEntry::Kind::Directory;
    // Other cdir/pdir entries name the listed directory or its parent by path.
    else if (type == "cdir" || type == "pdir")
        return std::nullopt;
    return usable(entry);
}

std::optional<RemoteEntry> parseListLine(const QByteArray& rawLine, qint64 nowUtcSecs)
{
    // The whole line is decoded before the patterns run, so escaped bytes in a name reach
    // entry.name unchanged and can be encoded back later.
    const QString line = decodeName(withoutLineEnd(rawLine));
    if (auto entry = parseUnixLine(line, nowUtcSecs))
        return entry;
    return parseDosLine(line);
}

std::vector<RemoteEntry> parseMlsd(const QByteArray& body)
{
    return parseLines(body, [](const QByteArray& line) { return parseMlsdLine(line); });
}

std::vector<RemoteEntry> parseList(const QByteArray& body, qint64 nowUtcSecs)
{
    return parseLines(body, [nowUtcSecs](const QByteArray& line) { return parseListLine(line, nowUtcSecs); });
}

} // namespace ListingParser
