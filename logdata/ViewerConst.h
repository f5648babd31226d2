#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>

// The ordinals are part of the flight-log file format: the logging app writes
// them as numbers, so the values must never be reordered.
enum class TFlugModellTyp : std::uint8_t
{
    fmt_Motorflugzeug = 0,
    fmt_Segler = 1,
    fmt_Hubschrauber = 2,
    fmt_Multikopter = 3,
    fmt_Luftschiff = 4,
    fmt_Ballon = 5,
    fmt_Gleitschirm = 6,
    fmt_Rakete = 7,
};

enum class TModellMotorTyp : std::uint8_t
{
    mt_Ohne = 0,
    mt_Elektrisch = 1,
    mt_Verbrenner = 2,
    mt_Turbine = 3,
    mt_Raketenantrieb = 4,
};

enum class TGewichtsKlasse : std::uint8_t
{
    gk_bis_250g = 0,
    gk_bis_2kg = 1,
    kg_bis_12kg = 2,
    kg_bis_25kg = 3,
    kg_bis_150kg = 4,
};

enum class TFrequenz : std::uint8_t
{
    f_2400MHz = 0,
    f_35MHz = 1,
    f_40MHz = 2,
    f_868MHz = 3,
    f_1900MHz = 4,
    f_5000MHz = 5,
    f_5800MHz = 6,
    f_Sonstige = 7,
};

// A set of enumeration values in one byte: bit n stands for the value with ordinal n.
template <typename Enum, int HighestOrdinal> class TCodeSet
{
public:
    static constexpr int highestOrdinal = HighestOrdinal;

    constexpr TCodeSet() = default;
    constexpr TCodeSet(std::initializer_list<Enum> values)
    {
        for (Enum v : values)
            include(v);
    }
    static constexpr TCodeSet fromBits(std::uint8_t bits)
    {
        TCodeSet s;
        s.fBits = bits & mask();
        return s;
    }

    constexpr void include(Enum v) { fBits |= bit(v); }
    constexpr void exclude(Enum v) { fBits &= static_cast<std::uint8_t>(~bit(v)); }
    constexpr bool contains(Enum v) const { return (fBits & bit(v)) != 0; }
    constexpr bool isEmpty() const { return fBits == 0; }
    constexpr std::uint8_t bits() const { return fBits; }

    friend constexpr bool operator==(TCodeSet, TCodeSet) = default;

private:
    static constexpr std::uint8_t bit(Enum v)
    {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(v));
    }
    static constexpr std::uint8_t mask()
    {
        return static_cast<std::uint8_t>((1u << (HighestOrdinal + 1)) - 1u);
    }

    std::uint8_t fBits = 0;
};

using TFlugModellTypes = TCodeSet<TFlugModellTyp, 7>;
using TModellMotorTypes = TCodeSet<TModellMotorTyp, 4>;
using TGewichtsCodes = TCodeSet<TGewichtsKlasse, 4>;
using TFrequenzCodes = TCodeSet<TFrequenz, 7>;

static_assert(sizeof(TFlugModellTypes) == 1 && sizeof(TModellMotorTypes) == 1 &&
              sizeof(TGewichtsCodes) == 1 && sizeof(TFrequenzCodes) == 1);

// Set to text: labels (or numbers) in ascending ordinal order, joined with ", ".
QString ModellTypCodesAsString(TFlugModellTypes codes, bool NurNummern, bool AlleWerte);
QString MotorTypCodesAsString(TModellMotorTypes codes, bool NurNummern, bool AlleWerte);
QString GewichtsCodesAsString(TGewichtsCodes codes, bool NurNummern, bool AlleWerte);
QString FrequenzCodesAsString(TFrequenzCodes codes, bool NurNummern, bool AlleWerte, bool GHzNamen);
QString ModellTypCodesAsShortString(TFlugModellTypes codes);
QString MotorTypCodesAsShortString(TModellMotorTypes codes);

// Text to set: a comma list of numbers; pieces that are no number in range are skipped.
TFlugModellTypes StringToModellTypCodes(const QString& text);
TModellMotorTypes StringToMotorTypCodes(const QString& text);
TGewichtsCodes StringToGewichtsCodes(const QString& text);
TFrequenzCodes StringToFrequenzCodes(const QString& text);
