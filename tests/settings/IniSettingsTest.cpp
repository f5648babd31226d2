/*
 * Checks how the settings store reads and writes the INI part of the settings. This covers the
 * panel height in the regional number format with its bounds, the integer keys with their
 * fallbacks, the kiosk switch, and the operating window and screen commands. It also covers what
 * saving does to foreign sections and to paths it cannot write. Most cases write an INI text with
 * writeIni, load it through a fresh TViewerDBManager in loadFrom and compare one record field;
 * save cases read the file back with iniText. The fixture sets German conventions before and after
 * every test, so a switch to englishFormat lasts only for that test.
 */
#include "SettingsTestSupport.h"
#include "logdata/RegionalFormat.h"
#include "settings/EinstellungenDB.h"
#include "settings/IniNumberFormat.h"

#include <QDir>
#include <QFile>
#include <optional>

namespace {

using TIniTest = TSettingsFolderTest;

// A new store and a default record on each call, so a case sees only what the file holds now, and
// every key the file lacks keeps the record's default.
TFtpDataRec loadFrom(const QString& folder)
{
    TViewerDBManager store(folder);
    TFtpDataRec rec;
    store.LoadEinstellungen(rec);
    return rec;
}

// German conventions with only the decimal separator changed to a full stop.
TRegionalFormat englishFormat()
{
    TRegionalFormat format = TRegionalFormat::german();
    format.decimalSeparator = u'.';
    return format;
}

// Values below 88 rise to 88, unreadable ones give the default 220, and the top bound 16777215 is
// Qt's largest widget size (QWIDGETSIZE_MAX). The 1e39 case shows the bound is applied before
// narrowing: 1e39 lies beyond the float range, so as a float it would be infinity, yet it loads as
// 16777215.
TEST_F(TIniTest, PanelHeightIsReadInTheRegionalFormatAndClampedTo88UpToTheWidgetMaximum)
{
    struct Case
    {
        const char* line; // nullptr: no key at all
        float expected;
    };
    // Blanks around the value are dropped, so " 300 " gives 300. A full stop, a grouping separator
    // as in 1.500, a unit suffix, or the words inf and nan make the whole value unreadable and
    // give the default.
    const std::vector<Case> cases = {
        {nullptr, 220.0f},
        {"pFlugleiterHeight=88", 88.0f},
        {"pFlugleiterHeight=88,5", 88.5f},
        {"pFlugleiterHeight=40", 88.0f},
        {"pFlugleiterHeight=-5", 88.0f},
        {"pFlugleiterHeight=150,5", 150.5f},
        {"pFlugleiterHeight= 300 ", 300.0f},
        {"pFlugleiterHeight=abc", 220.0f},
        {"pFlugleiterHeight=", 220.0f},
        // Under a decimal comma the full stop is no decimal point.
        {"pFlugleiterHeight=150.5", 220.0f},
        {"pFlugleiterHeight=1.500", 220.0f},
        {"pFlugleiterHeight=150,5px", 220.0f},
        {"pFlugleiterHeight=inf", 220.0f},
        {"pFlugleiterHeight=-inf", 220.0f},
        {"pFlugleiterHeight=nan", 220.0f},
        // Beyond the float range: infinity once narrowed, so bounded first.
        {"pFlugleiterHeight=1e39", 16777215.0f},
        {"pFlugleiterHeight=-1e39", 88.0f},
        {"pFlugleiterHeight=1e30", 16777215.0f},
        {"pFlugleiterHeight=16777216", 16777215.0f},
        {"pFlugleiterHeight=16777215", 16777215.0f},
        {"pFlugleiterHeight=4320", 4320.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "missing");
        // Each case overwrites the whole file; for the missing case only the section header and an
        // empty line remain.
        writeIni(std::string("[Einstellung]\n") + (c.line ? c.line : "") + "\n");
        EXPECT_EQ(loadFrom(folder()).pFlugleiterHeight, c.expected);
    }
}

// Each of the three int32 keys meets every case. Only plain decimal text is taken, optionally
// signed and surrounded by blanks, and only within the int32 range; 2147483648 is one past the
// int32 maximum and falls back. No range is applied on this read: 0 loads as 0 even for
// FtpIntervall.
TEST_F(TIniTest, IntegersFallBackToTheirDefaultsWhenNoInt32)
{
    struct Case
    {
        const char* value;
        std::optional<std::int32_t> expected; // nullopt: the key's default
    };
    const std::vector<Case> cases = {
        {"0", 0},
        {"-3", -3},
        {"+7", 7},
        {" 12 ", 12},
        {"2147483647", 2147483647},
        {"abc", {}},
        {"", {}},
        {"2,5", {}},
        {"12abc", {}},
        {"0x10", {}},
        {"99999999999", {}},
        {"2147483648", {}},
        {"-2147483649", {}},
    };
    struct Key
    {
        const char* name;
        // A pointer to the record member lets one loop check each key's own field.
        std::int32_t TFtpDataRec::*field;
        std::int32_t fallback;
    };
    const std::vector<Key> keys = {{"FtpIntervall", &TFtpDataRec::FtpIntervall, 2},
                                   {"ScrollIntervall", &TFtpDataRec::ScrollIntervall, 100},
                                   {"PixelStep", &TFtpDataRec::PixelStep, 1}};
    for (const Key& key : keys) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(key.name) + "=" + c.value);
            writeIni(std::string("[Einstellung]\n") + key.name + "=" + c.value + "\n");
            // For example ScrollIntervall=abc expects 100, the fallback of that key.
            EXPECT_EQ(loadFrom(folder()).*key.field, c.expected.value_or(key.fallback));
        }
    }
}

