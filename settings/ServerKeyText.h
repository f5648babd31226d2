#pragma once

#include <QString>

// The server key the board remembers, in one of two forms: an SSH host key's
// SHA-256 fingerprint as `ssh-keygen -lf` prints it ("SHA256:" and the digest
// in base64 without padding), or a TLS public key pin as libcurl takes it
// ("sha256//" and the digest in base64 with padding).
enum class TServerKeyForm
{
    Invalid,
    Sftp,
    Ftps
};

// Only a complete 32-byte digest in the exact spelling counts; blanks around
// it, a missing or extra padding character or another prefix do not.
TServerKeyForm serverKeyForm(const QString& key);
