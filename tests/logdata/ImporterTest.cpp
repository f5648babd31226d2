/*
 * Exercises TOrnakImporter::DoXMLImport from end to end. Each test either writes XML bytes into a
 * temporary directory or names a fixture under the test source tree, then imports it. It checks
 * one of three things: the returned entry list, the importer's protocol text, or the message of
 * the TOrnakImportError it throws. One importer lives for the whole test, so protocol lines pile
 * up until ClearProtokoll is called. SetUp makes German the current regional format before any
 * import. The helpers reduce each outcome to one value: importError gives the thrown message or an
 * empty string, and importEntry and onlyPilot give a one-entry file's entry or pilot.
 */
#include "QtPrinters.h"
#include "logdata/OrnakImportLib.h"
#include "logdata/RegionalFormat.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using ::testing::HasSubstr;

namespace {

// Builds the path by joining the compile-time source directory macro, the fixtures folder and the
// given name, which is read as UTF-8.
QString fixture(const char* name)
{
    return QStringLiteral(TAVOREN_TEST_SOURCE_DIR "/fixtures/") + QString::fromUtf8(name);
}

// Every time in these tests falls on 17 May 2025, so at(14, 30) is that day at 14:30:00 as a
// TDateTime. Seconds default to 0.
TDateTime at(int h, int min, int s = 0)
{
    return DateTimeUtil::fromQDateTime(QDateTime(QDate(2025, 5, 17), QTime(h, min, s)));
}

class ImporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Regional format is process-wide current state.
        // DateTimeFieldsFollowTheRegionalConventions switches it to month-first, so without this
        // reset before every test, later tests would parse dates in that order.
        TRegionalFormat::setCurrent(TRegionalFormat::german());
        // ASSERT leaves SetUp at once, so a temporary directory that could not be made stops the
        // test before any write.
        ASSERT_TRUE(fDir.isValid());
    }

    // Creates or overwrites the named file in the temporary directory and returns its full path. A
    // failed open is only recorded as a test failure, and the path is still returned. The QFile
    // closes when it leaves scope, so the bytes are on disk before the caller imports.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = fDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Imports one entry's fields given as inner XML.
    TOrnakEintrag importEntry(const QByteArray& fields)
    {
        // Every call reuses the name e.xml, so each call overwrites the previous file. The given
        // fields become the content of one E element inside an Ornak root.
        const auto list = fImporter.DoXMLImport(write(u"e.xml"_s, "<Ornak><E>" + fields + "</E></Ornak>"));
        EXPECT_EQ(list->Count(), 1);
        // A wrong count yields a default-constructed entry instead of reading past the list, so
        // the caller's field checks fail against defaults rather than crash.
        return list->Count() == 1 ? list->Items(0) : TOrnakEintrag();
    }

    // The message of the import error the file raises, or "" when it raises none.
    std::string importError(const QString& path)
    {
        // Only TOrnakImportError is caught; any other exception escapes and fails the test. On
        // success the returned list is dropped.
        try {
            fImporter.DoXMLImport(path);
        } catch (const TOrnakImportError& e) {
            // A thrown error and a protocol line are separate outcomes. A readable file with the
            // wrong root goes to the protocol, and an unreadable one throws.
            EXPECT_FALSE(fImporter.HasProtokoll()) << "an import error adds no protocol line";
            return e.what();
        }
        return {};
    }

    // The pilot of the one entry of a file that must import without error.
    QString onlyPilot(const QByteArray& xml)
    {
        // The file is imported twice: first through importError, so a throw is reported with its
        // message, then again to get the list that importError drops.
        const QString path = write(u"ein_eintrag.xml"_s, xml);
        const std::string error = importError(path);
        EXPECT_EQ(error, std::string());
        if (!error.empty())
            return u"<Fehler>"_s;
        const auto list = fImporter.DoXMLImport(path);
        EXPECT_EQ(list->Count(), 1);
        return list->Count() == 1 ? list->Items(0).Pilot : u"<keine Einträge>"_s;
    }

    // The directory and everything written into it are removed when the fixture is destroyed after
    // each test.
    QTemporaryDir fDir;
    // One importer for the whole test; its protocol carries over from one DoXMLImport call to the
    // next within a test.
    TOrnakImporter fImporter;
};

