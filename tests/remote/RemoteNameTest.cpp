/*
 * Tests RemoteName's round trip between the bytes of a server name and a QString. Valid UTF-8
 * decodes to text. Every byte outside a valid sequence (overlong forms, encoded surrogates, values
 * above U+10FFFF, cut endings) becomes one character, 0xDC00 plus the byte, so encode restores the
 * exact bytes.
 */
#include "remote/RemoteName.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

// Builds the expected decoded text; for example, "M", {0xFC}, "ller.xml" gives M, then U+DCFC,
// then ller.xml.
QString escapedBytes(const QString& before, std::initializer_list<unsigned char> bytes, const QString& after)
{
    QString text = before;
    for (const unsigned char b : bytes)
        text += QChar(static_cast<char16_t>(0xDC00 + b));
    return text + after;
}

} // namespace

// Names go to the server as the exact bytes it listed, whatever their encoding.
TEST(RemoteName, DecodesValidUtf8AsTextAndKeepsEveryOtherByte)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"ascii", "flug.xml", QStringLiteral("flug.xml")},
        {"utf-8", "Fl\xc3\xbcge \xe2\x82\xac.xml", QStringLiteral("Flüge €.xml")},
        {"four-byte utf-8", "\xf0\x9f\x9b\xa9.xml", QStringLiteral("🛩.xml")},
        {"latin-1 byte", "M\xfcller.xml",
         escapedBytes(QStringLiteral("M"), {0xFC}, QStringLiteral("ller.xml"))},
        {"cut sequence at the end", "a\xc3", escapedBytes(QStringLiteral("a"), {0xC3}, {})},
        {"overlong slash", "\xc0\xaf", escapedBytes({}, {0xC0, 0xAF}, {})},
        {"encoded surrogate", "\xed\xa0\x80", escapedBytes({}, {0xED, 0xA0, 0x80}, {})},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", escapedBytes({}, {0xF4, 0x90, 0x80, 0x80}, {})},
        {"valid after invalid", "\xff\xc3\xa4", escapedBytes({}, {0xFF}, QStringLiteral("ä"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString decoded = RemoteName::decode(c.bytes);
        EXPECT_EQ(decoded, c.text);
        // Encoding the decoded text must give back the original bytes in every case, invalid ones
        // included.
        EXPECT_EQ(RemoteName::encode(decoded), c.bytes);
    }
}

// escapedByte returns the byte an escape character stands for and -1 for any other character, such
// as an ordinary letter.
TEST(RemoteName, OnlyTheEscapeRangeStandsForBytes)
{
    EXPECT_EQ(RemoteName::escapedByte(QChar(0xDCE4)), 0xE4);
    EXPECT_EQ(RemoteName::escapedByte(QChar(u'ä')), -1);
    // Below 0x80 a byte is always valid UTF-8, so it is never escaped.
    EXPECT_EQ(RemoteName::escapedByte(QChar(0xDC41)), -1);
    // Plain ASCII text, slash included, encodes unchanged.
    EXPECT_EQ(RemoteName::encode(QStringLiteral("a/b")), QByteArray("a/b"));
}
