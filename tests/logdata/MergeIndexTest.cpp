// The list finds known entries through an index; these cases check it against
// a plain scan of the list under the same-entry rule, on random merges.
#include "QtPrinters.h"
#include "logdata/OrnakImportLib.h"
#include "text/TextAscii.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

// The same-entry rule written out field by field, as the oracle.
bool scanSame(const TOrnakEintrag& e, const TOrnakEintrag& n)
{
    // Ende, Notizen and the model and motor type codes are not part of the key, so two same
    // entries may differ in them. The texts go through SameTextAscii, which EntryMaker's case
    // variants exercise.
    return DateTimeUtil::sameDateTime(e.Start, n.Start) &&
           SameTextAscii(e.Modellbezeichnung(), n.Modellbezeichnung()) && SameTextAscii(e.Pilot, n.Pilot) &&
           e.GewichtsCodes == n.GewichtsCodes && SameTextAscii(e.Aufstiegsort, n.Aufstiegsort) &&
           e.FrequenzCodes == n.FrequenzCodes && e.istFlugleiter == n.istFlugleiter &&
           e.hatSchulungsnachweis == n.hatSchulungsnachweis && SameTextAscii(e.Kanal, n.Kanal);
}

// Only the first same entry is considered. changed stays -1 unless that entry is open and the new
// end has a time of day. In that case the end and notes are handed over and changed holds the
// index.
bool scanIsInList(std::vector<TOrnakEintrag>& list, const TOrnakEintrag& n, std::int32_t& changed)
{
    changed = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        TOrnakEintrag& known = list[i];
        if (!scanSame(known, n))
            continue;
        // Open means the end has no time part or equals the start, as a freshly made entry's end
        // often does.
        const bool open = DateTimeUtil::timePartIsZero(known.Ende) || known.Ende == known.Start;
        // The fraction left after truncation is the time of day. For example, 45794.5 leaves 0.5
        // and is taken over, while 45794.0 leaves 0 and is not. A NaN end fails the comparison and
        // is never taken.
        if (open && n.Ende - std::trunc(n.Ende) > 0) {
            known.Ende = n.Ende;
            known.Notizen = n.Notizen;
            changed = static_cast<std::int32_t>(i);
        }
        return true;
    }
    return false;
}

// Few values per field, so that equal keys, near misses and ASCII case
// variants meet often.
class EntryMaker
{
public:
    // Seeded per case, so every case draws the same data on every run.
    explicit EntryMaker(unsigned seed) : fRandom(seed) {}

    TOrnakEintrag make()
    {
        static const QString pilots[] = {u"Meier"_s,  u"MEIER"_s,  u"meier"_s,  u"Meyer"_s,
                                         u"Müller"_s, u"MÜLLER"_s, u"Anders"_s, QString()};
        static const QString models[] = {u"Extra 330"_s, u"EXTRA 330"_s, u"Extra 300"_s, QString()};
        static const QString sites[] = {u"Südhang"_s, u"SÜDHANG"_s, u"südhang"_s, u"Nordhang"_s};
        static const QString channels[] = {u"K12"_s, u"k12"_s, u"K13"_s, QString()};
        // One millisecond as a fraction of a day.
        constexpr double ms = 1.0 / 86'400'000.0;
        const TDateTime day = 45794.0;
        TOrnakEintrag e;
        e.Pilot = pick(pilots);
        e.setModellbezeichnung(pick(models));
        e.Aufstiegsort = pick(sites);
        e.Kanal = pick(channels);
        // 1 in 12 each gets a NaN, zero or negative start. The other 9 in 12 get a whole hour from
        // 8 to 11 on the day, plus jitter.
        switch (below(12)) {
        case 0:
            e.Start = std::numeric_limits<double>::quiet_NaN();
            break;
        case 1:
            e.Start = 0.0;
            break;
        case 2:
            // Gives -1.0, -1.25 or -1.5.
            e.Start = -1.0 - below(3) / 4.0; // before the epoch: day and fraction part ways
            break;
        default: {
            // A handful of minutes, sometimes moved by less than or by a whole millisecond.
            const double jitter[] = {0.0, 0.0, 0.3 * ms, 0.7 * ms, 1.0 * ms};
            // Starts then differ by less than a millisecond, by exactly one, or not at all. 0
            // appears twice to make exact matches likelier.
            e.Start = day + (8 + below(4)) / 24.0 + jitter[below(5)];
        }
        }
        // The first three kinds have no time part or equal the start, so stored entries with them
        // count as open. The fourth is a time from 12 to 17 o'clock.
        switch (below(4)) {
        case 0:
            e.Ende = 0.0;
            break;
        case 1:
            e.Ende = day;
            break;
        case 2:
            e.Ende = e.Start;
            break;
        default:
            e.Ende = day + (12 + below(6)) / 24.0;
        }
        // Varied notes make a handover visible in expectSameLists.
        e.Notizen = QString::number(below(1000));
        // Only bit values 1 and 2 occur, which keeps few key values so that matches are frequent.
        e.GewichtsCodes = TGewichtsCodes::fromBits(static_cast<std::uint8_t>(below(2) + 1));
        e.FrequenzCodes = TFrequenzCodes::fromBits(static_cast<std::uint8_t>(below(2) + 1));
        e.istFlugleiter = below(8) == 0;
        e.hatSchulungsnachweis = below(8) == 0;
        return e;
    }