// The fixture holds three entries in file order: one with every field set, a flight director with
// a doubled pilot field and a date-only end, and one with no fields at all.
TEST_F(ImporterTest, ReadsEveryFieldOfEveryEntryInFileOrder)
{
    const auto list = fImporter.DoXMLImport(fixture("full_entry.xml"));
    ASSERT_EQ(list->Count(), 3);
    EXPECT_FALSE(fImporter.HasProtokoll());

    const TOrnakEintrag& pilot = list->Items(0);
    EXPECT_EQ(pilot.Pilot, u"Jürgen Weiß"_s);
    EXPECT_EQ(pilot.Start, at(14, 30));
    EXPECT_EQ(pilot.Ende, at(15, 5));
    EXPECT_EQ(pilot.Modellbezeichnung(), u"Extra 330 / Kunstflug"_s);
    EXPECT_EQ(pilot.ModellTypCodes,
              (TFlugModellTypes{TFlugModellTyp::fmt_Motorflugzeug, TFlugModellTyp::fmt_Multikopter}));
    EXPECT_EQ(pilot.MotorTypCodes, TModellMotorTypes{TModellMotorTyp::mt_Elektrisch});
    EXPECT_EQ(pilot.GewichtsCodes, TGewichtsCodes{TGewichtsKlasse::kg_bis_12kg});
    EXPECT_EQ(pilot.Aufstiegsort, u"Südhang"_s);
    EXPECT_EQ(pilot.FrequenzCodes, (TFrequenzCodes{TFrequenz::f_2400MHz, TFrequenz::f_35MHz}));
    // The expected Kanal and Notizen values hold markup characters and a line break, so these
    // reads check that such characters come through as plain text.
    EXPECT_EQ(pilot.Kanal, u"K<7>"_s);
    EXPECT_EQ(pilot.Notizen, u"Erster Flug\nzweite Zeile & mehr"_s);
    EXPECT_FALSE(pilot.istFlugleiter);
    EXPECT_TRUE(pilot.hatSchulungsnachweis);
    EXPECT_TRUE(pilot.wurdeImportiert());

    const TOrnakEintrag& director = list->Items(1);
    EXPECT_EQ(director.Pilot, u"Anna Berg"_s) << "only the first of two equal field elements counts";
    EXPECT_TRUE(director.istFlugleiter);
    // A whole-number TDateTime is a date whose time part is zero.
    EXPECT_EQ(director.Start, 45794.0);
    EXPECT_TRUE(DateTimeUtil::timePartIsZero(director.Ende)) << "a date alone leaves the duty open";
    EXPECT_EQ(director.Notizen, QString());

    const TOrnakEintrag& empty = list->Items(2);
    EXPECT_EQ(empty.Pilot, QString());
    EXPECT_EQ(empty.Start, 0.0);
    EXPECT_TRUE(empty.ModellTypCodes.isEmpty());
    EXPECT_FALSE(empty.istFlugleiter);
}

// Importing the same file twice must give separate entry objects. Each entry of the second list
// must still count as already known to the first under isInList's same-entry rule. changed is an
// out parameter this check ignores.
TEST_F(ImporterTest, SameFileTwiceGivesIndependentLists)
{
    const auto first = fImporter.DoXMLImport(fixture("full_entry.xml"));
    const auto second = fImporter.DoXMLImport(fixture("full_entry.xml"));
    ASSERT_EQ(second->Count(), first->Count());
    EXPECT_NE(&first->Items(0), &second->Items(0));
    std::int32_t changed = 0;
    for (int i = 0; i < second->Count(); ++i)
        EXPECT_TRUE(first->isInList(second->Items(i), changed)) << i;
}

// Only "wahr" or "true" in any letter case, with no blanks around it, sets the flag. Other words,
// digits, padded text, an empty element, an element name in other letter case and a missing
// element all leave it false.
TEST_F(ImporterTest, BooleanFields)
{
    struct Case
    {
        QByteArray xml;
        bool expected;
    };
    const Case cases[] = {
        {"<istFlugleiter>wahr</istFlugleiter>", true},   {"<istFlugleiter>WAHR</istFlugleiter>", true},
        {"<istFlugleiter>tRuE</istFlugleiter>", true},   {"<istFlugleiter>ja</istFlugleiter>", false},
        {"<istFlugleiter>1</istFlugleiter>", false},     {"<istFlugleiter> true</istFlugleiter>", false},
        {"<istFlugleiter>true </istFlugleiter>", false}, {"<istFlugleiter/>", false},
        {"<istflugleiter>true</istflugleiter>", false},  {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml.toStdString());
        EXPECT_EQ(importEntry(c.xml).istFlugleiter, c.expected);
    }
}

// Field names match exactly and with case: pilotenname is not the pilot field, so Pilot stays
// empty. Of the three similar weight element names only one is the field, so the codes come from
// that element alone.
TEST_F(ImporterTest, FieldsAreFoundByTheirExactName)
{
    const TOrnakEintrag e =
        importEntry("<pilotenname>klein</pilotenname><Gewichtsklasse>1</Gewichtsklasse>"
                    "<GewichtsCodes>1</GewichtsCodes><Gewichtsklassen>4</Gewichtsklassen>");
    EXPECT_EQ(e.Pilot, QString());
    EXPECT_EQ(e.GewichtsCodes, TGewichtsCodes{TGewichtsKlasse::kg_bis_150kg});
}

