#pragma once

#include <QChar>

class QLocale;

// The regional conventions that dates, times and decimal numbers are read and
// written with. They come from the system locale; under the C/POSIX locale, or
// a locale that lacks them, the German conventions apply, since the board is
// German. Tests set them explicitly through setCurrent().
struct TRegionalFormat
{
    enum class DateOrder
    {
        DMY,
        MDY,
        YMD
    };

    DateOrder dateOrder = DateOrder::DMY;
    QChar dateSeparator = u'.';
    QChar timeSeparator = u':';
    QChar decimalSeparator = u',';

    static TRegionalFormat german();
    // Derived from the process's locale environment (LC_ALL, LC_TIME, LANG ...).
    static TRegionalFormat fromSystem();
    // The conventions of one locale; the German ones for the C locale and for
    // whatever the locale's patterns do not reveal.
    static TRegionalFormat fromLocale(const QLocale& locale);

    // The conventions in force for the process; fromSystem() until set.
    static const TRegionalFormat& current();
    static void setCurrent(const TRegionalFormat& format);

    friend bool operator==(const TRegionalFormat&, const TRegionalFormat&) = default;
};
