/*
 * Converts the four code sets between their one-byte bit form and text. Each table is indexed by
 * ordinal and so follows the enum order; long labels are cut from the value names by a LabelRule,
 * short labels are single letters. The string functions walk ordinals 0 to highestOrdinal, and the
 * parsers turn a comma list of numbers back into bits, dropping anything unreadable or out of
 * range.
 */
#include "ViewerConst.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <optional>

namespace {

// The value names as declared; the long label is derived from them the way the
// logging app does it, so the two cannot drift apart.
struct LabelRule
{
    // Characters cut from the front of a value name, such as 4 for "fmt_".
    int prefixLength;
    // True where the rest holds underscores between words, as "bis_250g" becoming "bis 250g".
    bool underscoreToBlank;
};

constexpr std::array<const char16_t*, 8> modellTypNamen = {
    u"fmt_Motorflugzeug", u"fmt_Segler", u"fmt_Hubschrauber", u"fmt_Multikopter",
    u"fmt_Luftschiff",    u"fmt_Ballon", u"fmt_Gleitschirm",  u"fmt_Rakete"};
constexpr std::array<const char16_t*, 5> motorTypNamen = {u"mt_Ohne", u"mt_Elektrisch", u"mt_Verbrenner",
                                                          u"mt_Turbine", u"mt_Raketenantrieb"};
constexpr std::array<const char16_t*, 5> gewichtsNamen = {u"gk_bis_250g", u"gk_bis_2kg", u"kg_bis_12kg",
                                                          u"kg_bis_25kg", u"kg_bis_150kg"};
constexpr std::array<const char16_t*, 8> frequenzNamen = {u"f_2400MHz", u"f_35MHz",   u"f_40MHz",
                                                          u"f_868MHz",  u"f_1900MHz", u"f_5000MHz",
                                                          u"f_5800MHz", u"f_Sonstige"};
// Empty where the band has no name of its own in GHz.
constexpr std::array<const char16_t*, 8> frequenzGHzNamen = {u"2.4GHz", u"",       u"",       u"",
                                                             u"1.9GHz", u"5.0GHz", u"5.8GHz", u""};

constexpr std::array<char16_t, 8> ModellTypKurz = {u'F', u'S', u'H', u'M', u'L', u'B', u'G', u'R'};
constexpr std::array<char16_t, 5> MotorTypKurz = {u'O', u'E', u'V', u'T', u'R'};

QString labelFromName(const char16_t* name, LabelRule rule)
{
    // Example: "gk_bis_250g" with {3, true} gives "bis 250g"; "fmt_Segler" with {4, false} gives
    // "Segler".
    QString label = QString::fromUtf16(name).mid(rule.prefixLength);
    if (rule.underscoreToBlank)
        label.replace(u'_', u' ');
    return label;
}

// Labels (or numbers) of the ordinals in codes, ascending, joined with ", ".
template <typename Set, typename LabelOf>
QString codesAsString(Set codes, bool NurNummern, bool AlleWerte, QStringView numberSeparator,
                      LabelOf labelOf)
{
    QStringList parts;
    // AlleWerte lists every ordinal whatever the set holds; with ordinals 1 and 3 set for model
    // types this gives "1, 3" for numbers only, "Segler, Multikopter" by default, and
    // "0->Motorflugzeug, 1->Segler, ..." with AlleWerte.
    for (int ordinal = 0; ordinal <= Set::highestOrdinal; ++ordinal) {
        if (!AlleWerte && (codes.bits() & (1u << ordinal)) == 0)
            continue;
        if (NurNummern)
            parts.append(QString::number(ordinal));
        else if (AlleWerte)
            parts.append(QString::number(ordinal) + numberSeparator.toString() + labelOf(ordinal));
        else
            parts.append(labelOf(ordinal));
    }
    return parts.join(QStringLiteral(", "));
}

template <typename Set, std::size_t N>
QString codesAsShortString(Set codes, const std::array<char16_t, N>& letters)
{
    QStringList parts;
    for (int ordinal = 0; ordinal <= Set::highestOrdinal; ++ordinal) {
        // The letter table has one letter per ordinal, so ordinals 0 and 2 of the model types give
        // "F, H".
        if (codes.bits() & (1u << ordinal))
            parts.append(QString(QChar(letters[ordinal])));
    }
    return parts.join(QStringLiteral(", "));
}

int hexDigitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// One piece of a code list as an integer: blanks (code 32 only) before it, an
// optional sign, then decimal digits or hex digits after "$", "x", "X", "0x" or
// "0X", and nothing after. Values far outside any ordinal saturate, so neither
// a long digit string nor a sign can overflow.
std::optional<int> parseCodeNumber(QStringView piece)
{
    // A value reaching this cap stays there; since value times 16 plus 15 stays far below the int
    // range, the loop cannot overflow, and the cap lies above every ordinal so the result is still
    // out of range.
    constexpr int saturation = 1'000'000;
    qsizetype pos = 0;
    while (pos < piece.size() && piece[pos] == u' ')
        ++pos;
    bool negative = false;
    if (pos < piece.size() && (piece[pos] == u'+' || piece[pos] == u'-')) {
        negative = piece[pos] == u'-';
        ++pos;
    }
    int base = 10;
    // "$1F", "x1F" and "0x1F" all give 31; a lone "0" stays decimal.
    if (pos < piece.size() && (piece[pos] == u'$' || piece[pos] == u'x' || piece[pos] == u'X')) {
        base = 16;
        ++pos;
    } else if (pos + 1 < piece.size() && piece[pos] == u'0' &&
               (piece[pos + 1] == u'x' || piece[pos + 1] == u'X')) {
        base = 16;
        pos += 2;
    }
    const qsizetype firstDigit = pos;
    int value = 0;
    for (; pos < piece.size(); ++pos) {
        const int digit = hexDigitValue(piece[pos]);
        // A trailing blank, or a hex letter in a decimal piece, makes the whole piece unreadable.
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = std::min(value * base + digit, saturation);
    }
    // A piece of only blanks, a sign or a hex prefix has no digits and is rejected.
    if (pos == firstDigit)
        return std::nullopt;
    return negative ? -value : value;
}

template <typename Set> Set codesFromString(const QString& text)
{
    Set result;
    if (text.isEmpty())
        return result;
    for (QStringView piece : QStringView(text).split(u',')) {
        const auto number = parseCodeNumber(piece);
        // Example: for model types, "1, 3,9,abc,-2" sets ordinals 1 and 3; 9 and -2 are out of
        // range and "abc" is no number. Repeated numbers just set the same bit again.
        if (number && *number >= 0 && *number <= Set::highestOrdinal)
            result = Set::fromBits(static_cast<std::uint8_t>(result.bits() | (1u << *number)));
    }
    return result;
}

} // namespace