    // Uniform over 0 to n-1; n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(fRandom); }

private:
    template <std::size_t N> const QString& pick(const QString (&values)[N])
    {
        return values[static_cast<std::size_t>(below(static_cast<int>(N)))];
    }

    std::mt19937 fRandom;
};

struct MergeCase
{
    const char* name;
    unsigned seed;
    // Entries added to both lists before the first round.
    int known;
    int imported;
    int rounds;
    // Between rounds, what is done to the stored list through its public calls.
    bool changeKeysThroughItems;
    bool extractSome;
    bool sortBetween;
};

// NaN never equals itself, so two NaNs count as the same value here.
bool sameValue(TDateTime a, TDateTime b)
{
    return std::isnan(a) ? std::isnan(b) : a == b;
}

// Compares position by position, so the indexed list must keep the scanned list's order through
// sorts and extractions.
void expectSameLists(const TListOfEintraege& indexed, const std::vector<TOrnakEintrag>& scanned)
{
    ASSERT_EQ(indexed.Count(), static_cast<int>(scanned.size()));
    for (int i = 0; i < indexed.Count(); ++i) {
        const TOrnakEintrag& a = indexed[i];
        const TOrnakEintrag& b = scanned[static_cast<std::size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(a.Pilot, b.Pilot);
        EXPECT_TRUE(sameValue(a.Start, b.Start));
        EXPECT_TRUE(sameValue(a.Ende, b.Ende));
        EXPECT_EQ(a.Notizen, b.Notizen);
    }
}

TEST(MergeIndex, FindsWhatAScanFinds)
{
    const MergeCase cases[] = {
        {"into_empty", 1, 0, 400, 1, false, false, false},
        {"small_list_many_rounds", 2, 5, 20, 30, false, false, false},
        {"large_merge", 3, 1500, 1500, 2, false, false, false},
        {"keys_changed_by_hand", 4, 200, 200, 10, true, false, false},
        {"entries_extracted", 5, 200, 200, 10, false, true, false},
        {"sorted_between_fetches", 6, 200, 200, 10, false, false, true},
        {"everything_between", 7, 300, 100, 20, true, true, true},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EntryMaker maker(c.seed);
        TListOfEintraege indexed;
        std::vector<TOrnakEintrag> scanned;
        for (int i = 0; i < c.known; ++i) {
            const TOrnakEintrag e = maker.make();
            // Both lists start with identical copies, and every later change is applied to both.
            indexed.Add(std::make_unique<TOrnakEintrag>(e));
            scanned.push_back(e);
        }
        int found = 0, handedOver = 0;
        // Entries as they read before and after a change by hand: the next file
        // brings them, and only the new keys may be found.
        std::vector<TOrnakEintrag> echoes;
        for (int round = 0; round < c.rounds; ++round) {
            // Merged from last to first, as a fetched file is.
            std::vector<TOrnakEintrag> file;
            for (int i = 0; i < c.imported; ++i)
                file.push_back(maker.make());
            // Echoes go to random positions in the next file, so stale and fresh keys arrive mixed
            // with new entries.
            for (TOrnakEintrag& echo : echoes)
                file.insert(file.begin() + maker.below(static_cast<int>(file.size()) + 1), std::move(echo));
            echoes.clear();
            for (auto it = file.rbegin(); it != file.rend(); ++it) {
                // 99 is never a real result, so a call that left changed untouched would show as a
                // mismatch only if the other call set it.
                std::int32_t changedIndexed = 99, changedScanned = 99;
                const bool inIndexed = indexed.isInList(*it, changedIndexed);
                const bool inScanned = scanIsInList(scanned, *it, changedScanned);
                ASSERT_EQ(inIndexed, inScanned) << "round " << round << ", pilot " << it->Pilot.toStdString();
                ASSERT_EQ(changedIndexed, changedScanned) << "round " << round;
                found += inIndexed;
                handedOver += changedIndexed >= 0;
                if (!inIndexed) {
                    // New entries are appended to both lists in the same order, which keeps the
                    // indexes aligned.
                    indexed.Add(std::make_unique<TOrnakEintrag>(*it));
                    scanned.push_back(*it);
                }
            }
            if (c.changeKeysThroughItems && !scanned.empty()) {
                for (int k = 0; k < 3; ++k) {
                    const int at = maker.below(static_cast<int>(scanned.size()));
                    const TOrnakEintrag donor = maker.make();
                    // The entry is recorded before and after its key fields are overwritten
                    // through Items, and the next file brings both. Matching the scan then
                    // requires the index to follow changes made through Items, finding the new key
                    // and not the old one.
                    echoes.push_back(scanned[static_cast<std::size_t>(at)]);
                    for (TOrnakEintrag* e : {&indexed.Items(at), &scanned[static_cast<std::size_t>(at)]}) {
                        e->Pilot = donor.Pilot;
                        e->Start = donor.Start;
                        e->setModellbezeichnung(donor.GetModellBezOnly());
                        e->istFlugleiter = donor.istFlugleiter;
                    }
                    echoes.push_back(scanned[static_cast<std::size_t>(at)]);
                }
            }
            if (c.extractSome && scanned.size() > 2) {
                const int at = maker.below(static_cast<int>(scanned.size()));
                // Extracting and erasing at the same index keeps both lists aligned.
                indexed.Extract(at);
                scanned.erase(scanned.begin() + at);
            }
            if (c.sortBetween) {
                // Board order moves nearly every entry, which the index has to follow.
                indexed.DoSort();
                // The scan is sorted by site ascending, then start descending (r is compared
                // before l), then pilot. Because stable_sort keeps equal entries in their order,
                // DoSort must do the same for expectSameLists to pass.
                std::stable_sort(scanned.begin(), scanned.end(),
                                 [](const TOrnakEintrag& l, const TOrnakEintrag& r) {
                                     if (const int bySite = CompareTextAscii(l.Aufstiegsort, r.Aufstiegsort))
                                         return bySite < 0;
                                     if (const int byStart = DateTimeUtil::compareDateTime(r.Start, l.Start))
                                         return byStart < 0;
                                     return CompareTextAscii(l.Pilot, r.Pilot) < 0;
                                 });
            }
        }
        // Only at the end: reading every entry makes the list index itself afresh.
        ASSERT_NO_FATAL_FAILURE(expectSameLists(indexed, scanned));
        // The random data must really exercise both outcomes.
        EXPECT_GT(found, 0);
        // Every case here reaches 200; for example, small_list_many_rounds gives 30 × 20 = 600 and
        // into_empty gives 1 × 400 = 400.
        if (c.rounds * c.imported >= 200) {
            EXPECT_GT(handedOver, 0);
        }
    }
}

} // namespace
