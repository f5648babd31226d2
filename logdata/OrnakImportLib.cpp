/*
 * Holds the imported entries as an owned list and answers isInList, which finds an already known
 * entry and may take over its end, through a hash index built on first need. The index maps
 * matchKey to a bucket of list positions kept in ascending order, and keyOf remembers the key each
 * position was indexed under so that it can be removed again. Items hands out writable entries, so
 * their positions are hashed again before the next lookup, or the whole index is dropped when too
 * many were handed out. Add extends the index, while Extract, Clear and Sort drop it.
 */
#include "OrnakImportLib.h"

#include "RegionalFormat.h"
#include "text/TextAscii.h"
#include "text/TextTrim.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

bool hasEnd(TDateTime value)
{
    // Only a positive value with a time of day counts: 45000.5 gives 0.5, a whole day gives 0, and
    // a negative value with a fraction gives a negative difference.
    return value - std::trunc(value) > 0;
}

bool isOpen(const TOrnakEintrag& e)
{
    // An end with no time of day, including 0 for "not set", or an end equal to the start counts
    // as still open.
    return DateTimeUtil::timePartIsZero(e.Ende) || e.Ende == e.Start;
}

bool sameEntry(const TOrnakEintrag& e, const TOrnakEintrag& n)
{
    // Modellbezeichnung is compared rather than the stored model text, so two Flugleiter entries
    // match whatever model text they carry.
    return DateTimeUtil::sameDateTime(e.Start, n.Start) &&
           SameTextAscii(e.Modellbezeichnung(), n.Modellbezeichnung()) && SameTextAscii(e.Pilot, n.Pilot) &&
           e.GewichtsCodes == n.GewichtsCodes && SameTextAscii(e.Aufstiegsort, n.Aufstiegsort) &&
           e.FrequenzCodes == n.FrequenzCodes && e.istFlugleiter == n.istFlugleiter &&
           e.hatSchulungsnachweis == n.hatSchulungsnachweis && SameTextAscii(e.Kanal, n.Kanal);
}

void hashCombine(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// Equal for every text SameTextAscii calls equal.
std::size_t hashFolded(const QString& text)
{
    // 64-bit FNV-1a on every target; a 32-bit size_t keeps the low half.
    std::uint64_t h = 1469598103934665603ULL;
    for (const QChar c : text) {
        h ^= FoldAscii(c.unicode());
        h *= 1099511628211ULL;
    }
    return static_cast<std::size_t>(h);
}

// Equal for any two entries sameEntry calls the same; empty when the start
// stands for no date-time, which is never the same as anything.
std::optional<std::size_t> matchKey(const TOrnakEintrag& e)
{
    const std::optional<std::int64_t> start = DateTimeUtil::wholeMilliseconds(e.Start);
    if (!start)
        return std::nullopt;
    // The start goes in as whole milliseconds, so starts that sameDateTime calls equal hash alike
    // even if the doubles differ slightly. Only start, pilot, model name and the Flugleiter flag
    // are hashed, all of them fields sameEntry also compares; sameEntry decides on the rest within
    // the bucket.
    std::size_t h = std::hash<std::int64_t>()(*start);
    hashCombine(h, hashFolded(e.Pilot));
    hashCombine(h, hashFolded(e.Modellbezeichnung()));
    hashCombine(h, e.istFlugleiter ? 1 : 0);
    return h;
}

void checkIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw std::out_of_range("TListOfEintraege: index " + std::to_string(index) + " outside 0.." +
                                std::to_string(count - 1));
}

} // namespace

QString TOrnakEintrag::Modellbezeichnung() const
{
    return istFlugleiter ? QStringLiteral("Flugleiter") : fModellbezeichnung;
}

