/*
 * Checks the SettingFields table that binds each stored key to a member of TFtpDataRec, and how
 * the store handles a database table that lacks columns. forEachField hands each field to a
 * generic lambda. There, keyOf, defaultValue, readInto, parse and format act on the field by its
 * kind, and field.member reaches the record. The otherThanDefault overloads are picked the same
 * way, by the field's type. samePeer is checked separately for its two scopes.
 */
#include "SettingsTestSupport.h"
#include "settings/EinstellungenDB.h"
#include "settings/SettingCodec.h"

#include <QStringList>
#include <functional>

namespace {

using namespace SettingFields;

// A stored text each kind reads as something other than the default.
QString otherThanDefault(const TTextField&)
{
    return QStringLiteral("anders");
}
QString otherThanDefault(const TPortField&)
{
    return QStringLiteral("2222");
}
QString otherThanDefault(const TNumberField&)
{
    return QStringLiteral("7");
}
QString otherThanDefault(const TSwitchField&)
{
    return QStringLiteral("1");
}
QString otherThanDefault(const TMeasureField&)
{
    return QStringLiteral("300");
}
QString otherThanDefault(const TWindowField&)
{
    // A well-formed window reads as itself, not as the default immer.
    return QStringLiteral("08:00-21:00");
}

} // namespace

// Walking the fields must give each key of SettingsTable::kAllKeys once, in the same order. Each
// field's default must also equal what a default-constructed record holds.
TEST(SettingFields, EveryKeyOnceInTableOrderWithTheRecordsDefault)
{
    QStringList keys;
    const TFtpDataRec defaults;
    forEachField([&](const auto& field) {
        keys << keyOf(field);
        SCOPED_TRACE(field.setting->key);
        EXPECT_TRUE(defaultValue(field) == defaults.*field.member);
    });
    QStringList expected;
    for (const char* key : SettingsTable::kAllKeys)
        expected << QString::fromUtf8(key);
    EXPECT_EQ(keys, expected);
}

// Two fields bound to one member would lose a setting on every save.
TEST(SettingFields, EachFieldReadsIntoItsOwnMemberOnly)
{
    const TFtpDataRec defaults;
    forEachField([&](const auto& field) {
        SCOPED_TRACE(field.setting->key);
        TFtpDataRec rec;
        // Reads a non-default text into a fresh record, then scans all fields for values that
        // differ from the defaults; only this field's key may show up.
        readInto(rec, field, otherThanDefault(field));
        EXPECT_FALSE(rec.*field.member == defaults.*field.member);
        QStringList touched;
        forEachField([&](const auto& other) {
            if (!(rec.*other.member == defaults.*other.member))
                touched << keyOf(other);
        });
        EXPECT_EQ(touched, QStringList{keyOf(field)});
    });
}

TEST(SettingFields, StoredTextRoundTripsForEveryKind)
{
    TFtpDataRec rec;
    // Gives every field a non-default value first, so the round trip below is not checked on
    // defaults alone.
    forEachField([&](const auto& field) { readInto(rec, field, otherThanDefault(field)); });
    forEachField([&](const auto& field) {
        SCOPED_TRACE(field.setting->key);
        // Formatting the member and parsing that text must give back the same value, for each
        // kind.
        EXPECT_TRUE(parse(field, format(field, rec.*field.member)) == rec.*field.member);
    });
}

