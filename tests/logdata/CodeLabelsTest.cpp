/*
 * Tests the text forms of the four code sets (model type, motor type, weight class and frequency
 * band) and the parsing of comma-separated number lists back into them. From the expectations, the
 * second flag of the formatters gives numbers only, and the third lists every value of the enum
 * with its number whatever the set holds. For bands a fourth flag picks between the GHz and the
 * MHz spelling. The parse table feeds one text to all four parsers: model types and bands share an
 * expected bit mask over values 0..7, while motor types and weights share one over 0..4.
 */
#include "QtPrinters.h"
#include "logdata/ViewerConst.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using FM = TFlugModellTyp;
using MT = TModellMotorTyp;
using GK = TGewichtsKlasse;
using FQ = TFrequenz;

// The ordinals are written into flight-log files; a reorder breaks every file.
static_assert(static_cast<int>(FM::fmt_Rakete) == 7 && static_cast<int>(MT::mt_Raketenantrieb) == 4 &&
              static_cast<int>(GK::kg_bis_12kg) == 2 && static_cast<int>(FQ::f_Sonstige) == 7);

// Each formatter is called with both number modes, so neither mode may produce text for an empty
// set.
TEST(CodeLabels, EmptySetGivesEmptyTextUnlessAllValuesAreListed)
{
    for (bool nurNummern : {false, true}) {
        SCOPED_TRACE(nurNummern);
        EXPECT_EQ(ModellTypCodesAsString({}, nurNummern, false), QString());
        EXPECT_EQ(MotorTypCodesAsString({}, nurNummern, false), QString());
        EXPECT_EQ(GewichtsCodesAsString({}, nurNummern, false), QString());
        EXPECT_EQ(FrequenzCodesAsString({}, nurNummern, false, true), QString());
    }
    EXPECT_EQ(ModellTypCodesAsShortString({}), QString());
    EXPECT_EQ(MotorTypCodesAsShortString({}), QString());
    // With the all-values flag the set is ignored, which is why an empty set still yields the full
    // weight list.
    EXPECT_EQ(GewichtsCodesAsString({}, false, true),
              u"0->bis 250g, 1->bis 2kg, 2->bis 12kg, 3->bis 25kg, 4->bis 150kg"_s);
}

TEST(CodeLabels, ModelTypesInEveryMode)
{
    const TFlugModellTypes codes{FM::fmt_Segler, FM::fmt_Motorflugzeug};
    // Names follow enum order, not insertion order: Segler was given first but is listed after
    // Motorflugzeug (0).
    EXPECT_EQ(ModellTypCodesAsString(codes, false, false), u"Motorflugzeug, Segler"_s);
    EXPECT_EQ(ModellTypCodesAsShortString(codes), u"F, S"_s);
    EXPECT_EQ(ModellTypCodesAsString(codes, true, false), u"0, 1"_s);
    // With the all-values flag the two given codes play no part; every value from 0 to 7 is
    // listed.
    EXPECT_EQ(ModellTypCodesAsString(codes, false, true),
              u"0->Motorflugzeug, 1->Segler, 2->Hubschrauber, 3->Multikopter, 4->Luftschiff, 5->Ballon, "_s
              u"6->Gleitschirm, 7->Rakete"_s);
    EXPECT_EQ(ModellTypCodesAsString(codes, true, true), u"0, 1, 2, 3, 4, 5, 6, 7"_s);
    // 0xFF sets bits 0..7, one for each of the eight model types, so every short letter appears.
    EXPECT_EQ(ModellTypCodesAsShortString(TFlugModellTypes::fromBits(0xFF)), u"F, S, H, M, L, B, G, R"_s);
}

TEST(CodeLabels, MotorTypesUseAPlainDashWithAllValues)
{
    // Motor types join number and name with a single "-", while the other sets use "->".
    EXPECT_EQ(MotorTypCodesAsString({}, false, true),
              u"0-Ohne, 1-Elektrisch, 2-Verbrenner, 3-Turbine, 4-Raketenantrieb"_s);
    // 0x1F sets bits 0..4, the five motor types.
    EXPECT_EQ(MotorTypCodesAsShortString(TModellMotorTypes::fromBits(0x1F)), u"O, E, V, T, R"_s);
    EXPECT_EQ(MotorTypCodesAsString({MT::mt_Turbine}, false, false), u"Turbine"_s);
}

TEST(CodeLabels, WeightClassesAndBandsTurnUnderscoresIntoBlanks)
{
    // The enum name kg_bis_150kg comes out as "bis 150kg", with its underscores turned into blanks
    // and the prefix dropped.
    EXPECT_EQ(GewichtsCodesAsString({GK::kg_bis_150kg}, false, false), u"bis 150kg"_s);
    EXPECT_EQ(GewichtsCodesAsString({GK::gk_bis_250g, GK::kg_bis_12kg}, false, false),
              u"bis 250g, bis 12kg"_s);

    const TFrequenzCodes bands{FQ::f_2400MHz, FQ::f_Sonstige};
    // With the last flag true the 2400 MHz band is written "2.4GHz"; with false it keeps
    // "2400MHz".
    EXPECT_EQ(FrequenzCodesAsString(bands, false, false, true), u"2.4GHz, Sonstige"_s);
    EXPECT_EQ(FrequenzCodesAsString(bands, false, false, false), u"2400MHz, Sonstige"_s);
    EXPECT_EQ(FrequenzCodesAsString({}, false, true, true),
              u"0->2.4GHz, 1->35MHz, 2->40MHz, 3->868MHz, 4->1.9GHz, 5->5.0GHz, 6->5.8GHz, 7->Sonstige"_s);
    EXPECT_EQ(
        FrequenzCodesAsString({}, false, true, false),
        u"0->2400MHz, 1->35MHz, 2->40MHz, 3->868MHz, 4->1900MHz, 5->5000MHz, 6->5800MHz, 7->Sonstige"_s);
}

