#pragma once

#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

// Numbers in the INI file. Integers are read by parseWholeNumber
// (text/WholeNumber.h); numbers with a fraction use the decimal separator of
// the regional conventions ("150,5" under German ones). Anything else, or a
// value out of range, reads as no number.
std::optional<double> parseIniNumber(const QString& text, QChar decimalSeparator);

QString formatIniInteger(std::int32_t value);
// The shortest text that reads back as the same float; whole numbers without a
// fraction ("220").
QString formatIniNumber(float value, QChar decimalSeparator);
