/*
 * Checks three text helpers against tables of cases: trimming of blanks and control characters, an
 * ordering that folds only ASCII letters, and the one reading of whole numbers that the settings
 * share. Each row of a table is run through its helper and compared with the expected result, and
 * a failure names the input that caused it.
 */
#include "QtPrinters.h"
#include "text/TextAscii.h"
#include "text/TextTrim.h"
#include "text/WholeNumber.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(TextTrim, OnlyBlanksAndControlsAreTrimmedFromBothEnds)
{
    EXPECT_EQ(TrimBlanksAndControls(QStringLiteral("\t host \x01\r\n")), u"host");
    EXPECT_EQ(TrimBlanksAndControls(QStringLiteral(" a b ")), u"a b");
    // A no-break space is neither a blank nor a control character here, so it stays at both ends.
    EXPECT_EQ(TrimBlanksAndControls(QStringLiteral("\u00a0x\u00a0")), u"\u00a0x\u00a0");
    EXPECT_EQ(TrimBlanksAndControls(QStringLiteral(" \t ")), u"");
}

TEST(TextOrder, OnlyAsciiLettersAreFolded)
{
    struct Case
    {
        QString a, b;
        int expected;
    };
    const Case cases[] = {
        {u"abc"_s, u"ABC"_s, 0},   {u"Müller"_s, u"MÜLLER"_s, 1},
        {u"ab"_s, u"abc"_s, -1},   {u"b"_s, u"A"_s, 1},
        {u"_"_s, u"a"_s, 1}, // 'a' folds to 'A', below '_'
        {QString(), QString(), 0}, {u"é"_s, u"É"_s, 1},
        {u"zz"_s, u"ZZ"_s, 0},     {u"\U0001F600"_s, u"\uFFFF"_s, -1}, // code units, not code points
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.toStdString() + " vs " + c.b.toStdString());
        // Results must be exactly -1, 0 or 1, and swapping the arguments must flip the sign, so
        // the helper may not return raw differences of characters.
        EXPECT_EQ(CompareTextAscii(c.a, c.b), c.expected);
        EXPECT_EQ(CompareTextAscii(c.b, c.a), -c.expected);
        EXPECT_EQ(SameTextAscii(c.a, c.b), c.expected == 0);
    }
}

// Store, tool, dialog and transport read numbers alike: what one accepts, the
// others accept too.
TEST(WholeNumber, OneReadingForEveryNumberSetting)
{
    struct Case
    {
        QString text;
        std::optional<std::int32_t> expected;
    };
    // Signs and leading zeros are read, and surrounding blanks are trimmed first. The range is
    // exactly that of int32, and the minimum is written as -2147483647 - 1 because 2147483648
    // alone does not fit in an int.
    const Case cases[] = {
        {u"22"_s, 22},
        {u" 22"_s, 22},
        {u"22 "_s, 22},
        {u"\t22\r\n"_s, 22},
        {u"+22"_s, 22},
        {u"-7"_s, -7},
        {u"007"_s, 7},
        {u"2147483647"_s, 2147483647},
        {u"-2147483648"_s, -2147483647 - 1},
        {u""_s, std::nullopt},
        {u"   "_s, std::nullopt},
        {u"+"_s, std::nullopt},
        {u"-"_s, std::nullopt},
        {u"+-1"_s, std::nullopt},
        {u"0x16"_s, std::nullopt},
        {u"2 2"_s, std::nullopt},
        {u"22a"_s, std::nullopt},
        {u"2.5"_s, std::nullopt},
        {u"2,5"_s, std::nullopt},
        {u"99999999999"_s, std::nullopt},
        {u"2147483648"_s, std::nullopt},
        {u"-2147483649"_s, std::nullopt},
        {u"\u00a022"_s, std::nullopt},     // no blank in the trimmed sense
        {u"\u0662\u0662"_s, std::nullopt}, // Arabic-Indic digits
        {u"\uff12\uff12"_s, std::nullopt}, // full-width digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseWholeNumber(c.text), c.expected) << c.text.toStdString();
}

} // namespace
