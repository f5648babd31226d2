/*
 * Tests the flight-log entry TOrnakEintrag and its owning list TListOfEintraege. Covered are the
 * text properties an entry derives from its fields, the list's bounds checks and ownership
 * transfer, the key isInList uses to recognise a known entry, the end hand-over from a new entry
 * to a matching open one, and the board sort order. flight() gives each entry the same model,
 * channel, weight and band, so a case changes only the field it is about. EntryTest sets the
 * German format first because start and end text follow the current regional format.
 */
#include "QtPrinters.h"
#include "logdata/OrnakImportLib.h"
#include "logdata/RegionalFormat.h"

#include <QDateTime>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Day d of May 2025 at the given hour and minute.
TDateTime at(int d, int h, int min)
{
    return DateTimeUtil::fromQDateTime(QDateTime(QDate(2025, 5, d), QTime(h, min)));
}

// Returns a unique_ptr because Add takes ownership of the entry.
std::unique_ptr<TOrnakEintrag> flight(const QString& pilot, TDateTime start, const QString& site = u"A"_s)
{
    auto e = std::make_unique<TOrnakEintrag>();
    e->Pilot = pilot;
    e->Start = start;
    e->Aufstiegsort = site;
    e->setModellbezeichnung(u"Extra 330"_s);
    e->Kanal = u"K12"_s;
    e->GewichtsCodes = {TGewichtsKlasse::gk_bis_2kg};
    e->FrequenzCodes = {TFrequenz::f_2400MHz};
    return e;
}

class EntryTest : public ::testing::Test
{
protected:
    // The format is global state and other tests change it, so each test here resets it.
    void SetUp() override { TRegionalFormat::setCurrent(TRegionalFormat::german()); }
};

TEST_F(EntryTest, NewEntryHasTheInitialValues)
{
    const TOrnakEintrag e;
    // A default-constructed entry counts as imported.
    EXPECT_TRUE(e.wurdeImportiert());
    EXPECT_EQ(e.StartAsString(), QString());
    EXPECT_EQ(e.EndeAsString(), QString());
    EXPECT_EQ(e.Modellbezeichnung(), QString());
    EXPECT_EQ(e.FrequenzBezeichnung(), QString());
    EXPECT_FALSE(e.istFlugleiter);
    EXPECT_TRUE(e.ModellTypCodes.isEmpty() && e.MotorTypCodes.isEmpty() && e.GewichtsCodes.isEmpty() &&
                e.FrequenzCodes.isEmpty());
}

TEST_F(EntryTest, StartAndEndAsText)
{
    TOrnakEintrag e;
    e.Start = 1.0;
    // A negative end prints as empty text, while a start of 1.0 still prints.
    e.Ende = -0.5;
    EXPECT_EQ(e.StartAsString(), u"31.12.1899 00:00"_s);
    EXPECT_EQ(e.EndeAsString(), QString());
    e.Ende = at(17, 14, 5);
    EXPECT_EQ(e.EndeAsString(), u"17.05.2025 14:05"_s);
    TRegionalFormat dotted = TRegionalFormat::german();
    dotted.timeSeparator = u'.';
    TRegionalFormat::setCurrent(dotted);
    // The time separator is read from the current format at call time, not when the end was set.
    EXPECT_EQ(e.EndeAsString(), u"17.05.2025 14.05"_s);
}

TEST_F(EntryTest, ModelNameWithoutRemark)
{
    struct Case
    {
        QString logged, expected;
    };
    // The model name is the text before the first '/', trimmed of blanks, tabs and newlines;
    // Modellbezeichnung still returns the logged text unchanged.
    const Case cases[] = {
        {u"  Extra 330 / Kunstflug "_s, u"Extra 330"_s},
        {u"/ nur Bemerkung"_s, QString()},
        {u"\t Ka 8 \n"_s, u"Ka 8"_s},
        {u"A/B/C"_s, u"A"_s},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged.toStdString());
        TOrnakEintrag e;
        e.setModellbezeichnung(c.logged);
        EXPECT_EQ(e.GetModellBezOnly(), c.expected);
        EXPECT_EQ(e.Modellbezeichnung(), c.logged);
    }
}

