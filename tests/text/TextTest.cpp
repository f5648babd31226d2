#include "QtPrinters.h"
#include "text/TextAscii.h"
#include "text/TextTrim.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(TextTrim, OnlyBlanksAndControlsAreTrimmedFromBothEnds)
{
    EXPECT_EQ(TrimBlanksAndControls(QStringLiteral("\t host \x01\r\n")), u"host");
    EXPECT_EQ(TrimBlanksAndControls(QStringLiteral(" a b ")), u"a b");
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
        EXPECT_EQ(CompareTextAscii(c.a, c.b), c.expected);
        EXPECT_EQ(CompareTextAscii(c.b, c.a), -c.expected);
        EXPECT_EQ(SameTextAscii(c.a, c.b), c.expected == 0);
    }
}

} // namespace
