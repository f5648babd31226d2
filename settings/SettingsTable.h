#pragma once

#include <array>
#include <cstdint>

// Every setting of the board in one place: where it is kept, its key there,
// its default, and for numbers the range the settings dialog and
// tavoren-settings accept. The store reads whatever a file holds; only the
// panel height is clamped to its range when read.
namespace SettingsTable {

enum class TStorage
{
    Database, // the encrypted settings database, table tbEinstellungen
    Ini       // Tavoren.ini, section kIniSection
};

struct TTextSetting
{
    const char* key;
    TStorage storage;
    const char* defaultValue;
};

// Text of a fixed form; range says in German which texts it takes.
struct TFormatSetting
{
    const char* key;
    TStorage storage;
    const char* defaultValue;
    const char* range;
};

struct TNumberSetting
{
    const char* key;
    TStorage storage;
    std::int32_t defaultValue;
    std::int32_t low;
    std::int32_t high;
    // German, as messages show it after the number; empty when none fits.
    const char* unit;

    constexpr bool contains(std::int32_t value) const { return value >= low && value <= high; }
};

struct TMeasureSetting
{
    const char* key;
    TStorage storage;
    float defaultValue;
    float low;
    float high;
    const char* unit;
};

inline constexpr char kIniSection[] = "Einstellung";

inline constexpr TTextSetting kServer{"FTPServer", TStorage::Database, ""};
inline constexpr TTextSetting kBenutzer{"FTPBenutzer", TStorage::Database, ""};
inline constexpr TTextSetting kPasswort{"FTPPasswort", TStorage::Database, ""};
inline constexpr TTextSetting kVerzeichnis{"FTPVerzeichnis", TStorage::Database, "/"};
// Kept as text: the dialog takes whatever is typed, the transport falls back to its standard port.
inline constexpr TNumberSetting kPort{"FTPPort", TStorage::Database, 22, 1, 65535, ""};
// 0: SFTP, 1: FTPS.
inline constexpr TNumberSetting kUseFtps{"UseFTPS", TStorage::Database, 0, 0, 1, ""};
// The key the server must show (settings/ServerKeyText.h); empty: the next
// connection that succeeds stores the key it saw.
inline constexpr TTextSetting kServerSchluessel{"ServerSchluessel", TStorage::Database, ""};
// 0 or less: no fetch by the clock.
inline constexpr TNumberSetting kFtpIntervall{"FtpIntervall", TStorage::Ini, 2, 1, 120, "Minuten"};
// 0 or less: the pilots' list stands still.
inline constexpr TNumberSetting kScrollIntervall{"ScrollIntervall", TStorage::Ini, 100, 1, 1000,
                                                 "Millisekunden"};
inline constexpr TNumberSetting kPixelStep{"PixelStep", TStorage::Ini, 1, 1, 5, "Pixel"};
// Exactly 1 switches it on.
inline constexpr TNumberSetting kKiosk{"Kiosk", TStorage::Ini, 0, 0, 1, ""};
// The upper bound is the tallest a Qt widget can be (QWIDGETSIZE_MAX), exact
// in a float; a taller value could only overflow where the window rounds it.
inline constexpr TMeasureSetting kFlugleiterHeight{"pFlugleiterHeight", TStorage::Ini, 220.0f, 88.0f,
                                                   16777215.0f,         "Pixel"};

// The daily operating hours; a text neither form reads as always on.
inline constexpr TFormatSetting kBetriebszeit{"Betriebszeit", TStorage::Ini, "immer",
                                              "`hh:mm-hh:mm` oder `immer`"};
// Commands for the screen's power when the board goes to sleep and when it
// wakes; empty: none.
inline constexpr TTextSetting kBildschirmAus{"BildschirmAus", TStorage::Ini, ""};
inline constexpr TTextSetting kBildschirmAn{"BildschirmAn", TStorage::Ini, ""};

// Every key of both files, in the order the README lists them.
inline constexpr std::array<const char*, 15> kAllKeys = {kServer.key,
                                                         kBenutzer.key,
                                                         kPasswort.key,
                                                         kPort.key,
                                                         kVerzeichnis.key,
                                                         kUseFtps.key,
                                                         kServerSchluessel.key,
                                                         kFtpIntervall.key,
                                                         kScrollIntervall.key,
                                                         kPixelStep.key,
                                                         kKiosk.key,
                                                         kFlugleiterHeight.key,
                                                         kBetriebszeit.key,
                                                         kBildschirmAus.key,
                                                         kBildschirmAn.key};

} // namespace SettingsTable