TEST_F(TIniTest, SaveWritesTheRegionalDecimalCommaAndWholeNumbersWithoutFraction)
{
    TViewerDBManager store(folder());
    TFtpDataRec rec;
    rec.pFlugleiterHeight = 150.5f;
    rec.FtpIntervall = 0;
    store.SaveEinstellungen(rec);
    // A full save writes every INI key of the record in a fixed order, defaults included. The
    // window default appears as immer, empty commands as a bare key=, FtpIntervall 0 stays 0, and
    // 150.5 gets the German decimal comma.
    EXPECT_EQ(iniText(), "[Einstellung]\nFtpIntervall=0\nScrollIntervall=100\nPixelStep=1\nKiosk="
                         "0\npFlugleiterHeight=150,5\nBetriebszeit=immer\nBildschirmAus=\nBildschirmAn=\n");

    // Rewrites the one key; 220.0f comes out as 220, with no ,0.
    store.SavePanelHeight(220.0f);
    EXPECT_NE(iniText().find("pFlugleiterHeight=220\n"), std::string::npos) << iniText();
}

TEST_F(TIniTest, KioskIsOnOnlyForOneAndRoundTrips)
{
    // After trimming, only the exact text 1 turns the kiosk on; 2, -1, ja and an empty value all
    // read as off.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"1", true}, {" 1 ", true}, {"0", false}, {"2", false}, {"-1", false}, {"ja", false}, {"", false}};
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        writeIni(std::string("[Einstellung]\nKiosk=") + value + "\n");
        EXPECT_EQ(loadFrom(folder()).Kiosk, expected);
    }

    TFtpDataRec rec;
    rec.Kiosk = true;
    // Saving writes the switch as 1, which the next load reads back as on.
    TViewerDBManager(folder()).SaveEinstellungen(rec);
    EXPECT_NE(iniText().find("Kiosk=1\n"), std::string::npos) << iniText();
    EXPECT_TRUE(loadFrom(folder()).Kiosk);
}