TEST_F(EntryTest, FlightDirectorIsLabelledAsSuchButKeepsTheLoggedModel)
{
    TOrnakEintrag e;
    e.setModellbezeichnung(u"Extra 330 / Kunstflug"_s);
    e.istFlugleiter = true;
    // The director flag replaces the displayed model with "Flugleiter", while GetModellBezOnly
    // still reads the logged text.
    EXPECT_EQ(e.Modellbezeichnung(), u"Flugleiter"_s);
    EXPECT_EQ(e.GetModellBezOnly(), u"Extra 330"_s);
}

TEST_F(EntryTest, LabelProperties)
{
    TOrnakEintrag e;
    e.ModellTypCodes = {TFlugModellTyp::fmt_Segler, TFlugModellTyp::fmt_Rakete};
    e.MotorTypCodes = {TModellMotorTyp::mt_Elektrisch};
    e.GewichtsCodes = {TGewichtsKlasse::kg_bis_25kg};
    EXPECT_EQ(e.TypBezeichnung(), u"Segler, Rakete"_s);
    EXPECT_EQ(e.ShortTypBezeichnung(), u"S, R"_s);
    EXPECT_EQ(e.MotorBezeichnung(), u"Elektrisch"_s);
    EXPECT_EQ(e.ShortMotorBezeichnung(), u"E"_s);
    EXPECT_EQ(e.GewichtsBezeichnung(), u"bis 25kg"_s);
    // The kinds 0, 3 and -1 all give "FEHLER" for both type and motor labels.
    for (int kind : {0, 3, -1}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(e.GetTypBezeichnung(kind), u"FEHLER"_s);
        EXPECT_EQ(e.GetMotorBezeichnung(kind), u"FEHLER"_s);
    }

    e.Kanal = u"12"_s;
    // The channel follows " / " even when no band is set; without a channel the separator is
    // dropped.
    EXPECT_EQ(e.FrequenzBezeichnung(), u" / 12"_s);
    e.FrequenzCodes = {TFrequenz::f_2400MHz, TFrequenz::f_35MHz};
    EXPECT_EQ(e.FrequenzBezeichnung(), u"2.4GHz, 35MHz / 12"_s);
    e.Kanal.clear();
    EXPECT_EQ(e.FrequenzBezeichnung(), u"2.4GHz, 35MHz"_s);
}

TEST(EntryList, OwnsEntriesAndRejectsIndicesOutsideIt)
{
    TListOfEintraege list;
    // Items checks bounds even on an empty list, and so do Extract and Add.
    EXPECT_THROW(list.Items(0), std::out_of_range);
    list.Add(flight(u"A"_s, 1.0));
    list.Add(flight(u"B"_s, 2.0));
    list.Add(flight(u"C"_s, 3.0));
    EXPECT_THROW(list.Items(3), std::out_of_range);
    EXPECT_THROW(list.Items(-1), std::out_of_range);
    EXPECT_THROW(list.Extract(3), std::out_of_range);
    EXPECT_THROW(list.Add(nullptr), std::invalid_argument);

    // Extract hands ownership back and closes the gap, so C moves up from index 2 to index 1.
    const std::unique_ptr<TOrnakEintrag> taken = list.Extract(1);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->Pilot, u"B"_s);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0].Pilot, u"A"_s);
    EXPECT_EQ(list[1].Pilot, u"C"_s);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// One field changed on a copy of the stored entry, and whether it still counts as the same.
struct SameCase
{
    const char* name;
    std::function<void(TOrnakEintrag&)> change;
    bool same;
};

class SameEntry : public ::testing::TestWithParam<SameCase>
{
};

// changed starts at 99, so the test also proves isInList sets it to -1 when no end is handed over.
TEST_P(SameEntry, KeysOfTheSameEntryTest)
{
    TListOfEintraege list;
    list.Add(flight(u"Meier"_s, at(17, 14, 0)));
    // A copy of the stored entry, so only the field changed by the case differs.
    TOrnakEintrag n = list[0];
    GetParam().change(n);
    std::int32_t changed = 99;
    EXPECT_EQ(list.isInList(n, changed), GetParam().same);
    EXPECT_EQ(changed, -1);
}

