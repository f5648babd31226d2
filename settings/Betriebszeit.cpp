#include "Betriebszeit.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>

namespace {

constexpr int kMinutesPerDay = 24 * 60;

// hh:mm with 24:00 as midnight; -1 when no time of day.
int minuteOfDay(const QString& hours, const QString& minutes)
{
    const int h = hours.toInt();
    const int m = minutes.toInt();
    if (h == 24 && m == 0)
        return 0;
    if (h > 23 || m > 59)
        return -1;
    return h * 60 + m;
}

QTime timeOf(int minuteOfDay)
{
    return QTime(minuteOfDay / 60, minuteOfDay % 60);
}

// The local moment at which the clock first shows that time of day on that
// date. A time skipped by a change to summer time has no moment of its own:
// the clock passes it when it jumps, at the end of the gap.
QDateTime firstMomentAt(QDate date, int minuteOfDay)
{
    const QDateTime exact(date, timeOf(minuteOfDay));
    if (exact.isValid())
        return exact;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime gapEnd = zone.nextTransition(date.startOfDay()).atUtc.toLocalTime();
    if (gapEnd.isValid() && gapEnd.date() == date)
        return gapEnd;
    for (int minute = minuteOfDay + 1; minute < kMinutesPerDay; ++minute) {
        const QDateTime later(date, timeOf(minute));
        if (later.isValid())
            return later;
    }
    return date.addDays(1).startOfDay();
}

} // namespace

TBetriebszeit TBetriebszeit::fromMinutes(int von, int bis)
{
    const auto valid = [](int minute) {
        return minute >= 0 && minute < kMinutesPerDay;
    };
    if (!valid(von) || !valid(bis))
        return TBetriebszeit();
    return TBetriebszeit(von, bis);
}

TBetriebszeit TBetriebszeit::between(QTime von, QTime bis)
{
    if (!von.isValid() || !bis.isValid())
        return TBetriebszeit();
    return fromMinutes(von.hour() * 60 + von.minute(), bis.hour() * 60 + bis.minute());
}

std::optional<TBetriebszeit> TBetriebszeit::parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QStringLiteral("immer"), Qt::CaseInsensitive) == 0)
        return TBetriebszeit();
    static const QRegularExpression window(
        QStringLiteral(R"(^([0-9]{1,2}):([0-9]{2}) *[-–] *([0-9]{1,2}):([0-9]{2})$)"));
    const QRegularExpressionMatch match = window.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    const int von = minuteOfDay(match.captured(1), match.captured(2));
    const int bis = minuteOfDay(match.captured(3), match.captured(4));
    if (von < 0 || bis < 0)
        return std::nullopt;
    return TBetriebszeit(von, bis);
}

QString TBetriebszeit::toString() const
{
    if (isAlways())
        return QStringLiteral("immer");
    const QString format = QStringLiteral("HH:mm");
    return von().toString(format) + u'-' + bis().toString(format);
}

QTime TBetriebszeit::von() const
{
    return timeOf(fVon);
}

QTime TBetriebszeit::bis() const
{
    return timeOf(fBis);
}

bool TBetriebszeit::contains(const QDateTime& moment) const
{
    if (isAlways())
        return true;
    // Seconds count: 07:59:30 is still before an 08:00 start.
    const int ms = moment.toLocalTime().time().msecsSinceStartOfDay();
    const int von = fVon * 60'000;
    const int bis = fBis * 60'000;
    if (fVon < fBis)
        return ms >= von && ms < bis;
    return ms >= von || ms < bis;
}

QDateTime TBetriebszeit::nextAt(int minuteOfDay, const QDateTime& after) const
{
    const QDateTime local = after.toLocalTime();
    // Two days ahead covers a day shortened or lengthened by a change of clock.
    for (int day = 0; day <= 2; ++day) {
        const QDateTime candidate = firstMomentAt(local.date().addDays(day), minuteOfDay);
        if (candidate > local)
            return candidate;
    }
    return QDateTime();
}

QDateTime TBetriebszeit::nextChange(const QDateTime& after) const
{
    if (isAlways())
        return QDateTime();
    return std::min(nextAt(fVon, after), nextAt(fBis, after));
}

QDateTime TBetriebszeit::nextStart(const QDateTime& after) const
{
    if (isAlways())
        return QDateTime();
    return nextAt(fVon, after);
}
