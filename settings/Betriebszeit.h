#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The board's daily operating hours: from von to bis, every day, in local
// time. A window whose end lies before its start runs over midnight
// (18:00-02:00). Equal start and end leave no rest at all: always on, which
// is also the default.
class TBetriebszeit
{
public:
    TBetriebszeit() = default;
    // Minutes since midnight, each 0 to 1439; anything else gives always on.
    static TBetriebszeit fromMinutes(int von, int bis);
    static TBetriebszeit between(QTime von, QTime bis);

    // "08:00-21:00" (one- or two-digit hours, "-" or "–" between, blanks
    // around it allowed, 24:00 for midnight) or "immer" in any case; nullopt
    // for anything else.
    static std::optional<TBetriebszeit> parse(const QString& text);
    // "immer" or "hh:mm-hh:mm"; parse reads it back.
    QString toString() const;

    bool isAlways() const { return fVon == fBis; }
    // 00:00 both when always on.
    QTime von() const;
    QTime bis() const;

    // Whether the board is awake at this local moment.
    bool contains(const QDateTime& moment) const;
    // The first moment after `after` at which contains() changes; invalid
    // when always on.
    QDateTime nextChange(const QDateTime& after) const;
    // The first start of the window after `after` (when a sleeping board
    // wakes); invalid when always on.
    QDateTime nextStart(const QDateTime& after) const;

    friend bool operator==(const TBetriebszeit&, const TBetriebszeit&) = default;

private:
    // Every always-on window is the default one, so that they compare equal.
    TBetriebszeit(int von, int bis) : fVon(von == bis ? 0 : von), fBis(von == bis ? 0 : bis) {}
    QDateTime nextAt(int minuteOfDay, const QDateTime& after) const;

    int fVon = 0; // minutes since midnight
    int fBis = 0;
};
