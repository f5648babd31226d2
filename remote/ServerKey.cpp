/*
 * Builds the text forms of server keys and the key-mismatch error. It also extracts a TLS public
 * key pin from a PEM certificate: the first certificate block is decoded from base64, and a
 * minimal DER walk reaches subjectPublicKeyInfo. That element, tag and length included, is hashed
 * with SHA-256 and formatted like a pin. Any malformed step gives an empty pin rather than an
 * error.
 */
#include "ServerKey.h"

#include <QCryptographicHash>
#include <optional>

namespace {

// One DER element: where it starts, where its content starts, where it ends.
struct DerElement
{
    unsigned char tag = 0;
    qsizetype start = 0;
    qsizetype content = 0;
    qsizetype end = 0;
};

// The element at offset, wholly inside [offset, limit); nullopt otherwise.
std::optional<DerElement> readElement(const QByteArray& der, qsizetype offset, qsizetype limit)
{
    // A tag byte and a length byte must both fit before the limit.
    if (offset + 2 > limit)
        return std::nullopt;
    DerElement element;
    element.start = offset;
    element.tag = static_cast<unsigned char>(der[offset]);
    if ((element.tag & 0x1f) == 0x1f) // multi-byte tags do not occur in a certificate's outline
        return std::nullopt;
    const auto first = static_cast<unsigned char>(der[offset + 1]);
    qsizetype position = offset + 2;
    qsizetype length = 0;
    if (first < 0x80) {
        length = first;
    } else {
        const int lengthBytes = first & 0x7f;
        // Long-form lengths are limited to 4 bytes; for example, 0x82 0x01 0x00 gives length 256.
        // Zero length bytes would mean the indefinite form, which DER does not allow.
        if (lengthBytes == 0 || lengthBytes > 4 || position + lengthBytes > limit)
            return std::nullopt;
        for (int i = 0; i < lengthBytes; ++i)
            length = (length << 8) | static_cast<unsigned char>(der[position++]);
    }
    // The check is written as a subtraction so that a huge length cannot overflow and still pass;
    // content must end within the limit.
    if (length > limit - position)
        return std::nullopt;
    element.content = position;
    element.end = position + length;
    return element;
}

constexpr unsigned char kSequence = 0x30;
constexpr unsigned char kVersionTag = 0xa0; // [0] EXPLICIT

// Certificate ::= SEQUENCE { tbsCertificate, ... }; tbsCertificate ::=
// SEQUENCE { [0] version OPTIONAL, serialNumber, signature, issuer,
// validity, subject, subjectPublicKeyInfo, ... } (RFC 5280).
std::optional<QByteArray> subjectPublicKeyInfo(const QByteArray& der)
{
    const auto certificate = readElement(der, 0, der.size());
    if (!certificate || certificate->tag != kSequence)
        return std::nullopt;
    const auto tbs = readElement(der, certificate->content, certificate->end);
    if (!tbs || tbs->tag != kSequence)
        return std::nullopt;
    auto field = readElement(der, tbs->content, tbs->end);
    // The version field is optional, so the walk skips it only when its explicit [0] tag is
    // present.
    if (field && field->tag == kVersionTag)
        field = readElement(der, field->end, tbs->end);
    // serialNumber, signature, issuer, validity, subject
    for (int skipped = 0; skipped < 5 && field; ++skipped)
        field = readElement(der, field->end, tbs->end);
    if (!field || field->tag != kSequence)
        return std::nullopt;
    // Returns the whole element from its tag onward, not just the content, because the pin is the
    // hash of these exact bytes.
    return der.mid(field->start, field->end - field->start);
}

} // namespace

QString sshFingerprint(const QByteArray& sha256Digest)
{
    // Base64 without '=' padding, in the form used for SSH fingerprints.
    return QStringLiteral("SHA256:") +
           QString::fromLatin1(sha256Digest.toBase64(QByteArray::OmitTrailingEquals));
}

QString tlsKeyPin(const QByteArray& sha256Digest)
{
    // Keeps the padding, unlike sshFingerprint, which gives the form stored in
    // RemoteLogin::serverKey for FTPS.
    return QStringLiteral("sha256//") + QString::fromLatin1(sha256Digest.toBase64());
}

RemoteError serverKeyMismatchError(const QString& expected, const QString& seen)
{
    return RemoteError::serverKeyMismatch(
        QStringLiteral("Der Server zeigt einen anderen Schlüssel als den gespeicherten; das Passwort wurde "
                       "nicht gesendet.\n"
                       "Gespeichert: %1\n"
                       "Vom Server gezeigt: %2\n"
                       "Ist der Server wirklich neu eingerichtet worden, den gespeicherten Schlüssel "
                       "vergessen mit: tavoren-settings --dir ORDNER set --serverschluessel vergessen")
            .arg(expected, seen.isEmpty() ? QStringLiteral("(unbekannt)") : seen));
}

QString publicKeyPinOfCertificate(const QByteArray& pem)
{
    static const QByteArray begin = "-----BEGIN CERTIFICATE-----";
    static const QByteArray end = "-----END CERTIFICATE-----";
    // Only the first certificate in the text is used; any later chain certificates are ignored.
    const qsizetype from = pem.indexOf(begin);
    const qsizetype to = from < 0 ? -1 : pem.indexOf(end, from);
    if (to < 0)
        return QString();
    const QByteArray body = pem.mid(from + begin.size(), to - from - begin.size());
    // simplified turns line breaks into single spaces, which are then removed, so a wrapped PEM
    // body decodes, while any other stray character aborts the decoding.
    const auto der = QByteArray::fromBase64Encoding(body.simplified().replace(' ', QByteArray()),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!der)
        return QString();
    const std::optional<QByteArray> key = subjectPublicKeyInfo(der.decoded);
    if (!key)
        return QString();
    return tlsKeyPin(QCryptographicHash::hash(*key, QCryptographicHash::Sha256));
}