// Name, port and mode always name the peer; the user name only where the
// stored password is at stake. Blanks around a text do not count.
TEST(SettingFields, SamePeerComparesTheConnectionAsTheTransportUsesIt)
{
    TFtpDataRec before;
    before.FtpUrl = QStringLiteral("flugbuch.example.org");
    before.FtpBenutzername = QStringLiteral("tafel");
    const struct
    {
        const char* label;
        std::function<void(TFtpDataRec&)> change;
        bool sameServer;
        bool sameLogin;
    } cases[] = {
        {"nothing", [](TFtpDataRec&) {}, true, true},
        {"server", [](TFtpDataRec& r) { r.FtpUrl = QStringLiteral("fremd.example.org"); }, false, false},
        {"tab after the server", [](TFtpDataRec& r) { r.FtpUrl += u'\t'; }, true, true},
        {"port", [](TFtpDataRec& r) { r.FtpPort = QStringLiteral("2222"); }, false, false},
        {"blank before the port", [](TFtpDataRec& r) { r.FtpPort.prepend(u' '); }, true, true},
        {"mode", [](TFtpDataRec& r) { r.UseFTPS = true; }, false, false},
        {"user", [](TFtpDataRec& r) { r.FtpBenutzername = QStringLiteral("pilot"); }, true, false},
        {"password", [](TFtpDataRec& r) { r.FtpPasswort = QStringLiteral("neu"); }, true, true},
        {"directory", [](TFtpDataRec& r) { r.FtpVerzeichnis = QStringLiteral("/anders"); }, true, true},
        {"interval", [](TFtpDataRec& r) { r.FtpIntervall = 9; }, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TFtpDataRec after = before;
        c.change(after);
        // Server scope compares name, port and mode after trimming. ServerAndLogin adds the user
        // name, so the user case is the only one where the two scopes differ. Password, directory
        // and interval count in neither.
        EXPECT_EQ(samePeer(before, after, TPeerScope::Server), c.sameServer);
        EXPECT_EQ(samePeer(before, after, TPeerScope::ServerAndLogin), c.sameLogin);
    }
}

using TSettingFieldsStoreTest = TSettingsFolderTest;

// Read-only nothing adds a missing column: each one reads as not set, the others as stored.
TEST_F(TSettingFieldsStoreTest, ReadOnlyStoreReadsEachMissingColumnAsNotSet)
{
    // A plain database, opened without a key, with only three columns; the read-only store must
    // read it without adding any.
    runSql(dbPath(), QByteArray(),
           R"(CREATE TABLE tbEinstellungen ("ID" INTEGER default 1, "FTPServer" Text, "FTPPort" Text);)"
           R"(INSERT INTO tbEinstellungen VALUES (1, 'alt.example.org', '2222');)");
    TViewerDBManager store(folder(), TViewerDBManager::Access::ReadOnly);
    ASSERT_TRUE(store.EinstConnectOK());
    TFtpDataRec rec;
    // A stale value shows that a missing column resets the member rather than leaving the caller's
    // text.
    rec.FtpBenutzername = QStringLiteral("stale");
    store.LoadEinstellungen(rec);
    EXPECT_EQ(rec.FtpUrl, QStringLiteral("alt.example.org"));
    EXPECT_EQ(rec.FtpPort, QStringLiteral("2222"));
    EXPECT_EQ(rec.FtpBenutzername, QString());
    EXPECT_EQ(rec.FtpVerzeichnis, QString());
    EXPECT_FALSE(rec.UseFTPS);
}

// Opened for writing, the store adds every column the table lacks.
TEST_F(TSettingFieldsStoreTest, WritableStoreAddsMissingColumnsAndSavesIntoThem)
{
    // Only two columns; the writable store must create the rest before saving.
    runSql(dbPath(), QByteArray(),
           R"(CREATE TABLE tbEinstellungen ("ID" INTEGER default 1, "FTPServer" Text);)"
           R"(INSERT INTO tbEinstellungen VALUES (1, 'alt.example.org');)");
    TFtpDataRec saved;
    saved.FtpUrl = QStringLiteral("neu.example.org");
    saved.FtpBenutzername = QStringLiteral("tafel");
    saved.UseFTPS = true;
    saved.ServerSchluessel = QStringLiteral("sha256//Au9OTr0nivPf2HXST0RuBSLBe+EcYfk9QNb5lDarsyQ=");
    {
        // Scoped so the store is gone before the file is read back below.
        TViewerDBManager store(folder());
        ASSERT_TRUE(store.EinstConnectOK());
        store.SaveEinstellungen(saved);
    }
    // Read back through the C library with the store key, apart from the store's own code; the
    // switch is stored as 1.
    EXPECT_EQ(
        runSql(dbPath(), kStoreKey,
               R"(SELECT "FTPServer", "FTPBenutzer", "UseFTPS", "ServerSchluessel" FROM tbEinstellungen)"),
        (TRows{{"neu.example.org", "tafel", "1", saved.ServerSchluessel.toStdString()}}));
}