TEST_F(TIniTest, OperatingHoursReadAsWrittenAndAnUnreadableWindowKeepsTheBoardAwake)
{
    struct Case
    {
        const char* lines;
        const char* window; // as the record formats it
        const char* aus;
        const char* an;
    };
    // A window is read as HH:MM-HH:MM and may run past midnight, as in 18:00-02:00. Text without
    // minutes, an hour of 25 or an empty value all fall back to immer, the default. Commands lose
    // only the blanks around them; quotes and inner text stay as written.
    const std::vector<Case> cases = {
        {"", "immer", "", ""},
        {"Betriebszeit=08:00-21:00\n", "08:00-21:00", "", ""},
        {"Betriebszeit= 18:00-02:00 \n", "18:00-02:00", "", ""},
        {"Betriebszeit=immer\n", "immer", "", ""},
        {"Betriebszeit=8-21\n", "immer", "", ""},
        {"Betriebszeit=\n", "immer", "", ""},
        {"Betriebszeit=25:00-08:00\n", "immer", "", ""},
        {"BildschirmAus= wlr-randr --output HDMI-A-1 --off \nBildschirmAn=vcgencmd display_power 1\n",
         "immer", "wlr-randr --output HDMI-A-1 --off", "vcgencmd display_power 1"},
        {"BildschirmAus=sh -c \"echo aus; exit 3\"\n", "immer", "sh -c \"echo aus; exit 3\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        writeIni(std::string("[Einstellung]\n") + c.lines);
        const TFtpDataRec rec = loadFrom(folder());
        EXPECT_EQ(rec.Betriebszeit.toString(), QString::fromUtf8(c.window));
        EXPECT_EQ(rec.BildschirmAus, QString::fromUtf8(c.aus));
        EXPECT_EQ(rec.BildschirmAn, QString::fromUtf8(c.an));
    }
}

TEST_F(TIniTest, OperatingHoursAndCommandsRoundTrip)
{
    TFtpDataRec rec;
    // 18 * 60 = 1080 and 2 * 60 = 120 minutes, written as 18:00-02:00.
    rec.Betriebszeit = TBetriebszeit::fromMinutes(18 * 60, 2 * 60);
    // Plain quotes, typographic quotes and a redirection must all survive the write and the reload
    // unchanged.
    rec.BildschirmAus = QStringLiteral("sh -c \"xset dpms force off; echo „Ruhe“ >&2\"");
    rec.BildschirmAn = QStringLiteral("cec-ctl --image-view-on");
    TViewerDBManager(folder()).SaveEinstellungen(rec);
    EXPECT_NE(iniText().find("Betriebszeit=18:00-02:00\n"), std::string::npos) << iniText();
    EXPECT_EQ(loadFrom(folder()), rec);

    // The default window and an empty command must round-trip too, not only set values.
    rec.Betriebszeit = TBetriebszeit();
    rec.BildschirmAus.clear();
    TViewerDBManager(folder()).SaveEinstellungen(rec);
    EXPECT_EQ(loadFrom(folder()), rec);
}

TEST_F(TIniTest, NumbersRoundTripUnderGermanAndEnglishConventions)
{
    // Heights such as 123.4f and 333.3333f have no exact decimal form, so equality after the
    // reload needs a text that reads back to the very same float.
    const std::vector<float> heights = {150.5f, 123.4f, 88.25f, 1000.0f, 333.3333f};
    for (const TRegionalFormat& format : {TRegionalFormat::german(), englishFormat()}) {
        // Switches the decimal separator for the rest of this test; TearDown sets German again.
        TRegionalFormat::setCurrent(format);
        for (const float height : heights) {
            SCOPED_TRACE(std::to_string(height) + " with separator " +
                         QString(format.decimalSeparator).toStdString());
            TViewerDBManager(folder()).SavePanelHeight(height);
            EXPECT_EQ(loadFrom(folder()).pFlugleiterHeight, height);
            // The other convention's separator must never appear: under a comma the file holds no
            // full stop, and under a full stop no comma.
            EXPECT_EQ(iniText().find(format.decimalSeparator == u',' ? '.' : ','), std::string::npos)
                << iniText();
        }
    }
}

// 123.4f widened to double is 123.40000152587890625, so formatting the double would give a long
// tail. The expected text is instead the shortest one that reads back to the float. Parsing also
// accepts an exponent: 1,5e2 with a comma gives 150.
TEST(TIniNumberFormatTest, ShortestTextOfTheFloatNotOfItsWidenedDouble)
{
    EXPECT_EQ(formatIniNumber(123.4f, u','), QStringLiteral("123,4"));
    EXPECT_EQ(formatIniNumber(220.0f, u','), QStringLiteral("220"));
    EXPECT_EQ(formatIniNumber(-0.5f, u'.'), QStringLiteral("-0.5"));
    EXPECT_EQ(parseIniNumber(QStringLiteral("1,5e2"), u','), std::optional<double>(150.0));
}

// Saving takes the height as given, so 50 is written, and the bound of 88 is applied only when
// loading. On a missing file the save creates just the section and this key.
TEST_F(TIniTest, SavePanelHeightWritesWithoutBoundButLoadRaisesTo88)
{
    TViewerDBManager store(folder());
    store.SavePanelHeight(50.0f);
    EXPECT_EQ(iniText(), "[Einstellung]\npFlugleiterHeight=50\n");
    EXPECT_EQ(loadFrom(folder()).pFlugleiterHeight, 88.0f);
}

TEST_F(TIniTest, HandEditedFileGivesDefaultsAndKeepsItsOtherSectionsOnSave)
{
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(TAVOREN_TEST_SOURCE_DIR "/fixtures/other_sections_and_garbage.ini"), iniPath()));
    // Makes the copy readable and writable by its owner so the saves below can rewrite it.
    QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner);

    TViewerDBManager store(folder());
    TFtpDataRec rec;
    store.LoadEinstellungen(rec);
    EXPECT_EQ(rec.FtpIntervall, 2);
    EXPECT_EQ(rec.ScrollIntervall, 100);
    // PixelStep 4 comes from the fixture file; the other values fall back to their defaults.
    EXPECT_EQ(rec.PixelStep, 4);
    EXPECT_EQ(rec.pFlugleiterHeight, 220.0f);

    rec.FtpIntervall = 5;
    store.SaveEinstellungen(rec);
    store.SavePanelHeight(99.5f);

    const std::string text = iniText();
    // Comments, other sections and their keys must survive both saves, next to the two changed
    // values.
    for (const char* kept :
         {"; Von Hand bearbeitet\n", "[Fenster]\nBreite=1280\nHoehe=720\n", "Sprache=de\n",
          "[Zuletzt]\nServer=alt.example.org\n", "FtpIntervall=5\n", "pFlugleiterHeight=99,5\n"}) {
        EXPECT_NE(text.find(kept), std::string::npos) << "missing " << kept << " in\n" << text;
    }
    EXPECT_EQ(loadFrom(folder()).pFlugleiterHeight, 99.5f);
}

