/*
 * Reads and writes the INI file's numbers with std::from_chars and std::to_chars, which ignore the
 * C locale. The decimal separator is swapped in and out by hand. Reading trims, drops one leading
 * plus and accepts only a complete, finite match.
 */
#include "IniNumberFormat.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// from_chars takes no leading plus sign, which hand-edited files may hold.
std::string withoutPlusSign(const QString& text)
{
    std::string ascii = text.trimmed().toStdString();
    // Only a plus before something other than a minus goes: "+5" becomes "5", while "+-5" and a
    // lone "+" stay and are then refused.
    if (ascii.size() > 1 && ascii.front() == '+' && ascii[1] != '-')
        ascii.erase(0, 1);
    return ascii;
}

template <typename Number> std::optional<Number> parseWhole(const std::string& ascii, auto... format)
{
    Number value{};
    const char* end = ascii.data() + ascii.size();
    const auto [stop, error] = std::from_chars(ascii.data(), end, value, format...);
    // stop != end refuses trailing text: "12px" parses as 12 but fails here.
    if (ascii.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> parseIniNumber(const QString& text, QChar decimalSeparator)
{
    QString normalized = text;
    if (decimalSeparator != u'.') {
        // Under a decimal comma a full stop groups thousands: "1.500" is no
        // plain number, so refuse it rather than guess.
        if (normalized.contains(u'.'))
            return std::nullopt;
        normalized.replace(decimalSeparator, u'.');
    }
    const std::optional<double> value =
        parseWhole<double>(withoutPlusSign(normalized), std::chars_format::general);
    // from_chars accepts "inf" and "nan", which are refused here.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

QString formatIniInteger(std::int32_t value)
{
    return QString::number(value);
}

QString formatIniNumber(float value, QChar decimalSeparator)
{
    char buffer[64];
    // Fixed notation without a precision gives the shortest digits that read back exactly, e.g.
    // 220.0f as "220" and 150.5f as "150.5", then "150,5" under a comma.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    text.replace(u'.', decimalSeparator);
    return text;
}
