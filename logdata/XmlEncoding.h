#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Brings the bytes of an XML file into UTF-8 before parsing. The byte-order
// mark decides; without one, the 16-bit layout of "<" or the encoding named in
// the XML declaration does. The declaration itself is left in the text: the
// parser is told the buffer is UTF-8 and does not read it.
struct TXmlUtf8Buffer
{
    QByteArray utf8;
    // Set when the declaration names an encoding that cannot be read.
    std::optional<QString> unsupportedEncoding;
};

TXmlUtf8Buffer XmlBytesToUtf8(const QByteArray& raw);

// The value of the encoding pseudo-attribute of a leading XML declaration
// written in an ASCII-compatible encoding; empty when there is none.
QString DeclaredXmlEncoding(const QByteArray& raw);
