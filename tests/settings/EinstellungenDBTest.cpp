#include "settings/EinstellungenDB.h"

#include "SettingsTestSupport.h"

#include <QDir>
#include <QFile>

namespace {

const std::string kCreateLegacyTable =
    R"(CREATE TABLE tbEinstellungen ("ID" INTEGER default 1, "FTPServer" Text,)"
    R"("FTPBenutzer" Text,"FTPPasswort" Text,"FTPPort" Text,"FTPVerzeichnis" Text);)";

TFtpDataRec sampleRecord()
{
    TFtpDataRec rec;
    rec.FtpUrl = QStringLiteral("flugbuch.example.org");
    rec.FtpBenutzername = QStringLiteral("Flugleiter Jürgen");
    rec.FtpPasswort = QStringLiteral("pa'ss\"wörd;--ß");
    rec.FtpVerzeichnis = QStringLiteral("/logs/Ölwiese");
    rec.FtpPort = QStringLiteral("2222");
    rec.FtpIntervall = 15;
    rec.UseFTPS = true;
    rec.ScrollIntervall = 40;
    rec.PixelStep = 3;
    rec.pFlugleiterHeight = 150.5f;
    rec.ServerSchluessel = QStringLiteral("sha256//Au9OTr0nivPf2HXST0RuBSLBe+EcYfk9QNb5lDarsyQ=");
    return rec;
}

TFtpDataRec load(TViewerDBManager& store)
{
    TFtpDataRec rec;
    rec.FtpUrl = QStringLiteral("stale value that Load must replace");
    store.LoadEinstellungen(rec);
    return rec;
}

using TStoreTest = TSettingsFolderTest;

TEST_F(TStoreTest, FirstStartCreatesEncryptedEmptyTableAndLoadsDefaults)
{
    TViewerDBManager store(folder());

    ASSERT_TRUE(store.EinstConnectOK());
    EXPECT_EQ(store.databasePath(), dbPath());
    ASSERT_TRUE(QFile::exists(dbPath()));
    EXPECT_FALSE(startsWithPlainHeader(dbPath()));
    EXPECT_FALSE(QFile::exists(iniPath()));
    EXPECT_EQ(runSql(dbPath(), kStoreKey, "SELECT count(*) FROM tbEinstellungen"), TRows{{"0"}});
    // Without the key the file is no database at all.
    EXPECT_NE(sqlError(dbPath(), QByteArray(), "SELECT count(*) FROM sqlite_master"), "");

    const TFtpDataRec rec = load(store);
    EXPECT_EQ(rec.FtpUrl, QString());
    EXPECT_EQ(rec.FtpBenutzername, QString());
    EXPECT_EQ(rec.FtpPasswort, QString());
    EXPECT_EQ(rec.FtpVerzeichnis, QStringLiteral("/"));
    EXPECT_EQ(rec.FtpPort, QStringLiteral("22"));
    EXPECT_FALSE(rec.UseFTPS);
    EXPECT_EQ(rec.FtpIntervall, 2);
    EXPECT_EQ(rec.ScrollIntervall, 100);
    EXPECT_EQ(rec.PixelStep, 1);
    EXPECT_EQ(rec.pFlugleiterHeight, 220.0f);
    EXPECT_FALSE(rec.HatFtpDaten());
}

// The server key's column is added as for a database made before it existed.
TEST_F(TStoreTest, TableIsCreatedWithTheExactStatement)
{
    TViewerDBManager store(folder());
    ASSERT_TRUE(store.EinstConnectOK());
    EXPECT_EQ(
        runSql(dbPath(), kStoreKey, "SELECT sql FROM sqlite_master WHERE name = 'tbEinstellungen'"),
        (TRows{
            {R"(CREATE TABLE tbEinstellungen ("ID" INTEGER default 1, "FTPServer" Text,"FTPBenutzer" Text,)"
             R"("FTPPasswort" Text,"FTPPort" Text,"FTPVerzeichnis" Text, "UseFTPS" Boolean default false,)"
             R"( ServerSchluessel Text))"}}));
}

TEST_F(TStoreTest, SavedRecordSurvivesANewStoreAndThePasswordIsNotOnDiskInClear)
{
    {
        TViewerDBManager store(folder());
        ASSERT_TRUE(store.EinstConnectOK());
        store.SaveEinstellungen(sampleRecord());
    }
    TViewerDBManager reopened(folder());
    ASSERT_TRUE(reopened.EinstConnectOK());
    EXPECT_EQ(load(reopened), sampleRecord());
    EXPECT_FALSE(readBytes(dbPath()).contains(sampleRecord().FtpPasswort.toUtf8()));
    EXPECT_FALSE(readBytes(dbPath()).contains("flugbuch.example.org"));
}

TEST_F(TStoreTest, RepeatedSavesKeepExactlyOneRowWithIdOne)
{
    TViewerDBManager store(folder());
    TFtpDataRec rec = sampleRecord();
    store.SaveEinstellungen(rec);
    rec.FtpUrl = QStringLiteral("zweiter.example.org");
    rec.UseFTPS = false;
    store.SaveEinstellungen(rec);
    store.SaveEinstellungen(rec);

    EXPECT_EQ(runSql(dbPath(), kStoreKey, R"(SELECT "ID", "FTPServer", "UseFTPS" FROM tbEinstellungen)"),
              (TRows{{"1", "zweiter.example.org", "0"}}));
    EXPECT_EQ(load(store), rec);
}

TEST_F(TStoreTest, FirstRowWithIdOneIsUsedAndNullColumnsReadEmptyNotAsDefaults)
{
    runSql(dbPath(), QByteArray(),
           kCreateLegacyTable + R"(INSERT INTO tbEinstellungen ("ID", "FTPServer") VALUES (2, 'b');)"
                                R"(INSERT INTO tbEinstellungen ("ID", "FTPServer") VALUES (1, 'first');)"
                                R"(INSERT INTO tbEinstellungen ("ID", "FTPServer") VALUES (1, 'second');)");
    TViewerDBManager store(folder());
    ASSERT_TRUE(store.EinstConnectOK());

    const TFtpDataRec rec = load(store);
    EXPECT_EQ(rec.FtpUrl, QStringLiteral("first"));
    EXPECT_EQ(rec.FtpPort, QString());
    EXPECT_EQ(rec.FtpVerzeichnis, QString());
    EXPECT_FALSE(rec.UseFTPS);

    store.SaveEinstellungen(sampleRecord());
    EXPECT_EQ(runSql(dbPath(), kStoreKey, R"(SELECT "ID", "FTPServer" FROM tbEinstellungen ORDER BY rowid)"),
              (TRows{{"2", "b"}, {"1", "flugbuch.example.org"}, {"1", "second"}}));
}

TEST_F(TStoreTest, PlainDatabaseWithoutUseFtpsIsEncryptedAndKeepsItsRow)
{
    runSql(
        dbPath(), QByteArray(),
        kCreateLegacyTable +
            R"(INSERT INTO tbEinstellungen VALUES (1, 'alt.example.org', 'pilot', 'geheim', '21', '/alt');)"
            "PRAGMA user_version = 7;");
    ASSERT_TRUE(startsWithPlainHeader(dbPath()));

    TViewerDBManager store(folder());

    ASSERT_TRUE(store.EinstConnectOK());
    EXPECT_FALSE(startsWithPlainHeader(dbPath()));
    EXPECT_FALSE(QFile::exists(dbPath() + QStringLiteral(".encrypting")));
    EXPECT_EQ(runSql(dbPath(), kStoreKey, R"(SELECT "FTPServer", "UseFTPS" FROM tbEinstellungen)"),
              (TRows{{"alt.example.org", "false"}}));
    EXPECT_EQ(runSql(dbPath(), kStoreKey, "PRAGMA user_version"), TRows{{"7"}});

    const TFtpDataRec rec = load(store);
    EXPECT_EQ(rec.FtpUrl, QStringLiteral("alt.example.org"));
    EXPECT_EQ(rec.FtpBenutzername, QStringLiteral("pilot"));
    EXPECT_EQ(rec.FtpPasswort, QStringLiteral("geheim"));
    EXPECT_EQ(rec.FtpPort, QStringLiteral("21"));
    EXPECT_EQ(rec.FtpVerzeichnis, QStringLiteral("/alt"));
    EXPECT_FALSE(rec.UseFTPS);
    EXPECT_EQ(rec.ServerSchluessel, QString());
    EXPECT_EQ(runSql(dbPath(), kStoreKey, R"(SELECT typeof("ServerSchluessel") FROM tbEinstellungen)"),
              TRows{{"null"}});
}

// The board stores a learned key alone: the other connection data and the
// INI file stay as they are, and an empty table gets its one row.
TEST_F(TStoreTest, SavingTheServerKeyChangesNothingElse)
{
    const QString key = QStringLiteral("SHA256:2OyjwlhQEeJJNbvzIb+WHjHmoqqMWR/skO1Yd6vg+OM");
    {
        TViewerDBManager fresh(folder());
        fresh.SaveServerSchluessel(key);
        EXPECT_EQ(runSql(dbPath(), kStoreKey, R"(SELECT "ID", "ServerSchluessel" FROM tbEinstellungen)"),
                  (TRows{{"1", key.toStdString()}}));
        EXPECT_EQ(load(fresh).ServerSchluessel, key);
    }
    QFile::remove(dbPath());

    TViewerDBManager store(folder());
    store.SaveEinstellungen(sampleRecord());
    const std::string ini = iniText();
    store.SaveServerSchluessel(key);
    TFtpDataRec expected = sampleRecord();
    expected.ServerSchluessel = key;
    EXPECT_EQ(load(store), expected);
    EXPECT_EQ(iniText(), ini);
    store.SaveServerSchluessel(QString());
    expected.ServerSchluessel.clear();
    EXPECT_EQ(load(store), expected);
    EXPECT_EQ(runSql(dbPath(), kStoreKey, "SELECT count(*) FROM tbEinstellungen"), TRows{{"1"}});
}

// Read-only (the tool's show) nothing adds the column: it reads as no key.
TEST_F(TStoreTest, ReadOnlyStoreReadsAMissingKeyColumnAsEmpty)
{
    runSql(
        dbPath(), QByteArray(),
        kCreateLegacyTable +
            R"(INSERT INTO tbEinstellungen VALUES (1, 'alt.example.org', 'pilot', 'geheim', '21', '/alt');)");
    TViewerDBManager store(folder(), TViewerDBManager::Access::ReadOnly);
    ASSERT_TRUE(store.EinstConnectOK());
    const TFtpDataRec rec = load(store);
    EXPECT_EQ(rec.FtpUrl, QStringLiteral("alt.example.org"));
    EXPECT_EQ(rec.ServerSchluessel, QString());
}

TEST_F(TStoreTest, BooleanColumnReadsNumbersAndWords)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"1", true},        {"0", false},    {"'true'", true}, {"'TRUE'", true},
        {"'false'", false}, {"NULL", false}, {"2", true}};
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        QFile::remove(dbPath());
        runSql(dbPath(), QByteArray(),
               kCreateLegacyTable + R"(ALTER TABLE tbEinstellungen ADD "UseFTPS" Boolean;)" +
                   R"(INSERT INTO tbEinstellungen ("ID", "UseFTPS") VALUES (1, )" + stored + ");");
        TViewerDBManager store(folder());
        ASSERT_TRUE(store.EinstConnectOK());
        EXPECT_EQ(load(store).UseFTPS, expected);
    }
}

