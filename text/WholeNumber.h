#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// The one reading of a whole number in text, for every setting and the port:
// blanks and control characters around it do not count (TrimBlanksAndControls),
// then an optional sign and the decimal digits 0 to 9, nothing else; a value
// beyond 32 bits is no number.
std::optional<std::int32_t> parseWholeNumber(const QString& text);
