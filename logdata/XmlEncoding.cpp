#include "XmlEncoding.h"

#include <QStringDecoder>
#include <array>

namespace {

bool startsWith(const QByteArray& raw, std::initializer_list<unsigned char> bytes)
{
    if (raw.size() < qsizetype(bytes.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char b : bytes) {
        if (static_cast<unsigned char>(raw[i++]) != b)
            return false;
    }
    return true;
}

QByteArray decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return text.toUtf8();
}

// Code points of 0x80 to 0x9F in windows-1252; the rest equals ISO-8859-1.
constexpr std::array<char16_t, 32> cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QByteArray windows1252ToUtf8(const QByteArray& raw)
{
    QString text = QString::fromLatin1(raw);
    for (QChar& c : text) {
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
            c = QChar(cp1252High[c.unicode() - 0x80]);
    }
    return text.toUtf8();
}

bool isOneOf(const QString& name, std::initializer_list<const char*> aliases)
{
    for (const char* alias : aliases) {
        if (name.compare(QLatin1String(alias), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QString DeclaredXmlEncoding(const QByteArray& raw)
{
    if (!raw.startsWith("<?xml"))
        return {};
    const qsizetype end = raw.indexOf("?>");
    if (end < 0)
        return {};
    const QByteArray declaration = raw.left(end);
    qsizetype pos = declaration.indexOf("encoding");
    if (pos < 0)
        return {};
    pos += 8;
    const auto skipBlanks = [&] {
        while (pos < declaration.size() && QChar::isSpace(uchar(declaration[pos])))
            ++pos;
    };
    skipBlanks();
    if (pos >= declaration.size() || declaration[pos] != '=')
        return {};
    ++pos;
    skipBlanks();
    if (pos >= declaration.size() || (declaration[pos] != '"' && declaration[pos] != '\''))
        return {};
    const char quote = declaration[pos++];
    const qsizetype close = declaration.indexOf(quote, pos);
    if (close < 0)
        return {};
    return QString::fromLatin1(declaration.mid(pos, close - pos));
}

TXmlUtf8Buffer XmlBytesToUtf8(const QByteArray& raw)
{
    const QByteArrayView bytes(raw);
    if (startsWith(raw, {0xEF, 0xBB, 0xBF}))
        return {raw.mid(3), {}};
    if (startsWith(raw, {0xFF, 0xFE, 0x00, 0x00}))
        return {decodeWith(QStringConverter::Utf32LE, bytes.sliced(4)), {}};
    if (startsWith(raw, {0x00, 0x00, 0xFE, 0xFF}))
        return {decodeWith(QStringConverter::Utf32BE, bytes.sliced(4)), {}};
    if (startsWith(raw, {0xFF, 0xFE}))
        return {decodeWith(QStringConverter::Utf16LE, bytes.sliced(2)), {}};
    if (startsWith(raw, {0xFE, 0xFF}))
        return {decodeWith(QStringConverter::Utf16BE, bytes.sliced(2)), {}};
    // UTF-16 without a mark still starts with "<" in its own layout.
    if (startsWith(raw, {'<', 0x00}))
        return {decodeWith(QStringConverter::Utf16LE, bytes), {}};
    if (startsWith(raw, {0x00, '<'}))
        return {decodeWith(QStringConverter::Utf16BE, bytes), {}};

    const QString declared = DeclaredXmlEncoding(raw);
    if (declared.isEmpty() || isOneOf(declared, {"UTF-8", "UTF8", "US-ASCII", "ASCII"}))
        return {raw, {}};
    if (isOneOf(declared, {"ISO-8859-1", "ISO8859-1", "ISO_8859-1", "ISO_8859-1:1987", "LATIN1", "LATIN-1",
                           "L1", "ISO-IR-100", "CP819", "IBM819"}))
        return {QString::fromLatin1(raw).toUtf8(), {}};
    if (isOneOf(declared, {"WINDOWS-1252", "CP1252"}))
        return {windows1252ToUtf8(raw), {}};
    return {{}, declared};
}