TEST_F(TStoreTest, DefaultConstructorUsesTheCurrentDirectory)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder()));
    const TViewerDBManager store;
    QDir::setCurrent(previous);

    EXPECT_TRUE(store.EinstConnectOK());
    EXPECT_EQ(QFileInfo(store.databasePath()).canonicalFilePath(), QFileInfo(dbPath()).canonicalFilePath());
    EXPECT_EQ(QFileInfo(store.iniPath()).absolutePath(), QFileInfo(iniPath()).absolutePath());
}

TEST_F(TStoreTest, DatabaseErrorOnSaveReachesCallerAndLeavesIniUntouched)
{
    TViewerDBManager store(folder());
    ASSERT_TRUE(store.EinstConnectOK());
    writeIni("[Einstellung]\nFtpIntervall=9\n");
    runSql(dbPath(), kStoreKey, "DROP TABLE tbEinstellungen");

    try {
        store.SaveEinstellungen(sampleRecord());
        FAIL() << "save without table succeeded";
    } catch (const TEinstellungenError& error) {
        const QString message = QString::fromUtf8(error.what());
        EXPECT_TRUE(message.startsWith(QStringLiteral("Die Verbindungsdaten konnten nicht"))) << error.what();
        EXPECT_TRUE(message.contains(QStringLiteral("no such table"))) << error.what();
    }
    EXPECT_EQ(iniText(), "[Einstellung]\nFtpIntervall=9\n");

    TFtpDataRec rec;
    EXPECT_THROW(store.LoadEinstellungen(rec), TEinstellungenError);
}

