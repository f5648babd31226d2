#pragma once

#include <QByteArray>
#include <QString>

// Remote names travel as bytes. A name that is not valid UTF-8 must still be
// requested under exactly the bytes the server listed, so each byte that is no
// part of a valid UTF-8 sequence is kept as the lone surrogate U+DC80..U+DCFF
// (never produced by decoding valid text) and turned back into that byte.
namespace RemoteName {

QString decode(const QByteArray& bytes);
QByteArray encode(const QString& name);
// The byte a character stands for, or -1 for an ordinary character.
int escapedByte(QChar c);

} // namespace RemoteName
