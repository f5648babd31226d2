#pragma once

#include "FtpDataRec.h"
#include "SettingsTable.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>

// Each setting of the table tied to the member of TFtpDataRec that holds it,
// with how tavoren-settings shows it. The store, the tool and the comparison
// of connection data walk this list instead of naming fields; what a kind of
// value reads and writes as lives once, in SettingCodec.h.
namespace SettingFields {

// How `tavoren-settings show` names a value.
struct TShown
{
    const char* label;
    // Shown instead of an empty text; null: the empty text itself.
    const char* whenEmpty = nullptr;
    // Shown only as set or empty, never as it is.
    bool secret = false;
    // False where the label already names the unit.
    bool unitShown = true;
};

// Which settings name the peer: a key the server showed belongs to its name,
// port and mode; the stored password belongs to those and the user name.
enum class TPeerPart
{
    None,
    Server, // name, port, mode
    Login   // the user name
};

struct TTextField
{
    const SettingsTable::TTextSetting* setting;
    QString TFtpDataRec::*member;
    TShown shown;
    TPeerPart peer = TPeerPart::None;
};

// A whole number kept as the text typed: the dialog takes any text, the
// transport falls back to its standard port for one that is no number.
struct TPortField
{
    const SettingsTable::TNumberSetting* setting;
    QString TFtpDataRec::*member;
    TShown shown;
    TPeerPart peer = TPeerPart::Server;
};

struct TNumberField
{
    const SettingsTable::TNumberSetting* setting;
    std::int32_t TFtpDataRec::*member;
    TShown shown;
};

// Stored as 0 or 1; exactly 1 switches it on. The words name both states, in
// show as written here, on the command line in any case.
struct TSwitchField
{
    const SettingsTable::TNumberSetting* setting;
    bool TFtpDataRec::*member;
    TShown shown;
    const char* offWord;
    const char* onWord;
    TPeerPart peer = TPeerPart::None;
};

// A number with a fraction, clamped to its range when read.
struct TMeasureField
{
    const SettingsTable::TMeasureSetting* setting;
    float TFtpDataRec::*member;
    TShown shown;
};

struct TWindowField
{
    const SettingsTable::TFormatSetting* setting;
    TBetriebszeit TFtpDataRec::*member;
    TShown shown;
};

inline constexpr TTextField kServerField{
    &SettingsTable::kServer, &TFtpDataRec::FtpUrl, {"Server"}, TPeerPart::Server};
inline constexpr TTextField kBenutzerField{
    &SettingsTable::kBenutzer, &TFtpDataRec::FtpBenutzername, {"Benutzer"}, TPeerPart::Login};
inline constexpr TTextField kPasswortField{
    &SettingsTable::kPasswort, &TFtpDataRec::FtpPasswort, {"Passwort", nullptr, true}};
inline constexpr TPortField kPortField{&SettingsTable::kPort, &TFtpDataRec::FtpPort, {"Port"}};
inline constexpr TTextField kVerzeichnisField{
    &SettingsTable::kVerzeichnis, &TFtpDataRec::FtpVerzeichnis, {"Verzeichnis"}};
inline constexpr TSwitchField kModusField{
    &SettingsTable::kUseFtps, &TFtpDataRec::UseFTPS, {"Modus"}, "SFTP", "FTPS", TPeerPart::Server};
inline constexpr TTextField kServerSchluesselField{
    &SettingsTable::kServerSchluessel,
    &TFtpDataRec::ServerSchluessel,
    {"Serverschlüssel", "(keiner; die nächste Verbindung speichert den Schlüssel des Servers)"}};
inline constexpr TNumberField kFtpIntervallField{
    &SettingsTable::kFtpIntervall, &TFtpDataRec::FtpIntervall, {"Abrufintervall"}};
inline constexpr TNumberField kScrollIntervallField{
    &SettingsTable::kScrollIntervall, &TFtpDataRec::ScrollIntervall, {"Scrollintervall"}};
inline constexpr TNumberField kPixelStepField{
    &SettingsTable::kPixelStep, &TFtpDataRec::PixelStep, {"Pixelschritt", nullptr, false, false}};
inline constexpr TSwitchField kKioskField{
    &SettingsTable::kKiosk, &TFtpDataRec::Kiosk, {"Kiosk-Betrieb"}, "nein", "ja"};
inline constexpr TMeasureField kFlugleiterHeightField{&SettingsTable::kFlugleiterHeight,
                                                      &TFtpDataRec::pFlugleiterHeight,
                                                      {"Höhe Flugleiterbereich", nullptr, false, false}};
inline constexpr TWindowField kBetriebszeitField{
    &SettingsTable::kBetriebszeit, &TFtpDataRec::Betriebszeit, {"Betriebszeit"}};
inline constexpr TTextField kBildschirmAusField{
    &SettingsTable::kBildschirmAus, &TFtpDataRec::BildschirmAus, {"Bildschirm aus", "(kein Befehl)"}};
inline constexpr TTextField kBildschirmAnField{
    &SettingsTable::kBildschirmAn, &TFtpDataRec::BildschirmAn, {"Bildschirm an", "(kein Befehl)"}};

// Every setting, in the order of kAllKeys.
inline constexpr std::tuple kFields{kServerField,
                                    kBenutzerField,
                                    kPasswortField,
                                    kPortField,
                                    kVerzeichnisField,
                                    kModusField,
                                    kServerSchluesselField,
                                    kFtpIntervallField,
                                    kScrollIntervallField,
                                    kPixelStepField,
                                    kKioskField,
                                    kFlugleiterHeightField,
                                    kBetriebszeitField,
                                    kBildschirmAusField,
                                    kBildschirmAnField};

// Calls action(field) for every field, in table order.
template <typename Action> void forEachField(Action&& action)
{
    std::apply([&](const auto&... field) { (action(field), ...); }, kFields);
}

// Only the fields kept in one storage, chosen while compiling: code for one
// storage need not handle the kinds of value the other holds.
template <SettingsTable::TStorage storage, typename Action> void forEachFieldIn(Action&& action)
{
    [&]<std::size_t... index>(std::index_sequence<index...>)
    {
        (
            [&] {
                constexpr const auto& field = std::get<index>(kFields);
                if constexpr (field.setting->storage == storage)
                    action(field);
            }(),
            ...);
    }
    (std::make_index_sequence<std::tuple_size_v<decltype(kFields)>>{});
}

} // namespace SettingFields