TEST_F(TStoreTest, FailedConstructionStillReadsAndWritesTheIniButRefusesConnectionData)
{
    // A database under another key makes construction fail.
    runSql(dbPath(), "ein anderes Passwort", "CREATE TABLE t (x)");
    const QByteArray foreignDatabase = readBytes(dbPath());
    writeIni("[Einstellung]\nFtpIntervall=7\n");

    TViewerDBManager store(folder());
    ASSERT_FALSE(store.EinstConnectOK());

    TFtpDataRec rec = load(store);
    EXPECT_EQ(rec.FtpUrl, QString());
    EXPECT_EQ(rec.FtpPort, QStringLiteral("22"));
    EXPECT_EQ(rec.FtpVerzeichnis, QStringLiteral("/"));
    EXPECT_EQ(rec.FtpIntervall, 7);

    rec = sampleRecord();
    try {
        store.SaveEinstellungen(rec);
        FAIL() << "save without database reported success";
    } catch (const TEinstellungenError& error) {
        EXPECT_STREQ(error.what(), "Die Verbindungsdaten konnten nicht gespeichert werden: die "
                                   "Einstellungsdatenbank ist nicht verfügbar.");
    }
    EXPECT_EQ(load(store).FtpIntervall, 15);
    EXPECT_EQ(load(store).ScrollIntervall, 40);
    EXPECT_EQ(readBytes(dbPath()), foreignDatabase);
}

} // namespace
