#include "SettingsTestSupport.h"
#include "settings/EinstellungenDB.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cctype>
#include <functional>
#include <unistd.h>

namespace {

using TDatabaseFileTest = TSettingsFolderTest;

QString tempCopyPath(const QString& dbPath)
{
    return dbPath + QStringLiteral(".encrypting");
}

// A plain settings database spread over several pages, so that cutting it
// loses table content but keeps the first page.
void createPlainSettings(const QString& path)
{
    std::string sql = R"(CREATE TABLE tbEinstellungen ("ID" INTEGER default 1, "FTPServer" Text);)"
                      R"(INSERT INTO tbEinstellungen VALUES (1, 'plain.example.org');)"
                      "CREATE TABLE ballast (x);";
    for (int i = 0; i < 40; ++i)
        sql += "INSERT INTO ballast VALUES (randomblob(500));";
    runSql(path, QByteArray(), sql);
}

struct TBadDatabaseCase
{
    const char* name;
    std::function<void(const QString& folder, const QString& dbPath)> prepare;
};

void PrintTo(const TBadDatabaseCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<TBadDatabaseCase> kBadDatabases = {
    {"text file",
     [](const QString&, const QString& db) {
         writeBytes(db, QByteArray(3000, 'x'));
     }},
    {"short header only",
     [](const QString&, const QString& db) {
         writeBytes(db, QByteArray("SQLite format 3\0", 16));
     }},
    {"foreign password",
     [](const QString&, const QString& db) {
         runSql(db, "ein anderes Passwort", "CREATE TABLE t (x); INSERT INTO t VALUES (1)");
     }},
    {"truncated plain database",
     [](const QString&, const QString& db) {
         createPlainSettings(db);
         writeBytes(db, readBytes(db).left(4096 * 2 + 100));
     }},
    {"truncated encrypted database",
     [](const QString& folder, const QString& db) {
         createPlainSettings(db);
         ASSERT_TRUE(TViewerDBManager(folder).EinstConnectOK());
         writeBytes(db, readBytes(db).left(1024 * 5));
     }},
    {"encrypted database with a damaged last page",
     [](const QString& folder, const QString& db) {
         createPlainSettings(db);
         ASSERT_TRUE(TViewerDBManager(folder).EinstConnectOK());
         QByteArray bytes = readBytes(db);
         bytes[bytes.size() - 600] = static_cast<char>(bytes[bytes.size() - 600] ^ 0x01);
         writeBytes(db, bytes);
     }},
    {"read-only plain file",
     [](const QString&, const QString& db) {
         createPlainSettings(db);
         ASSERT_TRUE(QFile::setPermissions(db, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
     }},
    {"plain file in read-only folder",
     [](const QString& folder, const QString& db) {
         createPlainSettings(db);
         ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
     }},
};

class TBadDatabaseTest : public TSettingsFolderTest, public ::testing::WithParamInterface<TBadDatabaseCase>
{
};

TEST_P(TBadDatabaseTest, ConstructionFailsQuietlyAndLeavesTheFileUntouched)
{
    GetParam().prepare(folder(), dbPath());
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray before = readBytes(dbPath());
    const QStringList filesBefore = QDir(folder()).entryList(QDir::Files);

    TViewerDBManager store(folder());

    EXPECT_FALSE(store.EinstConnectOK());
    EXPECT_EQ(readBytes(dbPath()), before);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), filesBefore);
    // Load still works and gives defaults.
    TFtpDataRec rec;
    store.LoadEinstellungen(rec);
    EXPECT_EQ(rec.FtpPort, QStringLiteral("22"));
}

INSTANTIATE_TEST_SUITE_P(Files, TBadDatabaseTest, ::testing::ValuesIn(kBadDatabases), [](const auto& info) {
    std::string name = info.param.name;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
    return name;
});

TEST_F(TDatabaseFileTest, DirectoryInPlaceOfTheDatabaseFails)
{
    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("Viewer_Einstellungen.db")));
    TViewerDBManager store(folder());
    EXPECT_FALSE(store.EinstConnectOK());
    EXPECT_TRUE(QFileInfo(dbPath()).isDir());
}

TEST_F(TDatabaseFileTest, UnreadableDatabaseFails)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a file without read permission";
    createPlainSettings(dbPath());
    const QByteArray before = readBytes(dbPath());
    ASSERT_TRUE(QFile::setPermissions(dbPath(), {}));

    TViewerDBManager store(folder());

    EXPECT_FALSE(store.EinstConnectOK());
    ASSERT_TRUE(QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(readBytes(dbPath()), before);
}

TEST_F(TDatabaseFileTest, LeftoverCopyOfAnInterruptedEncryptionDoesNotBreakTheNextStart)
{
    createPlainSettings(dbPath());
    writeBytes(tempCopyPath(dbPath()), QByteArray(2048, '\x5a'));
    writeBytes(tempCopyPath(dbPath()) + QStringLiteral("-journal"), QByteArray(512, '\x01'));

    TViewerDBManager store(folder());

    ASSERT_TRUE(store.EinstConnectOK());
    EXPECT_FALSE(startsWithPlainHeader(dbPath()));
    EXPECT_FALSE(QFile::exists(tempCopyPath(dbPath())));
    EXPECT_FALSE(QFile::exists(tempCopyPath(dbPath()) + QStringLiteral("-journal")));
    TFtpDataRec rec;
    store.LoadEinstellungen(rec);
    EXPECT_EQ(rec.FtpUrl, QStringLiteral("plain.example.org"));
    EXPECT_EQ(runSql(dbPath(), kStoreKey, "SELECT count(*) FROM ballast"), TRows{{"40"}});
}

TEST_F(TDatabaseFileTest, FailedCopyKeepsThePlainOriginal)
{
    // A non-empty directory where the copy should go cannot be cleared away.
    createPlainSettings(dbPath());
    const QByteArray before = readBytes(dbPath());
    ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("Viewer_Einstellungen.db.encrypting/inhalt")));

    TViewerDBManager store(folder());

    EXPECT_FALSE(store.EinstConnectOK());
    EXPECT_EQ(readBytes(dbPath()), before);
}

TEST_F(TDatabaseFileTest, EncryptionKeepsTheFilePermissions)
{
    createPlainSettings(dbPath());
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(dbPath(), permissions));

    TViewerDBManager store(folder());

    ASSERT_TRUE(store.EinstConnectOK());
    EXPECT_FALSE(startsWithPlainHeader(dbPath()));
    EXPECT_EQ(QFile::permissions(dbPath()) & ~(QFile::ReadUser | QFile::WriteUser), permissions);
}

TEST_F(TDatabaseFileTest, EmptyFileBecomesAnEncryptedDatabase)
{
    writeBytes(dbPath(), QByteArray());
    TViewerDBManager store(folder());
    ASSERT_TRUE(store.EinstConnectOK());
    EXPECT_FALSE(startsWithPlainHeader(dbPath()));
    EXPECT_EQ(runSql(dbPath(), kStoreKey, "SELECT count(*) FROM tbEinstellungen"), TRows{{"0"}});
}

} // namespace
