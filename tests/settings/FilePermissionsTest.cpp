#include "SettingsTestSupport.h"
#include "settings/EinstellungenDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <functional>
#include <sys/stat.h>

namespace {

using TFilePermissionsTest = TSettingsFolderTest;

unsigned modeOf(const QString& path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 01000; // no such mode: the file is missing
    return status.st_mode & 0777;
}

// Sets the umask until the returned guard goes out of scope.
auto temporaryUmask(mode_t mask)
{
    const mode_t previous = ::umask(mask);
    return qScopeGuard([previous] { ::umask(previous); });
}

TFtpDataRec someSettings()
{
    TFtpDataRec rec;
    rec.FtpUrl = QStringLiteral("flugbuch.example.org");
    rec.FtpBenutzername = QStringLiteral("tafel");
    rec.FtpPasswort = QStringLiteral("geheim");
    return rec;
}

TEST_F(TFilePermissionsTest, NewDatabaseAndIniAreForTheOwnerOnlyWhateverTheUmask)
{
    const auto open = temporaryUmask(0);
    TViewerDBManager store(folder());
    ASSERT_TRUE(store.EinstConnectOK());
    EXPECT_EQ(modeOf(dbPath()), 0600u);
    store.SaveEinstellungen(someSettings());
    EXPECT_EQ(modeOf(dbPath()), 0600u);
    EXPECT_EQ(modeOf(iniPath()), 0600u);
}

TEST_F(TFilePermissionsTest, RewrittenIniBecomesOwnerOnly)
{
    const auto open = temporaryUmask(0);
    writeIni("[Einstellung]\nFtpIntervall=3\n");
    ASSERT_TRUE(QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                     QFile::ReadOther));
    TViewerDBManager store(folder());
    for (const auto& save : std::vector<std::function<void()>>{[&] { store.SavePanelHeight(150.0f); },
                                                               [&] {
                                                                   store.SaveEinstellungen(someSettings());
                                                               }}) {
        ASSERT_TRUE(
            QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        save();
        EXPECT_EQ(modeOf(iniPath()), 0600u);
    }
}

// Read-only files and folders stay as they are, for root too, and saving says
// which one may not be written.
TEST_F(TFilePermissionsTest, ReadOnlyFilesAndFoldersRefuseEverySaveButStillRead)
{
    struct Case
    {
        const char* name;
        const char* file; // nullptr: the folder itself
    };
    for (const Case& c :
         {Case{"read-only INI", "Tavoren.ini"}, Case{"read-only database", "Viewer_Einstellungen.db"},
          Case{"read-only folder", nullptr}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid());
        {
            TViewerDBManager store(work.path());
            store.SaveEinstellungen(someSettings());
        }
        const QString db = QDir(work.path()).filePath(QStringLiteral("Viewer_Einstellungen.db"));
        const QString ini = QDir(work.path()).filePath(QStringLiteral("Tavoren.ini"));
        const QString target = c.file ? QDir(work.path()).filePath(QString::fromUtf8(c.file)) : work.path();
        const QByteArray dbBefore = readBytes(db);
        const QByteArray iniBefore = readBytes(ini);
        ASSERT_TRUE(
            QFile::setPermissions(target, c.file ? QFile::ReadOwner : QFile::ReadOwner | QFile::ExeOwner));

        {
            TViewerDBManager store(work.path());
            EXPECT_FALSE(store.databaseUnreadable());
            const QString expected = QStringLiteral("Keine Schreibrechte für „%1“.").arg(target);
            EXPECT_EQ(store.writeProblem(), expected);
            TFtpDataRec rec;
            store.LoadEinstellungen(rec);
            EXPECT_EQ(rec.FtpUrl, QStringLiteral("flugbuch.example.org"));
            rec.FtpUrl = QStringLiteral("neu.example.org");
            for (const auto& save : std::vector<std::function<void()>>{[&] { store.SaveEinstellungen(rec); },
                                                                       [&] {
                                                                           store.SavePanelHeight(150.0f);
                                                                       }}) {
                try {
                    save();
                    ADD_FAILURE() << "saved although " << expected.toStdString();
                } catch (const TEinstellungenError& error) {
                    EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(expected)) << error.what();
                }
            }
        }
        ASSERT_TRUE(
            QFile::setPermissions(target, c.file ? QFile::ReadOwner | QFile::WriteOwner
                                                 : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        EXPECT_EQ(readBytes(db), dbBefore);
        EXPECT_EQ(readBytes(ini), iniBefore);
    }
}

TEST_F(TFilePermissionsTest, OnlyADatabaseThatExistsAndCannotBeOpenedIsUnreadable)
{
    struct Case
    {
        const char* name;
        std::function<void(const QString& db)> prepare;
        bool unreadable;
    };
    const std::vector<Case> cases = {
        {"missing", [](const QString&) {}, false},
        {"ours", [](const QString& db) { TViewerDBManager(QFileInfo(db).path()); }, false},
        {"foreign bytes", [](const QString& db) { writeBytes(db, QByteArray(4096, '\x42')); }, true},
        {"directory", [](const QString& db) { QDir().mkdir(db); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid());
        const QString db = QDir(work.path()).filePath(QStringLiteral("Viewer_Einstellungen.db"));
        c.prepare(db);
        TViewerDBManager store(work.path());
        EXPECT_EQ(store.databaseUnreadable(), c.unreadable);
        EXPECT_EQ(store.EinstConnectOK(), !c.unreadable);
    }
}

} // namespace