TEST_F(TIniTest, MissingSectionGivesDefaultsAndSaveAddsIt)
{
    // A key under a different section does not count, so FtpIntervall keeps its default 2.
    writeIni("[Anderes]\nFtpIntervall=9\n");
    EXPECT_EQ(loadFrom(folder()).FtpIntervall, 2);

    // The save leaves the existing text first and appends the missing section at the end.
    TViewerDBManager(folder()).SavePanelHeight(100.0f);
    const std::string text = iniText();
    EXPECT_TRUE(text.starts_with("[Anderes]\nFtpIntervall=9\n")) << text;
    EXPECT_TRUE(text.ends_with("[Einstellung]\npFlugleiterHeight=100\n")) << text;
}

TEST_F(TIniTest, UnreadableIniLoadsDefaultsButSaveRefusesToOverwriteIt)
{
    // A directory stands for a file that exists and cannot be read.
    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("Tavoren.ini")));
    TViewerDBManager store(folder());
    TFtpDataRec rec;
    store.LoadEinstellungen(rec);
    EXPECT_EQ(rec.ScrollIntervall, 100);

    // Loading gets past the unreadable path with defaults. Both saves instead throw
    // TEinstellungenError rather than replace what is there, and the directory is left in place.
    EXPECT_THROW(store.SavePanelHeight(120.0f), TEinstellungenError);
    EXPECT_THROW(store.SaveEinstellungen(rec), TEinstellungenError);
    EXPECT_TRUE(QFileInfo(iniPath()).isDir());
}

TEST_F(TIniTest, FailedIniWriteIsReported)
{
    // The folder vanishing under a running store makes the write fail, even for root.
    const QString gone = path(QStringLiteral("verschwindet"));
    ASSERT_TRUE(QDir().mkdir(gone));
    // The store is created while the folder exists; removing the folder afterwards leaves the
    // store with a path that is gone.
    TViewerDBManager store(gone);
    ASSERT_TRUE(QDir(gone).removeRecursively());

    EXPECT_THROW(store.SavePanelHeight(120.0f), TEinstellungenError);
}

} // namespace