// The rows show the key: pilot, model name, weight, site, bands, channel, both flags and the start
// to within a millisecond. Pilot, site, channel and model compare ignoring ASCII case. Model and
// motor types, the end and the notes are not part of it; a midnight end does not count as an end
// to hand over.
INSTANTIATE_TEST_SUITE_P(
    Keys, SameEntry,
    ::testing::Values(
        SameCase{"unchanged", [](TOrnakEintrag&) {}, true},
        SameCase{"model_types", [](TOrnakEintrag& e) { e.ModellTypCodes = {TFlugModellTyp::fmt_Ballon}; },
                 true},
        SameCase{"motor_types", [](TOrnakEintrag& e) { e.MotorTypCodes = {TModellMotorTyp::mt_Turbine}; },
                 true},
        SameCase{"open_end", [](TOrnakEintrag& e) { e.Ende = 45794.0; }, true},
        SameCase{"notes", [](TOrnakEintrag& e) { e.Notizen = u"x"_s; }, true},
        SameCase{"pilot_ascii_case", [](TOrnakEintrag& e) { e.Pilot = u"MEIER"_s; }, true},
        SameCase{"site_ascii_case", [](TOrnakEintrag& e) { e.Aufstiegsort = u"a"_s; }, true},
        SameCase{"channel_ascii_case", [](TOrnakEintrag& e) { e.Kanal = u"k12"_s; }, true},
        SameCase{"model_ascii_case", [](TOrnakEintrag& e) { e.setModellbezeichnung(u"EXTRA 330"_s); }, true},
        SameCase{"start_below_a_millisecond", [](TOrnakEintrag& e) { e.Start += 0.3 / 86'400'000.0; }, true},
        SameCase{"start_one_millisecond", [](TOrnakEintrag& e) { e.Start += 1.0 / 86'400'000.0; }, false},
        SameCase{"pilot", [](TOrnakEintrag& e) { e.Pilot = u"Meyer"_s; }, false},
        SameCase{"model", [](TOrnakEintrag& e) { e.setModellbezeichnung(u"Extra 300"_s); }, false},
        SameCase{"weight", [](TOrnakEintrag& e) { e.GewichtsCodes = {}; }, false},
        SameCase{"site", [](TOrnakEintrag& e) { e.Aufstiegsort = u"B"_s; }, false},
        SameCase{"bands", [](TOrnakEintrag& e) { e.FrequenzCodes = {TFrequenz::f_35MHz}; }, false},
        SameCase{"director_flag", [](TOrnakEintrag& e) { e.istFlugleiter = true; }, false},
        SameCase{"training_flag", [](TOrnakEintrag& e) { e.hatSchulungsnachweis = true; }, false},
        SameCase{"channel", [](TOrnakEintrag& e) { e.Kanal = u"K13"_s; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Case folding covers ASCII only, so Müller and MÜLLER are different pilots.
TEST(SameEntry, UmlautCaseIsNotFolded)
{
    TListOfEintraege list;
    list.Add(flight(u"Müller"_s, at(17, 14, 0)));
    auto n = flight(u"MÜLLER"_s, at(17, 14, 0));
    std::int32_t changed = 0;
    EXPECT_FALSE(list.isInList(*n, changed));
    EXPECT_EQ(changed, -1);
}

// For directors the model text is not compared, so a missing model still matches a logged one.
TEST(SameEntry, FlightDirectorsAgreeOnTheModelKeyWhateverTheyLogged)
{
    TListOfEintraege list;
    auto known = flight(u"Meier"_s, at(17, 8, 0));
    known->istFlugleiter = true;
    known->setModellbezeichnung(u"Extra 330"_s);
    list.Add(std::move(known));
    auto n = flight(u"Meier"_s, at(17, 8, 0));
    n->istFlugleiter = true;
    n->setModellbezeichnung(QString());
    std::int32_t changed = 0;
    EXPECT_TRUE(list.isInList(*n, changed));
}

// changed is reset to -1 even when there is nothing to search.
TEST(EndHandOver, EmptyListKnowsNothing)
{
    TListOfEintraege list;
    std::int32_t changed = 7;
    EXPECT_FALSE(list.isInList(*flight(u"Meier"_s, at(17, 14, 0)), changed));
    EXPECT_EQ(changed, -1);
}

TEST(EndHandOver, WhenTheKnownEntryIsOpenAndTheNewOneHasAnEnd)
{
    struct Case
    {
        const char* name;
        TDateTime knownEnde; // NaN: same as start
        TDateTime newEnde;
        bool handedOver;
    };
    const TDateTime start = at(17, 14, 0);
    // The end moves over only when the known end is unset, at midnight or equal to the start, and
    // the new end is positive with a time of day. changed then holds index 1 of the known entry,
    // and the notes move with the end.
    const Case cases[] = {
        {"known_end_not_set", 0.0, at(17, 15, 30), true},
        {"known_end_is_midnight", 45794.0, at(17, 15, 30), true},
        {"known_end_equals_start", start, at(17, 15, 30), true},
        {"known_end_already_set", at(17, 15, 0), at(17, 15, 30), false},
        {"new_end_is_midnight", 0.0, 45795.0, false},
        {"new_end_not_set", 0.0, 0.0, false},
        {"new_end_negative", 0.0, -1.25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TListOfEintraege list;
        list.Add(flight(u"Anders"_s, at(17, 9, 0)));
        list.Add(flight(u"Meier"_s, start));
        list[1].Ende = c.knownEnde;
        list[1].Notizen = u"alt"_s;
        auto n = flight(u"Meier"_s, start);
        n->Ende = c.newEnde;
        n->Notizen = u"Landung\nweich"_s;

        std::int32_t changed = 99;
        EXPECT_TRUE(list.isInList(*n, changed));
        EXPECT_EQ(changed, c.handedOver ? 1 : -1);
        EXPECT_EQ(list[1].Ende, c.handedOver ? c.newEnde : c.knownEnde);
        EXPECT_EQ(list[1].Notizen, c.handedOver ? u"Landung\nweich"_s : u"alt"_s);
        EXPECT_EQ(n->Ende, c.newEnde) << "the new entry is never changed";
        EXPECT_EQ(list.Count(), 2) << "the new entry is never taken";
    }
}

TEST(EndHandOver, OnlyTheFirstMatchCounts)
{
    // Both known entries match, but the search stops at index 0, whose end is already set; nothing
    // is handed over and index 1 keeps its end of 0.
    TListOfEintraege list;
    list.Add(flight(u"Meier"_s, at(17, 14, 0)));
    list.Add(flight(u"Meier"_s, at(17, 14, 0)));
    list[0].Ende = at(17, 14, 45);
    auto n = flight(u"Meier"_s, at(17, 14, 0));
    n->Ende = at(17, 15, 30);
    std::int32_t changed = 99;
    EXPECT_TRUE(list.isInList(*n, changed));
    EXPECT_EQ(changed, -1);
    EXPECT_EQ(list[0].Ende, at(17, 14, 45));
    EXPECT_EQ(list[1].Ende, 0.0);
}

// Four decimals on the start are enough to tell the early and late starts apart in the assertions.
QStringList order(const TListOfEintraege& list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list[i].Aufstiegsort + u' ' + list[i].Pilot + u' ' + QString::number(list[i].Start, 'f', 4);
    return out;
}

// SortFirstGelaende starts out true. Site and pilot compare ignoring case, and the later start
// comes first. In byStart, berg comes between Adler and Cramer, which a case-sensitive order would
// not give, since uppercase 'C' sorts before lowercase 'b' there.
TEST(BoardOrder, SiteFirstThenLatestStartThenPilot)
{
    const TDateTime early = at(17, 9, 0), late = at(17, 15, 0);
    const auto fill = [&](TListOfEintraege& list) {
        list.Add(flight(u"Zander"_s, early, u"A"_s));
        list.Add(flight(u"berg"_s, late, u"B"_s));
        list.Add(flight(u"Adler"_s, late, u"B"_s));
        list.Add(flight(u"Cramer"_s, late, u"A"_s));
        list.Add(flight(u"Berger"_s, early, u"a"_s));
    };
    const QString e = QString::number(early, 'f', 4), l = QString::number(late, 'f', 4);

    TListOfEintraege bySite;
    fill(bySite);
    ASSERT_TRUE(bySite.SortFirstGelaende());
    bySite.DoSort();
    // "A" and "a" are the same site: start and pilot decide among them.
    EXPECT_EQ(order(bySite), (QStringList{u"A Cramer "_s + l, u"a Berger "_s + e, u"A Zander "_s + e,
                                          u"B Adler "_s + l, u"B berg "_s + l}));

    TListOfEintraege byStart;
    fill(byStart);
    byStart.setSortFirstGelaende(false);
    byStart.DoSort();
    EXPECT_EQ(order(byStart), (QStringList{u"B Adler "_s + l, u"B berg "_s + l, u"A Cramer "_s + l,
                                           u"a Berger "_s + e, u"A Zander "_s + e}));
}

} // namespace
