#pragma once

#include "Betriebszeit.h"
#include "SettingsTable.h"

#include <QString>
#include <cstdint>

// All settings of the board: connection data (kept in the encrypted settings
// database) and timing (kept in the INI file). A plain value, copied whole.
struct TFtpDataRec
{
    // Empty by default (SettingsTable); left null so that no text is allocated.
    QString FtpUrl;
    QString FtpBenutzername;
    QString FtpPasswort;
    QString FtpVerzeichnis = QString::fromUtf8(SettingsTable::kVerzeichnis.defaultValue);
    QString FtpPort = QString::number(SettingsTable::kPort.defaultValue);
    std::int32_t FtpIntervall = SettingsTable::kFtpIntervall.defaultValue;
    bool UseFTPS = SettingsTable::kUseFtps.defaultValue == 1;
    std::int32_t ScrollIntervall = SettingsTable::kScrollIntervall.defaultValue;
    std::int32_t PixelStep = SettingsTable::kPixelStep.defaultValue;
    float pFlugleiterHeight = SettingsTable::kFlugleiterHeight.defaultValue;
    // Unattended operation: errors heal themselves instead of stopping the board.
    bool Kiosk = SettingsTable::kKiosk.defaultValue == 1;
    // The key the server must show before it gets the password.
    QString ServerSchluessel;
    // Outside these hours the board sleeps; always on by default.
    TBetriebszeit Betriebszeit;
    // Run without a shell when the board goes to sleep and when it wakes.
    QString BildschirmAus;
    QString BildschirmAn;

    void Init();
    // Server, user name and password each hold a character beyond codes 0 to 32.
    bool HatFtpDaten() const;
    // A key stored for one server says nothing about another: when server
    // name, port or mode differ from before, the stored key is dropped
    // (unless it was changed along with them).
    void ForgetServerSchluesselIfServerChanged(const TFtpDataRec& before);

    friend bool operator==(const TFtpDataRec&, const TFtpDataRec&) = default;
};
