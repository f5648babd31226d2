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
    // Why the bytes cannot be read as text (German, for the import error);
    // utf8 is empty then.
    std::optional<QString> fault;
};

// A declared encoding is decoded by Qt when it knows the name, else by iconv;
// only a name neither knows is refused. Bytes that break their encoding's
// rules are refused too rather than replaced. Plain UTF-8 is passed through
// unchecked: the well-formedness check validates it with a position.
TXmlUtf8Buffer XmlBytesToUtf8(const QByteArray& raw);

// The value of the encoding pseudo-attribute of a leading XML declaration
// written in an ASCII-compatible encoding; empty when there is none.
QString DeclaredXmlEncoding(const QByteArray& raw);