// A start time is read only in the current regional order and separator. The ISO order, free text
// and an empty field all leave Start at 0.0.
TEST_F(ImporterTest, DateTimeFieldsFollowTheRegionalConventions)
{
    struct Case
    {
        const char* name;
        QByteArray start;
        TDateTime expected;
    };
    const Case cases[] = {
        {"with_seconds", "17.05.2025 14:30:15", at(14, 30, 15)},
        {"year_month_day", "2025-05-17 14:30", 0.0},
        {"not_a_date", "gestern", 0.0},
        {"empty", "", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(importEntry("<Start>" + c.start + "</Start>").Start, c.expected);
    }

    // Month-first with a slash makes the American form parse and the German form fail, which shows
    // the parser follows the current format. SetUp restores German for the next test.
    TRegionalFormat american = TRegionalFormat::german();
    american.dateOrder = TRegionalFormat::DateOrder::MDY;
    american.dateSeparator = u'/';
    TRegionalFormat::setCurrent(american);
    EXPECT_EQ(importEntry("<Start>05/17/2025 14:30</Start>").Start, at(14, 30));
    EXPECT_EQ(importEntry("<Start>17.05.2025 14:30</Start>").Start, 0.0);
}

// The root's local name is compared without ASCII letter case and any namespace prefix is ignored.
// A longer or different name, a non-ASCII capital, a file with no document element and an empty
// file are rejected. A rejection yields an empty list and one protocol line, not an exception.
TEST_F(ImporterTest, RootElementName)
{
    struct Case
    {
        const char* name;
        QByteArray xml;
        bool accepted;
    };
    const Case cases[] = {
        {"small_letters", "<ornak><E/></ornak>", true},
        {"namespace_prefix", "<o:Ornak xmlns:o=\"urn:x\"><E/></o:Ornak>", true},
        {"longer_name", "<OrnakDaten><E/></OrnakDaten>", false},
        {"other_name", "<Flugbuch><E/></Flugbuch>", false},
        {"umlaut_is_not_folded", "<ÖRNAK><E/></ÖRNAK>", false},
        {"no_document_element", "<?xml version=\"1.0\"?>\n<!-- leer -->\n", false},
        {"empty_file", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for every case, so the protocol holds only this case's line.
        fImporter.ClearProtokoll();
        const auto list = fImporter.DoXMLImport(write(u"datei.xml"_s, c.xml));
        EXPECT_EQ(list->Count(), c.accepted ? 1 : 0);
        // Each protocol line names the file without its folder and ends with CR LF.
        EXPECT_EQ(fImporter.Protokoll(), c.accepted ? QString() : u"datei.xml ist keine Ornakdatei\r\n"_s);
    }

    const auto capitals = fImporter.DoXMLImport(fixture("root_in_capitals.xml"));
    ASSERT_EQ(capitals->Count(), 1);
    EXPECT_EQ(capitals->Items(0).Pilot, u"Kurz"_s);
}

// Each rejected import appends its own line, even for a second rejection of the same file. The
// accepted file imported between them adds nothing.
TEST_F(ImporterTest, ProtocolKeepsOneLinePerRejectedFileWithoutItsFolder)
{
    EXPECT_EQ(fImporter.DoXMLImport(fixture("not_an_ornak_file.xml"))->Count(), 0);
    EXPECT_EQ(fImporter.DoXMLImport(fixture("full_entry.xml"))->Count(), 3);
    EXPECT_EQ(fImporter.DoXMLImport(fixture("not_an_ornak_file.xml"))->Count(), 0);
    EXPECT_TRUE(fImporter.HasProtokoll());
    EXPECT_EQ(
        fImporter.Protokoll(),
        u"not_an_ornak_file.xml ist keine Ornakdatei\r\nnot_an_ornak_file.xml ist keine Ornakdatei\r\n"_s);
    fImporter.ClearProtokoll();
    EXPECT_FALSE(fImporter.HasProtokoll());
    EXPECT_EQ(fImporter.Protokoll(), QString());
}

// A root holding only whitespace is a valid file with no entries, so nothing is written to the
// protocol.
TEST_F(ImporterTest, EmptyRootGivesEmptyListWithoutProtocol)
{
    EXPECT_EQ(fImporter.DoXMLImport(write(u"leer.xml"_s, "<Ornak>\n  \n</Ornak>"))->Count(), 0);
    EXPECT_FALSE(fImporter.HasProtokoll());
}

// Reads the pilot field from files in several encodings. The UTF-16 cases are built here with a
// byte order mark, the little-endian one with a declaration and the big-endian one without.
TEST_F(ImporterTest, EncodingsGiveCorrectUmlauts)
{
    const QString inner = u"<Ornak><E><PilotenName>Müller ÄÖÜß €</PilotenName></E></Ornak>"_s;
    // Encodes the declaration followed by the document in the given UTF-16 byte order, with a byte
    // order mark in front.
    const auto utf16 = [&](QStringConverter::Encoding encoding, const char* declaration) {
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        return QByteArray(encoder(QString::fromUtf8(declaration) + inner));
    };
    struct Case
    {
        const char* name;
        QString path;
        QString expected;
    };
    const Case cases[] = {
        {"utf8_bom", fixture("utf8_bom.xml"), u"Müller"_s},
        {"latin1_declared", fixture("latin1_declared.xml"), u"Müller ÄÖÜß"_s},
        {"windows1252_declared", fixture("windows1252_declared.xml"), QString()},
        {"utf8_plain", write(u"utf8.xml"_s, inner.toUtf8()), u"Müller ÄÖÜß €"_s},
        {"utf16le_bom",
         write(u"utf16_bom.xml"_s,
               utf16(QStringConverter::Utf16LE, "<?xml version=\"1.0\" encoding=\"UTF-16\"?>")),
         u"Müller ÄÖÜß €"_s},
        {"utf16be_bom", write(u"utf16be_bom.xml"_s, utf16(QStringConverter::Utf16BE, "")),
         u"Müller ÄÖÜß €"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = fImporter.DoXMLImport(c.path);
        ASSERT_EQ(list->Count(), 1);
        EXPECT_EQ(list->Items(0).Pilot, c.expected);
    }
    // The windows-1252 fixture's notes hold characters that Latin-1 has no code for. Reading them
    // back checks that the declared code page is used.
    const auto cp1252 = fImporter.DoXMLImport(fixture("windows1252_declared.xml"));
    EXPECT_EQ(cp1252->Items(0).Notizen, u"€ 5 – Müller"_s);
}

// Each case declares an encoding and gives the pilot name as raw bytes in that encoding. Per the
// test name, names that Qt does not decode go to iconv. The lower-case case shows that encoding
// names match without letter case.
TEST_F(ImporterTest, DeclaredEncodingsAreDecodedByQtOrIconv)
{
    struct Case
    {
        const char* encoding;
        QByteArray name; // the PilotenName's bytes in that encoding
        QString expected;
    };
    const Case cases[] = {
        {"ISO-8859-15", "\xA4 M\xFCller", u"€ Müller"_s},
        {"iso-8859-15", "\xA4", u"€"_s},
        {"LATIN-9", "\xBD\xBE", u"œŸ"_s},
        // Known to iconv only: another name of Latin-9.
        {"ISO-IR-203", "\xA4 \xA6", u"€ Š"_s},
        {"KOI8-R", "\xF0\xC9\xCC\xCF\xD4", u"Пилот"_s},
        {"windows-1252", "\x80 \x96 \x9F", u"€ – Ÿ"_s},
        {"ISO-8859-1", "\xA4", u"¤"_s},
        {"Shift_JIS", "\x83\x70\x83\x43\x83\x8D\x83\x62\x83\x67", u"パイロット"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        // The name bytes go raw into an otherwise ASCII document, so only the declared encoding
        // can decode them.
        const QByteArray xml = QByteArray("<?xml version=\"1.0\" encoding=\"") + c.encoding +
                               "\"?><Ornak><E><PilotenName>" + c.name + "</PilotenName></E></Ornak>";
        EXPECT_EQ(onlyPilot(xml), c.expected);
    }
}

// Encoding problems throw an error that names the encoding. There are three kinds: a name that no
// decoder accepts, bytes that are invalid in the declared or marked encoding, and a declaration
// whose ASCII bytes contradict the encoding it names.
TEST_F(ImporterTest, EncodingFaultsAreRefusedNamingTheEncoding)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        std::string reason;
    };
    // UTF-16LE bytes with neither a byte order mark nor a declaration.
    const QByteArray utf16leNoMark("<\0O\0r\0n\0a\0k\0/\0>\0", 16);
    const Case cases[] = {
        {"known_to_none", "<?xml version=\"1.0\" encoding=\"X-UNBEKANNT-7\"?><Ornak/>",
         "Zeichenkodierung \"X-UNBEKANNT-7\" wird nicht unterstützt"},
        {"host_dependent", "<?xml version=\"1.0\" encoding=\"Locale\"?><Ornak/>",
         "Zeichenkodierung \"Locale\" wird nicht unterstützt"},
        // iconv would read the suffix as an option; XML allows no such name.
        {"iconv_option_in_name", "<?xml version=\"1.0\" encoding=\"UTF-8//IGNORE\"?><Ornak/>",
         "Zeichenkodierung \"UTF-8//IGNORE\" wird nicht unterstützt"},
        {"invalid_for_qt", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><Ornak><E>\x81\x20</E></Ornak>",
         "in der Zeichenkodierung \"Shift_JIS\" ungültig"},
        {"multibyte_cut_off_at_end", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><Ornak/>\x83",
         "in der Zeichenkodierung \"Shift_JIS\" ungültig"},
        {"invalid_for_iconv", "<?xml version=\"1.0\" encoding=\"DEC-MCS\"?><Ornak><E>a\xA4</E></Ornak>",
         "in der Zeichenkodierung \"DEC-MCS\" ungültig"},
        {"lone_high_surrogate_utf16be", QByteArray("\xFE\xFF\0<\xD8\x00\0O", 8),
         "in der Zeichenkodierung \"UTF-16BE\" ungültig"},
        {"utf16_cut_off_mid_character", QByteArray("\xFF\xFE<\0O\0/\0>\0\n", 11),
         "in der Zeichenkodierung \"UTF-16LE\" ungültig"},
        {"invalid_utf16_after_mark", QByteArray("\xFF\xFE<\0O\0\x00\xDC/\0>\0", 12),
         "in der Zeichenkodierung \"UTF-16LE\" ungültig"},
        // The declaration reads as ASCII, so EBCDIC or UTF-16 cannot be the file's encoding.
        {"ebcdic_declared_in_ascii", "<?xml version=\"1.0\" encoding=\"IBM273\"?><Ornak/>",
         "Zeichenkodierung \"IBM273\" passt nicht zum Inhalt"},
        {"utf16_declared_in_ascii", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Ornak/>",
         "Zeichenkodierung \"UTF-16\" passt nicht zum Inhalt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites kodierung.xml, and the message quotes only the file name.
        const std::string message = importError(write(u"kodierung.xml"_s, c.bytes));
        EXPECT_THAT(message, HasSubstr("Die Datei \"kodierung.xml\" konnte nicht gelesen werden: "));
        EXPECT_THAT(message, HasSubstr(c.reason));
    }
    // A UTF-16 file without a mark is not refused as an encoding fault: it imports without a throw
    // and yields no entries.
    EXPECT_EQ(fImporter.DoXMLImport(write(u"ohne_marke.xml"_s, utf16leNoMark))->Count(), 0);
}

TEST_F(ImporterTest, TextThatIsNotWellFormedIsRefusedWithTheReasonAndPosition)
{
    struct Case
    {
        const char* name;
        QByteArray xml;
        std::string reason;
    };
    const Case cases[] = {
        {"bare_ampersand", "<Ornak><E><PilotenName>A & B</PilotenName></E></Ornak>",
         "Ein \"&\" steht ohne Entitätsverweis im Text (ein einzelnes \"&\" ist als \"&amp;\" zu schreiben) "
         "(Zeile 1, Spalte 26)"},
        {"ampersand_without_semicolon", "<Ornak><E><Kanal>A&amp B</Kanal></E></Ornak>",
         "Ein \"&\" steht ohne Entitätsverweis"},
        {"ampersand_in_attribute", "<Ornak><E a=\"x&y\"/></Ornak>", "Ein \"&\" steht ohne Entitätsverweis"},
        {"undefined_entity", "<Ornak>\n<E><PilotenName>A&nbsp;B</PilotenName></E></Ornak>",
         "Die Entität \"&nbsp;\" ist nicht deklariert (Zeile 2, Spalte 18)"},
        {"undefined_entity_in_attribute", "<Ornak><E a='&euro;'/></Ornak>",
         "Die Entität \"&euro;\" ist nicht deklariert"},
        {"entity_declared_only_as_parameter",
         "<!DOCTYPE Ornak [<!ENTITY % p \"x\">]><Ornak><E><Kanal>&p;</Kanal></E></Ornak>",
         "Die Entität \"&p;\" ist nicht deklariert"},
        {"control_character",
         "<Ornak><E><Notizen>A\x01"
         "B</Notizen></E></Ornak>",
         "Das Zeichen U+0001 ist in XML nicht erlaubt (Zeile 1, Spalte 21)"},
        {"control_character_in_attribute", "<Ornak a=\"\x1F\"/>",
         "Das Zeichen U+001F ist in XML nicht erlaubt"},
        {"nul_byte", QByteArray("<Ornak>\0</Ornak>", 16), "Das Zeichen U+0000 ist in XML nicht erlaubt"},
        {"noncharacter_fffe", "<Ornak>\xEF\xBF\xBE</Ornak>", "Das Zeichen U+FFFE ist in XML nicht erlaubt"},
        {"control_character_reference", "<Ornak><E><Kanal>&#1;</Kanal></E></Ornak>",
         "Der Zeichenverweis \"&#1;\" ist ungültig"},
        {"hex_reference_to_surrogate", "<Ornak><E><Kanal>&#xD800;</Kanal></E></Ornak>",
         "Der Zeichenverweis \"&#xD800;\" ist ungültig"},
        {"reference_past_unicode", "<Ornak><E><Kanal>&#99999999999999999999;</Kanal></E></Ornak>",
         "Der Zeichenverweis"},
        {"reference_without_digits", "<Ornak><E><Kanal>&#;</Kanal></E></Ornak>", "Der Zeichenverweis"},
        {"duplicate_attribute", "<Ornak><E a=\"1\" b=\"2\" a=\"3\"/></Ornak>",
         "Das Attribut \"a\" steht zweimal im Element \"E\""},
        {"less_than_in_attribute", "<Ornak><E a=\"1<2\"/></Ornak>", "Ein \"<\" steht in einem Attributwert"},
        {"invalid_utf8_byte", "<Ornak><E><PilotenName>M\xFCller</PilotenName></E></Ornak>",
         "Ungültige UTF-8-Bytefolge (Zeile 1, Spalte 25)"},
        {"truncated_utf8_sequence", "<Ornak>\xC3</Ornak>", "Ungültige UTF-8-Bytefolge"},
        {"overlong_utf8", "<Ornak>\xC0\xBC</Ornak>", "Ungültige UTF-8-Bytefolge"},
        {"utf8_surrogate", "<Ornak>\xED\xA0\x80</Ornak>", "Ungültige UTF-8-Bytefolge"},
        {"utf8_past_unicode", "<Ornak>\xF4\x90\x80\x80</Ornak>", "Ungültige UTF-8-Bytefolge"},
        {"invalid_utf8_after_bom", "\xEF\xBB\xBF<Ornak>\xFF</Ornak>", "Ungültige UTF-8-Bytefolge"},
        // Still refused by the parser itself.
        {"mismatched_end_tag", "<Ornak><E></F></Ornak>", "End-Tag passt nicht zum Start-Tag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites kaputt.xml, and the reason must follow the file prefix directly.
        const std::string message = importError(write(u"kaputt.xml"_s, c.xml));
        EXPECT_THAT(message, HasSubstr("Die Datei \"kaputt.xml\" konnte nicht gelesen werden: " + c.reason));
    }
}

// Constructs that look like the faults above must import. Predefined entities and valid character
// references are replaced. Ampersands and undeclared names inside CDATA or a comment stay as
// written. A ">" in an attribute, a tab, a C1 control and a character beyond 16 bits are allowed.
// The same attribute name on two elements is not a duplicate.
TEST_F(ImporterTest, WellFormedTextIsNotMistakenForAFault)
{
    struct Case
    {
        const char* name;
        QByteArray xml;
        QString pilot;
    };
    const Case cases[] = {
        {"predefined_entities", "<PilotenName>&lt;&gt;&amp;&apos;&quot;</PilotenName>", u"<>&'\""_s},
        {"character_references", "<PilotenName>M&#252;ller &#x20AC;&#x1F600;</PilotenName>", u"Müller €😀"_s},
        {"ampersand_in_cdata", "<PilotenName><![CDATA[A & B &nbsp; <]]></PilotenName>", u"A & B &nbsp; <"_s},
        {"ampersand_in_comment", "<!-- A & B &nbsp; --><PilotenName>x</PilotenName>", u"x"_s},
        {"attribute_with_entities", "<PilotenName a=\"&amp;&#65;&gt;\" b='\"'>y</PilotenName>", u"y"_s},
        {"greater_than_in_attribute", "<PilotenName a=\"1>2\">z</PilotenName>", u"z"_s},
        {"tab_and_line_breaks", "<PilotenName>a\tb</PilotenName>", u"a\tb"_s},
        {"c1_and_supplementary_characters", "<PilotenName>\xC2\x85\xF0\x9F\x98\x80</PilotenName>",
         u"\u0085😀"_s},
        {"same_attribute_name_on_two_elements", "<PilotenName a=\"1\">w</PilotenName><Kanal a=\"1\"/>",
         u"w"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(onlyPilot("<Ornak><E>" + c.xml + "</E></Ornak>"), c.pilot);
    }
}

// An entity defined to point outside the file is never expanded. Its reference stays in the field
// as written, and neither marker text shows up in any of the three fields.
TEST_F(ImporterTest, ExternalEntitiesAreNeverResolved)
{
    const auto list = fImporter.DoXMLImport(fixture("external_entity.xml"));
    ASSERT_EQ(list->Count(), 1);
    const TOrnakEintrag& e = list->Items(0);
    for (const QString& field : {e.Pilot, e.Notizen, e.Kanal}) {
        EXPECT_FALSE(field.contains(u"GEHEIMNIS"_s)) << field.toStdString();
        EXPECT_FALSE(field.contains(u"INTERN-ERSETZT"_s)) << field.toStdString();
    }
    // The reference stays as it was written.
    EXPECT_EQ(e.Pilot, u"&geheim;"_s);
}

// An unreadable file throws with its name and a reason. The cases cover a missing path, a
// directory, malformed XML, a field holding a child element, an unsupported encoding, two roots,
// text outside the root, an unclosed root, nesting over 1000 levels and a file over 64 MiB.
TEST_F(ImporterTest, FilesThatCannotBeReadRaiseNamingTheFileAndTheReason)
{
    // 1200 nested x elements inside E go well past the 1000-level limit.
    QByteArray deep = "<Ornak><E>";
    for (int i = 0; i < 1200; ++i)
        deep += "<x>";
    for (int i = 0; i < 1200; ++i)
        deep += "</x>";
    deep += "</E></Ornak>";

    // Resizing the seven-byte file to 64 × 1024 × 1024 + 1 = 67,108,865 bytes pads it one byte
    // past the size limit. The inner scope closes the QFile before the import.
    const QString huge = write(u"riesig.xml"_s, "<Ornak>");
    {
        QFile file(huge);
        ASSERT_TRUE(file.resize(64 * 1024 * 1024 + 1));
    }

    struct Case
    {
        const char* name;
        QString path;
        std::string fileName;
        std::string reason;
    };
    const Case cases[] = {
        {"missing", fDir.filePath(u"fehlt.xml"_s), "fehlt.xml", "lässt sich nicht öffnen"},
        {"directory", fDir.path(), QDir(fDir.path()).dirName().toStdString(), "Ordner"},
        {"not_wellformed", fixture("not_wellformed.xml"), "not_wellformed.xml",
         "End-Tag passt nicht zum Start-Tag"},
        {"field_with_child", fixture("field_with_child.xml"), "field_with_child.xml",
         "Das Feld \"PilotenName\" des 2. Eintrags enthält mehr als einen Text"},
        {"unsupported_encoding", fixture("unsupported_encoding.xml"), "unsupported_encoding.xml",
         "Zeichenkodierung \"EBCDIC-CP-DE\" wird nicht unterstützt"},
        {"two_roots", write(u"zwei.xml"_s, "<Ornak/><Ornak/>"), "zwei.xml", "Mehr als ein Wurzelelement"},
        {"text_only", write(u"text.xml"_s, "kein XML"), "text.xml", "Text außerhalb des Wurzelelements"},
        {"text_before_root", write(u"vorne.xml"_s, "Fehler 404 <Ornak><E/></Ornak>"), "vorne.xml",
         "Text außerhalb des Wurzelelements"},
        {"text_after_root", write(u"hinten.xml"_s, "<Ornak><E/></Ornak>\nRest"), "hinten.xml",
         "Text außerhalb des Wurzelelements"},
        {"cdata_after_root", write(u"cdata.xml"_s, "<Ornak><E/></Ornak><![CDATA[x]]>"), "cdata.xml",
         "Text außerhalb des Wurzelelements"},
        {"unclosed_root", write(u"offen.xml"_s, "<Ornak><E>"), "offen.xml", "End-Tag"},
        {"too_deep", write(u"tief.xml"_s, deep), "tief.xml", "tiefer als 1000 Ebenen"},
        {"too_large", huge, "riesig.xml", "größer als 64 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = importError(c.path);
        EXPECT_THAT(message, HasSubstr("Die Datei \"" + c.fileName + "\" konnte nicht gelesen werden: "));
        EXPECT_THAT(message, HasSubstr(c.reason));
    }
    // The position suffix is checked on its own for the fixture whose fault is on its second line.
    EXPECT_THAT(importError(fixture("not_wellformed.xml")), HasSubstr("(Zeile 2, Spalte"));
}

// Ornak is level 1 and E level 2, and the loop from 3 to 1000 adds 998 nested x elements, so the
// deepest x is exactly level 1000. The empty y tags, comments, CDATA, processing instructions and
// the quoted ">" in attributes and the DOCTYPE must not count as levels.
TEST_F(ImporterTest, DepthLimitCountsElementsOnly)
{
    // 1000 levels are fine, whatever comments, CDATA, quoted ">" or empty tags sit in between.
    QByteArray xml = "<?xml version=\"1.0\"?><!DOCTYPE Ornak [<!ENTITY a \"<<<\">]><Ornak a=\"/>\"><E>";
    for (int i = 3; i <= 1000; ++i)
        xml += "<x b='>'><y/><!-- <z> --><![CDATA[<w>]]><?pi <v>?>";
    for (int i = 3; i <= 1000; ++i)
        xml += "</x>";
    xml += "</E></Ornak>";
    EXPECT_EQ(importError(write(u"grenze.xml"_s, xml)), std::string());

    // "<E>" and "</E>" each occur once, so one more x wraps the whole chain and makes it 1001
    // levels deep.
    xml.replace("<E>", "<E><x>");
    xml.replace("</E>", "</x></E>");
    EXPECT_THAT(importError(write(u"grenze.xml"_s, xml)), HasSubstr("tiefer als 1000 Ebenen"));
}

} // namespace

namespace {

// Joins times copies of unit, reserving the full size once.
QByteArray repeated(const QByteArray& unit, int times)
{
    QByteArray out;
    out.reserve(unit.size() * times);
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

// Attributes with distinct names, so that only the count can refuse them.
QByteArray attributes(int count)
{
    // For example, count 2 gives ` a0="" a1=""`.
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += " a" + QByteArray::number(i) + "=\"\"";
    return out;
}

} // namespace

// The limits are 10,000 entries under the root and 500,000 nodes, counting elements, attributes
// and non-blank texts. Per the test name, both are checked while reading. Text or CDATA directly
// under the root counts toward the entry limit; blanks and comments count toward neither.
TEST_F(ImporterTest, EntriesAndNodesAreBoundedBeforeTheTreeIsBuilt)
{
    const std::string tooManyEntries = "Sie enthält mehr als 10.000 Einträge";
    const std::string tooManyNodes = "Sie enthält mehr als 500.000 Elemente, Attribute und Texte";
    // Nodes: the root, the one entry E and what the case puts into E.
    constexpr int kInsideOneEntry = 500'000 - 2;
    struct Case
    {
        const char* name;
        QByteArray xml;
        int entries; // when it imports
        std::string reason;
    };
    // For the nested case, 249,999 pairs of x and y make 499,998 elements, and z brings the total
    // inside E to 499,999. With the root and E that is 500,001, one past the bound. The texts case
    // reaches the same total through 249,999 "t" texts and x elements plus the final "u".
    const Case cases[] = {
        {"entries_at_the_bound", "<Ornak>" + repeated("<E/>", 10'000) + "</Ornak>", 10'000, ""},
        {"entries_past_the_bound", "<Ornak>" + repeated("<E/>", 10'001) + "</Ornak>", 0, tooManyEntries},
        {"text_beside_the_entries_is_one_more", "<Ornak>" + repeated("<E/>", 10'000) + "Rest</Ornak>", 0,
         tooManyEntries},
        {"cdata_beside_the_entries_is_one_more",
         "<Ornak>" + repeated("<E/>", 10'000) + "<![CDATA[x]]></Ornak>", 0, tooManyEntries},
        {"blanks_and_comments_between_entries_are_no_entries",
         "<Ornak>" + repeated("<E/>\n  <!-- c -->\t", 10'000) + "</Ornak>", 10'000, ""},
        {"elements_at_the_bound", "<Ornak><E>" + repeated("<x/>", kInsideOneEntry) + "</E></Ornak>", 1, ""},
        {"elements_past_the_bound", "<Ornak><E>" + repeated("<x/>", kInsideOneEntry + 1) + "</E></Ornak>", 0,
         tooManyNodes},
        {"nested_elements_count_at_every_level",
         "<Ornak><E>" + repeated("<x><y/></x>", kInsideOneEntry / 2) + "<z/></E></Ornak>", 0, tooManyNodes},
        {"attributes_at_the_bound", "<Ornak><E" + attributes(kInsideOneEntry) + "/></Ornak>", 1, ""},
        {"attributes_past_the_bound", "<Ornak><E" + attributes(kInsideOneEntry + 1) + "/></Ornak>", 0,
         tooManyNodes},
        {"texts_between_elements_count",
         "<Ornak><E>" + repeated("t<x/>", kInsideOneEntry / 2) + "u</E></Ornak>", 0, tooManyNodes},
        {"blank_texts_between_elements_do_not",
         "<Ornak><E>" + repeated("<x/> ", kInsideOneEntry) + "</E></Ornak>", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(u"grenze.xml"_s, c.xml);
        const std::string message = importError(path);
        // An empty reason means the file must import. It is imported again to count entries,
        // because importError drops the list.
        if (c.reason.empty()) {
            ASSERT_EQ(message, std::string());
            EXPECT_EQ(fImporter.DoXMLImport(path)->Count(), c.entries);
        } else {
            EXPECT_THAT(message,
                        HasSubstr("Die Datei \"grenze.xml\" konnte nicht gelesen werden: " + c.reason));
        }
    }
}

// A field text may hold at most 4096 bytes, counted in UTF-8 after entities and CDATA are
// replaced. 2048 two-byte umlauts fill the limit and one more ASCII byte exceeds it, while 4096
// &amp; references count as 4096 one-byte ampersands. The limit holds for date and flag fields
// too. An element that is not a field is not read, so its 100,000 bytes pass.
TEST_F(ImporterTest, FieldTextsAreBoundedByTheirReplacedUtf8Bytes)
{
    const QByteArray umlaut = "\xC3\xA4"; // ä, two bytes
    struct Case
    {
        const char* name;
        QByteArray secondEntry;
        qsizetype notesLength; // in UTF-16 code units, when it imports
        std::string reason;
    };
    const Case cases[] = {
        {"at_the_bound", "<Notizen>" + QByteArray(4096, 'n') + "</Notizen>", 4096, ""},
        {"one_byte_past", "<Notizen>" + QByteArray(4097, 'n') + "</Notizen>", 0,
         "Das Feld \"Notizen\" des 2. Eintrags ist länger als 4 KiB"},
        {"umlauts_at_the_bound", "<Notizen>" + repeated(umlaut, 2048) + "</Notizen>", 2048, ""},
        {"umlauts_count_two_bytes", "<Notizen>" + repeated(umlaut, 2048) + "n</Notizen>", 0,
         "Das Feld \"Notizen\" des 2. Eintrags"},
        {"entities_count_as_replaced", "<Notizen>" + repeated("&amp;", 4096) + "</Notizen>", 4096, ""},
        {"cdata_is_a_text_too", "<Notizen><![CDATA[" + QByteArray(4097, 'n') + "]]></Notizen>", 0,
         "Das Feld \"Notizen\" des 2. Eintrags ist länger als 4 KiB"},
        {"date_field", "<Start>" + QByteArray(4097, '1') + "</Start>", 0,
         "Das Feld \"Start\" des 2. Eintrags ist länger als 4 KiB"},
        {"flag_field", "<istFlugleiter>" + QByteArray(4097, 't') + "</istFlugleiter>", 0,
         "Das Feld \"istFlugleiter\" des 2. Eintrags"},
        {"an_element_that_is_no_field_is_not_read",
         "<Unbekannt>" + QByteArray(100'000, 'u') + "</Unbekannt><Notizen>n</Notizen>", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first entry is valid, so each error must name the 2. entry, showing that entries are
        // counted from 1.
        const QString path = write(u"lang.xml"_s, "<Ornak><E><PilotenName>A</PilotenName></E><E>" +
                                                      c.secondEntry + "</E></Ornak>");
        const std::string message = importError(path);
        if (c.reason.empty()) {
            ASSERT_EQ(message, std::string());
            const auto list = fImporter.DoXMLImport(path);
            ASSERT_EQ(list->Count(), 2);
            // The length is in UTF-16 units, so 2048 umlauts give 2048, not their 4096 UTF-8
            // bytes.
            EXPECT_EQ(list->Items(1).Notizen.size(), c.notesLength);
        } else {
            EXPECT_THAT(message,
                        HasSubstr("Die Datei \"lang.xml\" konnte nicht gelesen werden: " + c.reason));
        }
    }
}
