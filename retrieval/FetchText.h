#pragma once

#include <QDateTime>
#include <QStringList>

// "hh:mm" with the locale's time separator.
QString HourMinute(const QDateTime& when);
// "hh:mm:ss" with the locale's time separator; a negative time shows as 0.
QString CountdownText(qint64 milliseconds);
// The messages of a fetch on one line, for the status line and the journal.
QString OneLine(const QStringList& messages);
