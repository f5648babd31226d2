#pragma once

#include <QString>

// Text equality and order of the flight log and of server file names: only the
// ASCII letters a to z are folded to A to Z; the first differing UTF-16 code
// unit decides, a prefix first.
char16_t FoldAscii(char16_t c);
int CompareTextAscii(const QString& a, const QString& b);
bool SameTextAscii(const QString& a, const QString& b);