QString TOrnakEintrag::GetTypBezeichnung(int kind) const
{
    switch (kind) {
    // kind 1 gives the long text, 2 the short one, anything else "FEHLER".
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
    // The channel, when set, is appended after " / ".
    if (!Kanal.isEmpty())
        text += QStringLiteral(" / ") + Kanal;
    return text;
}

QString TOrnakEintrag::StartAsString() const
{
    // 0 ("not set") and negative values give an empty text rather than a date.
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
    // Uses the stored model text, not Modellbezeichnung, and keeps what precedes the first slash:
    // " Cub / 2m " gives "Cub".
    const QString trimmed = TrimBlanksAndControls(fModellbezeichnung);
    const qsizetype slash = trimmed.indexOf(u'/');
    return slash < 0 ? trimmed : TrimBlanksAndControls(trimmed.left(slash));
}

const TOrnakEintrag& TListOfEintraege::at(int index) const
{
    // A const reference cannot change the entry's key, so at leaves the index alone.
    checkIndex(index, Count());
    return *fItems[static_cast<std::size_t>(index)];
}

TOrnakEintrag& TListOfEintraege::Items(int index) const
{
    checkIndex(index, Count());
    // The entry may be changed through the returned reference, so its position is recorded for
    // ensureIndex to hash again. With 400 entries the limit is 116: once more positions than that
    // are recorded, the next call drops the index, and later calls record nothing until it is
    // built again.
    if (fIndex) {
        // Hashing a few handed-out entries again is cheap; after a pass over
        // much of the list (the board being filled) building afresh is cheaper.
        if (fHandedOut.size() > fItems.size() / 4 + 16)
            dropIndex();
        else
            fHandedOut.push_back(index);
    }
    return *fItems[static_cast<std::size_t>(index)];
}

void TListOfEintraege::Add(std::unique_ptr<TOrnakEintrag> entry)
{
    // A null entry would only crash a later reader far from its cause.
    if (!entry)
        throw std::invalid_argument("TListOfEintraege: cannot add a null entry");
    fItems.push_back(std::move(entry));
    if (fIndex) {
        // An empty slot first, so that keyOf stays as long as the list.
        fIndex->keyOf.emplace_back();
        indexPosition(Count() - 1); // the highest position, so each bucket stays in list order
    }
}

std::unique_ptr<TOrnakEintrag> TListOfEintraege::Extract(int index)
{
    checkIndex(index, Count());
    const auto it = fItems.begin() + index;
    std::unique_ptr<TOrnakEintrag> entry = std::move(*it);
    fItems.erase(it);
    // Erasing shifts every later position down by one, so the positions in the buckets no longer
    // fit.
    dropIndex();
    return entry;
}

void TListOfEintraege::Clear()
{
    fItems.clear();
    dropIndex();
}

void TListOfEintraege::Sort(const std::function<int(const TOrnakEintrag&, const TOrnakEintrag&)>& comparison)
{
    // Sorting moves entries, so positions in the index would point at other entries.
    dropIndex();
    // Stable, so that rows equal on every key keep their place on the board.
    std::stable_sort(fItems.begin(), fItems.end(),
                     [&comparison](const auto& l, const auto& r) { return comparison(*l, *r) < 0; });
}

bool TListOfEintraege::isInList(const TOrnakEintrag& newEintrag, std::int32_t& EndeChanged)
{
    // Stays -1 unless an end is taken over; then it is the position of the updated entry.
    EndeChanged = -1;
    const std::optional<std::size_t> key = matchKey(newEintrag);
    if (!key)
        return false;
    ensureIndex();
    const auto bucket = fIndex->buckets.find(*key);
    if (bucket == fIndex->buckets.end())
        return false;
    // The bucket is in list order, so the first match is the one a scan finds.
    for (const int i : bucket->second) {
        TOrnakEintrag& known = *fItems[static_cast<std::size_t>(i)];
        if (!sameEntry(known, newEintrag))
            continue;
        // A match is reported even when nothing is taken over, because the known entry already has
        // an end or the new one has none. Changing Ende and Notizen does not touch the key, so the
        // index needs no update.
        if (isOpen(known) && hasEnd(newEintrag.Ende)) {
            known.Ende = newEintrag.Ende;
            known.Notizen = newEintrag.Notizen;
            EndeChanged = i;
        }
        return true;
    }
    return false;
}

void TListOfEintraege::ensureIndex()
{
    if (!fIndex) {
        fIndex.emplace();
        fIndex->keyOf.resize(fItems.size());
        fIndex->buckets.reserve(fItems.size());
        // Keys computed from the current contents already reflect every earlier change, so the
        // recorded positions are cleared rather than hashed again.
        for (int i = 0; i < Count(); ++i)
            indexPosition(i);
        fHandedOut.clear();
        return;
    }
    std::vector<int> handedOut;
    handedOut.swap(fHandedOut);
    // Sorted and made unique so that a position handed out several times is hashed again only
    // once.
    std::sort(handedOut.begin(), handedOut.end());
    handedOut.erase(std::unique(handedOut.begin(), handedOut.end()), handedOut.end());
    for (const int position : handedOut) {
        // Removed under its old key first, since the changed entry may now hash elsewhere.
        unindexPosition(position);
        indexPosition(position);
    }
}

void TListOfEintraege::indexPosition(int position)
{
    const std::optional<std::size_t> key = matchKey(*fItems[static_cast<std::size_t>(position)]);
    fIndex->keyOf[static_cast<std::size_t>(position)] = key;
    if (!key)
        return;
    std::vector<int>& bucket = fIndex->buckets[*key];
    // lower_bound keeps the bucket ascending even when an earlier position is indexed again.
    bucket.insert(std::lower_bound(bucket.begin(), bucket.end(), position), position);
}

void TListOfEintraege::unindexPosition(int position)
{
    // The stored key is used, not matchKey, because the entry may have changed since it was
    // indexed.
    std::optional<std::size_t>& key = fIndex->keyOf[static_cast<std::size_t>(position)];
    if (!key)
        return;
    const auto bucket = fIndex->buckets.find(*key);
    if (bucket != fIndex->buckets.end()) {
        std::vector<int>& positions = bucket->second;
        positions.erase(std::remove(positions.begin(), positions.end(), position), positions.end());
        if (positions.empty())
            fIndex->buckets.erase(bucket);
    }
    key.reset();
}

void TListOfEintraege::dropIndex() const
{
    // const so that the const Items can drop the index.
    fIndex.reset();
    fHandedOut.clear();
}

void TListOfEintraege::DoSort()
{
    const bool siteFirst = fSortFirstGelaende;
    Sort([siteFirst](const TOrnakEintrag& l, const TOrnakEintrag& r) {
        if (siteFirst) {
            if (const int bySite = CompareTextAscii(l.Aufstiegsort, r.Aufstiegsort))
                return bySite;
        }
        // Arguments are swapped, so the latest start comes first, and starts that stand for no
        // date-time, which compareDateTime puts first, end up last.
        if (const int byStart = DateTimeUtil::compareDateTime(r.Start, l.Start))
            return byStart;
        // Ties on start are broken by pilot in ascending order.
        return CompareTextAscii(l.Pilot, r.Pilot);
    });
}
