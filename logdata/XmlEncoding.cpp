#include "XmlEncoding.h"

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <iconv.h>

using namespace Qt::Literals::StringLiterals;

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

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

struct TDecoded
{
    QByteArray utf8;
    bool valid = true;
};

// Qt's UTF-16 and UTF-32 decoders pass a lone surrogate on without an error;
// UTF-8 would then write it as "?".
bool hasLoneSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

TDecoded decodeWithQt(QStringDecoder& decoder, QByteArrayView bytes)
{
    const QString text = decoder.decode(bytes);
    return {text.toUtf8(), !decoder.hasError() && !hasLoneSurrogate(text)};
}

// Only UTF-16 and UTF-32, whose code units have a fixed size: Qt drops a
// unit cut off at the end without an error, so the size is checked here.
TDecoded decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes, int unitSize)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    TDecoded decoded = decodeWithQt(decoder, bytes);
    decoded.valid = decoded.valid && bytes.size() % unitSize == 0;
    return decoded;
}

class TIconv
{
public:
    explicit TIconv(const QByteArray& from) : fHandle(iconv_open("UTF-8", from.constData())) {}
    ~TIconv()
    {
        if (isOpen())
            iconv_close(fHandle);
    }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;

    bool isOpen() const { return fHandle != reinterpret_cast<iconv_t>(-1); }

    TDecoded decode(QByteArray input)
    {
        QByteArray output(input.size() * 4 + 16, Qt::Uninitialized);
        char* in = input.data();
        std::size_t inLeft = std::size_t(input.size());
        char* out = output.data();
        std::size_t outLeft = std::size_t(output.size());
        // A null input at the end flushes a stateful encoding's shift state.
        bool flushed = false;
        while (!flushed) {
            const bool flushing = inLeft == 0;
            const std::size_t result = flushing ? iconv(fHandle, nullptr, nullptr, &out, &outLeft)
                                                : iconv(fHandle, &in, &inLeft, &out, &outLeft);
            if (result != std::size_t(-1)) {
                flushed = flushing;
                continue;
            }
            if (errno != E2BIG)
                return {{}, false}; // EILSEQ, or EINVAL for a sequence cut off at the end
            const qsizetype used = out - output.data();
            output.resize(output.size() * 2);
            out = output.data() + used;
            outLeft = std::size_t(output.size() - used);
        }
        output.truncate(out - output.data());
        return {output, true};
    }

private:
    iconv_t fHandle;
};

// EncName of XML: a letter, then letters, digits, ".", "_" and "-". Anything
// else (a "/" that iconv reads as an option, say) is no encoding name.
bool isEncodingName(const QString& name)
{
    if (name.isEmpty() || !isAsciiLetter(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-';
    });
}

bool isOneOf(const QString& name, std::initializer_list<const char*> aliases)
{
    for (const char* alias : aliases) {
        if (name.compare(QLatin1String(alias), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

TXmlUtf8Buffer invalidBytes(const QString& encoding)
{
    return {{},
            QStringLiteral("Die Datei enthält Bytefolgen, die in der Zeichenkodierung \"%1\" ungültig sind")
                .arg(encoding)};
}

TXmlUtf8Buffer fromDecoded(const TDecoded& decoded, const QString& encoding)
{
    return decoded.valid ? TXmlUtf8Buffer{decoded.utf8, {}} : invalidBytes(encoding);
}

TXmlUtf8Buffer decodeDeclared(const QByteArray& raw, const QString& declared)
{
    const QString unsupported =
        QStringLiteral("Die Zeichenkodierung \"%1\" wird nicht unterstützt").arg(declared);
    // Qt's "Locale" is whatever the host uses, no encoding a file can name.
    if (!isEncodingName(declared) || isOneOf(declared, {"Locale"}))
        return {{}, unsupported};
    const QByteArray name = declared.toLatin1();
    TDecoded decoded;
    if (QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless); decoder.isValid()) {
        decoded = decodeWithQt(decoder, raw);
    } else {
        TIconv converter(name);
        if (!converter.isOpen())
            return {{}, unsupported};
        decoded = converter.decode(raw);
    }
    if (!decoded.valid)
        return invalidBytes(declared);
    // The declaration was read as ASCII; an encoding that does not keep ASCII
    // where it stands (UTF-16 without a mark, EBCDIC) cannot be the file's.
    if (!decoded.utf8.startsWith("<?xml"))
        return {{},
                QStringLiteral("Die Zeichenkodierung \"%1\" passt nicht zum Inhalt der Datei").arg(declared)};
    return {decoded.utf8, {}};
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
        return fromDecoded(decodeWith(QStringConverter::Utf32LE, bytes.sliced(4), 4), u"UTF-32LE"_s);
    if (startsWith(raw, {0x00, 0x00, 0xFE, 0xFF}))
        return fromDecoded(decodeWith(QStringConverter::Utf32BE, bytes.sliced(4), 4), u"UTF-32BE"_s);
    if (startsWith(raw, {0xFF, 0xFE}))
        return fromDecoded(decodeWith(QStringConverter::Utf16LE, bytes.sliced(2), 2), u"UTF-16LE"_s);
    if (startsWith(raw, {0xFE, 0xFF}))
        return fromDecoded(decodeWith(QStringConverter::Utf16BE, bytes.sliced(2), 2), u"UTF-16BE"_s);
    // UTF-16 without a mark still starts with "<" in its own layout.
    if (startsWith(raw, {'<', 0x00}))
        return fromDecoded(decodeWith(QStringConverter::Utf16LE, bytes, 2), u"UTF-16LE"_s);
    if (startsWith(raw, {0x00, '<'}))
        return fromDecoded(decodeWith(QStringConverter::Utf16BE, bytes, 2), u"UTF-16BE"_s);

    const QString declared = DeclaredXmlEncoding(raw);
    if (declared.isEmpty() || isOneOf(declared, {"UTF-8", "UTF8", "US-ASCII", "ASCII"}))
        return {raw, {}};
    return decodeDeclared(raw, declared);
}
