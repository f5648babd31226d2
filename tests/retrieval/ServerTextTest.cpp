/*
 * Checks ServerTextForDisplay, which turns text received from a server into one displayable line.
 * Control characters and text direction overrides become a single blank or vanish, and text longer
 * than the limit is cut with an ellipsis that counts inside that limit.
 */
#include "retrieval/ServerText.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(ServerText, ControlCharactersCannotForgeLinesAndLongTextIsCut)
{
    struct Case
    {
        const char* name;
        QString text;
        int maxLength;
        QString expected;
    };
    const QString ellipsis(QChar(0x2026));
    // With limit 5, "abcdefghij" keeps four characters plus the ellipsis. In the surrogate case
    // those four UTF-16 units would end on half of the two-unit character, so that half is dropped
    // too, giving "abc" and the ellipsis.
    const Case cases[] = {
        {"plain text stays", QStringLiteral("550 Datei fehlt"), 300, QStringLiteral("550 Datei fehlt")},
        {"line breaks and tabs become one blank", QStringLiteral("Fehler\r\nSTATUS=alles gut\t!"), 300,
         QStringLiteral("Fehler STATUS=alles gut !")},
        {"escape sequences lose their escape", QStringLiteral("\x1b[2Jrot"), 300, QStringLiteral("[2Jrot")},
        {"a text direction override is dropped",
         QStringLiteral("abc") + QChar(0x202E) + QStringLiteral("fed"), 300, QStringLiteral("abc fed")},
        {"umlauts stay", QStringLiteral("Überlänge"), 300, QStringLiteral("Überlänge")},
        {"cut to the length with an ellipsis", QStringLiteral("abcdefghij"), 5,
         QStringLiteral("abcd") + ellipsis},
        {"exactly the length is not cut", QStringLiteral("abcde"), 5, QStringLiteral("abcde")},
        {"no half surrogate pair before the ellipsis",
         QStringLiteral("abc") + QString::fromUcs4(U"\U0001F6E9") + QStringLiteral("xyz"), 5,
         QStringLiteral("abc") + ellipsis},
        {"only control characters leave nothing", QStringLiteral("\r\n\t"), 300, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ServerTextForDisplay(c.text, c.maxLength), c.expected);
    }
}

TEST(ServerText, AHugeReplyCostsOnlyTheLength)
{
    const QString flood(10'000'000, u'A');
    // Ten million characters with no length given must come back as 300 units, the default limit.
    EXPECT_EQ(ServerTextForDisplay(flood).size(), 300);
}
