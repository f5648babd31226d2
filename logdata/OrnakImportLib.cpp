#include "OrnakImportLib.h"

#include "RegionalFormat.h"
#include "TextTrim.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

char16_t foldAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

bool hasEnd(TDateTime value)
{
    return value - std::trunc(value) > 0;
}

bool isOpen(const TOrnakEintrag& e)
{
    return DateTimeUtil::timePartIsZero(e.Ende) || e.Ende == e.Start;
}

bool sameEntry(const TOrnakEintrag& e, const TOrnakEintrag& n)
{
    return DateTimeUtil::sameDateTime(e.Start, n.Start) &&
           SameTextAscii(e.Modellbezeichnung(), n.Modellbezeichnung()) && SameTextAscii(e.Pilot, n.Pilot) &&
           e.GewichtsCodes == n.GewichtsCodes && SameTextAscii(e.Aufstiegsort, n.Aufstiegsort) &&
           e.FrequenzCodes == n.FrequenzCodes && e.istFlugleiter == n.istFlugleiter &&
           e.hatSchulungsnachweis == n.hatSchulungsnachweis && SameTextAscii(e.Kanal, n.Kanal);
}

void checkIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw std::out_of_range("TListOfEintraege: index " + std::to_string(index) + " outside 0.." +
                                std::to_string(count - 1));
}

} // namespace

int CompareTextAscii(const QString& a, const QString& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t l = foldAscii(a[i].unicode());
        const char16_t r = foldAscii(b[i].unicode());
        if (l != r)
            return l < r ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool SameTextAscii(const QString& a, const QString& b)
{
    return a.size() == b.size() && CompareTextAscii(a, b) == 0;
}

QString TOrnakEintrag::Modellbezeichnung() const
{
    return istFlugleiter ? QStringLiteral("Flugleiter") : fModellbezeichnung;
}

QString TOrnakEintrag::GetTypBezeichnung(int kind) const
{
    switch (kind) {
    case 1:
        return ModellTypCodesAsString(ModellTypCodes, false, false);
    case 2:
        return ModellTypCodesAsShortString(ModellTypCodes);
    default:
        return QStringLiteral("FEHLER");
    }
}

QString TOrnakEintrag::GetMotorBezeichnung(int kind) const
{
    switch (kind) {
    case 1:
        return MotorTypCodesAsString(MotorTypCodes, false, false);
    case 2:
        return MotorTypCodesAsShortString(MotorTypCodes);
    default:
        return QStringLiteral("FEHLER");
    }
}

QString TOrnakEintrag::GewichtsBezeichnung() const
{
    return GewichtsCodesAsString(GewichtsCodes, false, false);
}

QString TOrnakEintrag::FrequenzBezeichnung() const
{
    QString text = FrequenzCodesAsString(FrequenzCodes, false, false, true);
    if (!Kanal.isEmpty())
        text += QStringLiteral(" / ") + Kanal;
    return text;
}

QString TOrnakEintrag::StartAsString() const
{
    return Start > 0 ? DateTimeUtil::formatDayMonthYearHourMinute(Start, TRegionalFormat::current())
                     : QString();
}

QString TOrnakEintrag::EndeAsString() const
{
    return Ende > 0 ? DateTimeUtil::formatDayMonthYearHourMinute(Ende, TRegionalFormat::current())
                    : QString();
}

QString TOrnakEintrag::GetModellBezOnly() const
{
    const QString trimmed = TrimBlanksAndControls(fModellbezeichnung);
    const qsizetype slash = trimmed.indexOf(u'/');
    return slash < 0 ? trimmed : TrimBlanksAndControls(trimmed.left(slash));
}

TOrnakEintrag& TListOfEintraege::Items(int index) const
{
    checkIndex(index, Count());
    return *fItems[static_cast<std::size_t>(index)];
}

void TListOfEintraege::Add(std::unique_ptr<TOrnakEintrag> entry)
{
    // A null entry would only crash a later reader far from its cause.
    if (!entry)
        throw std::invalid_argument("TListOfEintraege: cannot add a null entry");
    fItems.push_back(std::move(entry));
}

std::unique_ptr<TOrnakEintrag> TListOfEintraege::Extract(int index)
{
    checkIndex(index, Count());
    const auto it = fItems.begin() + index;
    std::unique_ptr<TOrnakEintrag> entry = std::move(*it);
    fItems.erase(it);
    return entry;
}

void TListOfEintraege::Clear()
{
    fItems.clear();
}

void TListOfEintraege::Sort(const std::function<int(const TOrnakEintrag&, const TOrnakEintrag&)>& comparison)
{
    // Stable, so that rows equal on every key keep their place on the board.
    std::stable_sort(fItems.begin(), fItems.end(),
                     [&comparison](const auto& l, const auto& r) { return comparison(*l, *r) < 0; });
}

bool TListOfEintraege::isInList(const TOrnakEintrag& newEintrag, std::int32_t& EndeChanged)
{
    EndeChanged = -1;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        TOrnakEintrag& known = *fItems[static_cast<std::size_t>(i)];
        if (!sameEntry(known, newEintrag))
            continue;
        if (isOpen(known) && hasEnd(newEintrag.Ende)) {
            known.Ende = newEintrag.Ende;
            known.Notizen = newEintrag.Notizen;
            EndeChanged = i;
        }
        return true;
    }
    return false;
}

void TListOfEintraege::DoSort()
{
    const bool siteFirst = fSortFirstGelaende;
    Sort([siteFirst](const TOrnakEintrag& l, const TOrnakEintrag& r) {
        if (siteFirst) {
            if (const int bySite = CompareTextAscii(l.Aufstiegsort, r.Aufstiegsort))
                return bySite;
        }
        if (const int byStart = DateTimeUtil::compareDateTime(r.Start, l.Start))
            return byStart;
        return CompareTextAscii(l.Pilot, r.Pilot);
    });
}
