/*
 * Reads a signed decimal 32-bit integer from trimmed text, and gives nullopt for empty, sign-only,
 * non-digit or out-of-range input.
 */
#include "WholeNumber.h"

#include "TextTrim.h"

#include <limits>

std::optional<std::int32_t> parseWholeNumber(const QString& text)
{
    const QString trimmed = TrimBlanksAndControls(text);
    qsizetype pos = 0;
    const bool negative = trimmed.startsWith(u'-');
    if (negative || trimmed.startsWith(u'+'))
        ++pos;
    // Only a sign, or nothing at all, has no digits.
    if (pos == trimmed.size())
        return std::nullopt;
    // One past the largest magnitude keeps the accumulator from overflowing.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; pos < trimmed.size(); ++pos) {
        const char16_t c = trimmed[pos].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        // Stopping at 2147483648 keeps the 64-bit accumulator far from overflow, even for very
        // long inputs.
        if (magnitude > limit)
            return std::nullopt;
    }
    // 2147483648 is allowed only when negative, giving -2147483648; "+2147483648" is refused.
    if (!negative && magnitude == limit)
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}