struct ParseCase
{
    const char* name;
    QString text;
    std::uint8_t modelBits; // StringToModellTypCodes / StringToFrequenzCodes (0..7)
    std::uint8_t motorBits; // StringToMotorTypCodes / StringToGewichtsCodes (0..4)
};

class CodeListParsing : public ::testing::TestWithParam<ParseCase>
{
};

// Bit n of an expected mask means value n was read, so 0b110 stands for the values 1 and 2.
TEST_P(CodeListParsing, ReadsOnlyWellFormedNumbersInRange)
{
    const ParseCase& c = GetParam();
    EXPECT_EQ(StringToModellTypCodes(c.text).bits(), c.modelBits);
    EXPECT_EQ(StringToFrequenzCodes(c.text).bits(), c.modelBits);
    EXPECT_EQ(StringToMotorTypCodes(c.text).bits(), c.motorBits);
    EXPECT_EQ(StringToGewichtsCodes(c.text).bits(), c.motorBits);
}

// Worked cases: in "1 ,2" the blank after the digits spoils "1 ", so only 2 remains (0b100). In
// "5,9" the 5 fits the 0..7 sets (bit 5) but not the 0..4 sets, and 9 fits neither. In
// "$a,$F,0x07" 10 and 15 are out of range and only 7 survives, which is valid in the big sets
// alone. In the huge cases, values that overflow are dropped and later pieces still count.
INSTANTIATE_TEST_SUITE_P(
    Grammar, CodeListParsing,
    ::testing::Values(
        ParseCase{"plain_list", u"1,2"_s, 0b110, 0b110},
        ParseCase{"blank_before_piece", u"1, 2"_s, 0b110, 0b110},
        ParseCase{"blank_after_digits_spoils_piece", u"1 ,2"_s, 0b100, 0b100},
        ParseCase{"out_of_range_for_small_sets", u"5,9"_s, 0b100000, 0}, ParseCase{"negative", u"-1"_s, 0, 0},
        ParseCase{"minus_zero", u"-0"_s, 0b1, 0b1}, ParseCase{"plus_sign", u"+3"_s, 0b1000, 0b1000},
        ParseCase{"seven_only_in_big_sets", u"7"_s, 0b10000000, 0},
        ParseCase{"range_edges", u"0,4,7,8"_s, 0b10010001, 0b10001}, ParseCase{"empty_text", QString(), 0, 0},
        ParseCase{"only_commas", u",,"_s, 0, 0}, ParseCase{"duplicates", u"3,3,03"_s, 0b1000, 0b1000},
        ParseCase{"hex_prefixes", u"$1,x2,X3,0x4,0X5"_s, 0b111110, 0b11110},
        ParseCase{"hex_digits_any_case", u"$a,$F,0x07"_s, 0b10000000, 0},
        ParseCase{"signed_hex", u"-$1,+$2"_s, 0b100, 0b100},
        ParseCase{"prefix_without_digits", u"$,0x,x,-,+"_s, 0, 0},
        ParseCase{"zero_alone_is_decimal", u"0"_s, 0b1, 0b1},
        ParseCase{"decimal_rejects_hex_digit", u"1a"_s, 0, 0},
        ParseCase{"tab_is_not_a_blank", u"\t1,2"_s, 0b100, 0b100},
        ParseCase{"leading_blanks_then_sign", u"   -0,  +1"_s, 0b11, 0b11},
        ParseCase{"sign_then_blank", u"- 1"_s, 0, 0}, ParseCase{"double_sign", u"--1,+-2"_s, 0, 0},
        ParseCase{"huge_decimal", u"99999999999999999999999999,1"_s, 0b10, 0b10},
        ParseCase{"huge_negative", u"-2147483648,-99999999999999999999"_s, 0, 0},
        ParseCase{"huge_hex", u"$FFFFFFFFFFFFFFFFFFFF,0x80000000,2"_s, 0b100, 0b100},
        ParseCase{"garbage", u"abc,1.5,1e0,ä,2"_s, 0b100, 0b100},
        ParseCase{"non_ascii_digits", u"\u0663,\uFF11"_s, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A 100000-digit piece must be dropped without spoiling the list: the following "1" still gives
// bit 1. A hex prefix followed by 100000 digits yields nothing.
TEST(CodeListParsing, VeryLongDigitStringIsSkipped)
{
    const QString huge = QString(100000, u'9') + u",1"_s;
    EXPECT_EQ(StringToModellTypCodes(huge).bits(), 0b10);
    EXPECT_EQ(StringToModellTypCodes(u"0x"_s + QString(100000, u'F')).bits(), 0);
}

} // namespace
