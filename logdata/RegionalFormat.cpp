/*
 * Works out the date, time and decimal conventions from a locale's short patterns, starting from
 * the German defaults and overriding only what a pattern reveals. The conventions in force live in
 * one process-wide slot that current fills from the system locale on first use and setCurrent
 * replaces.
 */
#include "RegionalFormat.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace {

bool isFormatLetter(QChar c)
{
    return c.isLetter() || c == u'\'';
}

// The first character of a format pattern that is neither a field letter nor a
// quote nor a blank: the separator the locale puts between its fields.
std::optional<QChar> firstSeparator(const QString& pattern)
{
    // Example: "dd.MM.yy" gives '.', "HH:mm" gives ':'; "d MMMM y" has none, so the default stays.
    for (QChar c : pattern) {
        if (!isFormatLetter(c) && !c.isSpace())
            return c;
    }
    return std::nullopt;
}

std::optional<TRegionalFormat::DateOrder> dateOrderOf(const QString& pattern)
{
    // Only the first d, M and y count: "M/d/yy" gives MDY, "yyyy-MM-dd" YMD; any other order, or a
    // missing field, gives none.
    const qsizetype day = pattern.indexOf(u'd');
    const qsizetype month = pattern.indexOf(u'M');
    const qsizetype year = pattern.indexOf(u'y');
    if (day < 0 || month < 0 || year < 0)
        return std::nullopt;
    if (year < month && month < day)
        return TRegionalFormat::DateOrder::YMD;
    if (month < day && day < year)
        return TRegionalFormat::DateOrder::MDY;
    if (day < month && month < year)
        return TRegionalFormat::DateOrder::DMY;
    return std::nullopt;
}

std::optional<TRegionalFormat>& currentSlot()
{
    static std::optional<TRegionalFormat> slot;
    return slot;
}

} // namespace

TRegionalFormat TRegionalFormat::german()
{
    return TRegionalFormat{};
}

TRegionalFormat TRegionalFormat::fromLocale(const QLocale& locale)
{
    TRegionalFormat result = german();
    // The C locale's patterns are placeholders, not conventions anyone uses.
    if (locale.language() == QLocale::C)
        return result;

    const QString datePattern = locale.dateFormat(QLocale::ShortFormat);
    if (const auto order = dateOrderOf(datePattern))
        result.dateOrder = *order;
    if (const auto separator = firstSeparator(datePattern))
        result.dateSeparator = *separator;
    if (const auto separator = firstSeparator(locale.timeFormat(QLocale::ShortFormat)))
        result.timeSeparator = *separator;
    const QString decimal = locale.decimalPoint();
    // A decimal point of more than one character keeps the default ','.
    if (decimal.size() == 1)
        result.decimalSeparator = decimal.front();
    return result;
}

TRegionalFormat TRegionalFormat::fromSystem()
{
    return fromLocale(QLocale::system());
}

const TRegionalFormat& TRegionalFormat::current()
{
    auto& slot = currentSlot();
    if (!slot)
        slot = fromSystem();
    return *slot;
}

void TRegionalFormat::setCurrent(const TRegionalFormat& format)
{
    // The slot is assigned in place, so a reference earlier returned by current sees the new
    // values.
    currentSlot() = format;
}
