/*
 * Decoding first tries strict UTF-8. Only when that reports an error does it walk the bytes one by
 * one, copying each valid sequence and turning every stray byte b into the character U+DC00+b.
 * Encoding reverses this, using escapedByte to pick out those characters and turning everything
 * else back into UTF-8.
 */
#include "RemoteName.h"

#include <QStringDecoder>

namespace RemoteName {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence at bytes[i], or 0 when none starts there.
qsizetype validSequenceLength(const QByteArray& bytes, qsizetype i)
{
    const auto byte = [&](qsizetype k) {
        return static_cast<unsigned char>(bytes[k]);
    };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads 0xC0 and 0xC1 could only start overlong forms, and leads from 0xF5 up, as well as lone
    // continuation bytes, cannot start anything; all of these fall to the final branch and are
    // escaped.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong form
        if (lead == 0xED)
            high = 0x9F; // no UTF-16 surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is not valid, so its lead byte is escaped and the
    // rest are examined one at a time.
    if (i + length > bytes.size())
        return 0;
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (qsizetype k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

QString decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    text.clear();
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype length = validSequenceLength(bytes, i);
        if (length == 0) {
            // For example, the bytes 'a', 0xFF, 'b' decode to "a", U+DCFF, "b". A byte is escaped
            // here only when it is 0x80 or above, because lower bytes always form a one-byte
            // sequence.
            text += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i])));
            ++i;
        } else {
            text += QString::fromUtf8(bytes.constData() + i, length);
            i += length;
        }
    }
    return text;
}

int escapedByte(QChar c)
{
    const char16_t u = c.unicode();
    // Only U+DC80..U+DCFF count as escapes, matching the bytes that decode can escape.
    return u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF ? u - kEscapeBase : -1;
}

QByteArray encode(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    // The loop runs one past the end so that the final run of ordinary characters is flushed when
    // there is no escape after it.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        const int escaped = i < name.size() ? escapedByte(name[i]) : -1;
        if (i < name.size() && escaped < 0)
            continue;
        bytes += QStringView(name).mid(runStart, i - runStart).toUtf8();
        if (escaped >= 0)
            bytes += static_cast<char>(escaped);
        runStart = i + 1;
    }
    return bytes;
}

} // namespace RemoteName
