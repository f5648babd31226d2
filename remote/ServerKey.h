#pragma once

#include "RemoteError.h"

#include <QByteArray>
#include <QString>

// The two spellings of a SHA-256 digest the board stores (see
// settings/ServerKeyText.h): an SSH host key's fingerprint, a TLS key pin.
QString sshFingerprint(const QByteArray& sha256Digest);
QString tlsKeyPin(const QByteArray& sha256Digest);

// The failure of a connection whose server showed another key than the one
// stored: it names both keys and how to accept the new one on purpose.
RemoteError serverKeyMismatchError(const QString& expected, const QString& seen);

// The libcurl pin ("sha256//…") of the public key in a PEM certificate:
// SHA-256 over the certificate's DER-encoded SubjectPublicKeyInfo. Empty when
// the text holds no certificate that parses.
QString publicKeyPinOfCertificate(const QByteArray& pem);
