#include "FtpDataRec.h"

#include "SettingCodec.h"

#include <algorithm>

void TFtpDataRec::Init()
{
    *this = TFtpDataRec{};
}

bool TFtpDataRec::HatFtpDaten() const
{
    // Trimming codes 0 to 32 from both ends leaves something exactly when one
    // code unit lies above 32.
    const auto filled = [](const QString& s) {
        return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() > 32; });
    };
    return filled(FtpUrl) && filled(FtpBenutzername) && filled(FtpPasswort);
}

void TFtpDataRec::ForgetServerSchluesselIfServerChanged(const TFtpDataRec& before)
{
    const bool sameServer = SettingFields::samePeer(*this, before, SettingFields::TPeerScope::Server);
    if (!sameServer && ServerSchluessel == before.ServerSchluessel)
        ServerSchluessel.clear();
}
