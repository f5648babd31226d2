/*
 * Compares text ignoring case for the ASCII letters only. FoldAscii raises a to z by 32 to A to Z,
 * CompareTextAscii compares the folded code units, and SameTextAscii builds on it.
 */
#include "TextAscii.h"

#include <algorithm>

char16_t FoldAscii(char16_t c)
{
    // Folding goes upward, so '_' (0x5F) sorts after 'a' (folded to 0x41).
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

int CompareTextAscii(const QString& a, const QString& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t l = FoldAscii(a[i].unicode());
        const char16_t r = FoldAscii(b[i].unicode());
        if (l != r)
            return l < r ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // With equal folded prefixes, the shorter string comes first: "ab" before "abc".
    return a.size() < b.size() ? -1 : 1;
}

bool SameTextAscii(const QString& a, const QString& b)
{
    return a.size() == b.size() && CompareTextAscii(a, b) == 0;
}