QString ModellTypCodesAsString(TFlugModellTypes codes, bool NurNummern, bool AlleWerte)
{
    return codesAsString(codes, NurNummern, AlleWerte, u"->", [](int i) {
        return labelFromName(modellTypNamen[i], {4, false});
    });
}

QString MotorTypCodesAsString(TModellMotorTypes codes, bool NurNummern, bool AlleWerte)
{
    // Motor types join number and label with "-" rather than "->", as "0-Ohne".
    return codesAsString(codes, NurNummern, AlleWerte, u"-", [](int i) {
        return labelFromName(motorTypNamen[i], {3, false});
    });
}

QString GewichtsCodesAsString(TGewichtsCodes codes, bool NurNummern, bool AlleWerte)
{
    return codesAsString(codes, NurNummern, AlleWerte, u"->", [](int i) {
        return labelFromName(gewichtsNamen[i], {3, true});
    });
}

QString FrequenzCodesAsString(TFrequenzCodes codes, bool NurNummern, bool AlleWerte, bool GHzNamen)
{
    return codesAsString(codes, NurNummern, AlleWerte, u"->", [GHzNamen](int i) {
        // With GHzNamen, bands that have a GHz name use it, such as "2.4GHz" for ordinal 0; the
        // others fall back to their long label, like "35MHz".
        if (GHzNamen && *frequenzGHzNamen[i] != u'\0')
            return QString::fromUtf16(frequenzGHzNamen[i]);
        return labelFromName(frequenzNamen[i], {2, true});
    });
}

QString ModellTypCodesAsShortString(TFlugModellTypes codes)
{
    return codesAsShortString(codes, ModellTypKurz);
}

QString MotorTypCodesAsShortString(TModellMotorTypes codes)
{
    return codesAsShortString(codes, MotorTypKurz);
}

TFlugModellTypes StringToModellTypCodes(const QString& text)
{
    return codesFromString<TFlugModellTypes>(text);
}

TModellMotorTypes StringToMotorTypCodes(const QString& text)
{
    return codesFromString<TModellMotorTypes>(text);
}

TGewichtsCodes StringToGewichtsCodes(const QString& text)
{
    return codesFromString<TGewichtsCodes>(text);
}

TFrequenzCodes StringToFrequenzCodes(const QString& text)
{
    return codesFromString<TFrequenzCodes>(text);
}
