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

// Both ways of saving throw an error that begins with expected.
void expectEverySaveRefused(TViewerDBManager& store, const TFtpDataRec& rec, const QString& expected)
{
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
            expectEverySaveRefused(store, rec, expected);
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

// A settings file may be a link to one kept elsewhere: it is read through the
// link, but no save writes, replaces or chmods whatever the link leads to.
TEST_F(TFilePermissionsTest, SymbolicLinksAreReadButNeverWrittenThrough)
{
    struct Case
    {
        const char* name;
        const char* file;
        bool dangling; // the link leads nowhere: a save must not create its target
    };
    for (const Case& c :
         {Case{"INI", "Tavoren.ini", false}, Case{"database", "Viewer_Einstellungen.db", false},
          Case{"INI leading nowhere", "Tavoren.ini", true},
          Case{"database leading nowhere", "Viewer_Einstellungen.db", true}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir work;
        QTemporaryDir elsewhere;
        ASSERT_TRUE(work.isValid() && elsewhere.isValid());
        TFtpDataRec kept = someSettings();
        kept.FtpIntervall = 7;
        {
            TViewerDBManager store(elsewhere.path());
            store.SaveEinstellungen(kept);
        }
        const QString fileName = QString::fromUtf8(c.file);
        const auto bytesIfAny = [](const QString& path) {
            return QFileInfo::exists(path) ? readBytes(path) : QByteArray();
        };
        const QString target = QDir(elsewhere.path()).filePath(fileName);
        if (c.dangling)
            ASSERT_TRUE(QFile::remove(target));
        else
            ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ReadGroup | QFile::ReadOther));
        const QString link = QDir(work.path()).filePath(fileName);
        ASSERT_TRUE(QFile::link(target, link));
        const QByteArray targetBefore = bytesIfAny(target);
        const unsigned modeBefore = modeOf(target);

        {
            TViewerDBManager store(work.path());
            const QString expected = QStringLiteral("„%1“ ist ein symbolischer Verweis").arg(link);
            EXPECT_TRUE(store.writeProblem().startsWith(expected)) << store.writeProblem().toStdString();
            TFtpDataRec rec;
            store.LoadEinstellungen(rec);
            const bool isDatabase = fileName.endsWith(u".db");
            EXPECT_EQ(rec.FtpUrl,
                      isDatabase && !c.dangling ? QStringLiteral("flugbuch.example.org") : QString());
            EXPECT_EQ(rec.FtpIntervall, !isDatabase && !c.dangling ? 7 : 2);
            rec.FtpUrl = QStringLiteral("neu.example.org");
            expectEverySaveRefused(store, rec, expected);
        }
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo::exists(target), !c.dangling);
        EXPECT_EQ(bytesIfAny(target), targetBefore);
        EXPECT_EQ(modeOf(target), modeBefore);
    }
}

} // namespace
