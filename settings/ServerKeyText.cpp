/*
 * Classifies a stored server key by its prefix and by checking that the rest is the exact base64
 * spelling of a 32-byte digest, unpadded for the SFTP form and padded for the FTPS form.
 */
#include "ServerKeyText.h"

namespace {

constexpr qsizetype kDigestBytes = 32;
const QString kSftpPrefix = QStringLiteral("SHA256:");
const QString kFtpsPrefix = QStringLiteral("sha256//");

bool isDigestText(const QString& text, QByteArray::Base64Options padding)
{
    // Refused before toLatin1, which would otherwise map such characters to other bytes.
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return false;
    }
    const QByteArray ascii = text.toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    // Re-encoding catches what the decoder forgives: missing padding, stray bits.
    return decoded && decoded.decoded.size() == kDigestBytes && decoded.decoded.toBase64(padding) == ascii;
}

} // namespace

TServerKeyForm serverKeyForm(const QString& key)
{
    if (key.startsWith(kSftpPrefix) &&
        isDigestText(key.mid(kSftpPrefix.size()), QByteArray::OmitTrailingEquals))
        return TServerKeyForm::Sftp;
    if (key.startsWith(kFtpsPrefix) && isDigestText(key.mid(kFtpsPrefix.size()), QByteArray::Base64Encoding))
        return TServerKeyForm::Ftps;
    return TServerKeyForm::Invalid;
}
