// The demo's server part: a generated day served by the SFTP test server must
// reach the board through the real remote file manager, follow-ups included.
#include "DemoGenerator.h"
#include "TestServer.h"
#include "logdata/OrnakImportLib.h"
#include "logdata/RegionalFormat.h"
#include "remote/FtpLib.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The same credentials are given to the test server and to the remote file manager.
const QString kUser = QStringLiteral("flugbuch");
const QString kPassword = QStringLiteral("Demo-Passwort-1");

// Sorted so the assertions do not depend on the order the server lists the files.
QStringList remoteFileNames(const TFtpManager& ftp)
{
    QStringList names;
    for (const auto& file : ftp.FileList())
        names << file->Filename;
    names.sort();
    return names;
}

TEST(DemoServer, ServesTodaysFolderToTheRemoteFileManager)
{
    // The regional format is process-wide; fixing it to German keeps the run independent of the
    // machine's conventions.
    TRegionalFormat::setCurrent(TRegionalFormat::german());
    QTemporaryDir root, work;
    ASSERT_TRUE(root.isValid() && work.isValid());
    // The folder name and the generator's --date argument are the same dd.MM.yyyy text, so the
    // folder can be looked up by it.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    const auto base =
        runDemoGenerator({QStringLiteral("--root"), root.path(), QStringLiteral("--date"), today});
    ASSERT_EQ(base.exitCode, 0) << base.output.toStdString();

    const auto server = TestServer::startSftp(root.path(), kUser, kPassword);
    QStringList shown;
    TFtpManager ftp(false, QStringLiteral("127.0.0.1"), kUser, kPassword, QString::number(server->port()),
                    QStringLiteral("/"), [&shown](const QString& m) { shown << m; });
    ftp.setSilentMode(true);

    ASSERT_TRUE(ftp.Connect(true)) << ftp.LastError().toStdString();
    bool found = false;
    // found is ORed over every directory, so the folder may appear anywhere in the listing.
    for (const auto& dir : ftp.DirList())
        found = found || dir->Dirname == today;
    ASSERT_TRUE(found) << "no folder " << today.toStdString();

    ftp.OpenDir(today);
    ASSERT_TRUE(ftp.LastError().isEmpty()) << ftp.LastError().toStdString();
    ASSERT_EQ(remoteFileNames(ftp),
              (QStringList{QStringLiteral("flugbuch-platz1.xml"), QStringLiteral("flugbuch-platz2.xml")}));

    // Both downloaded files merge into the same two lists, so 6 and 25 are totals over both files.
    TListOfEintraege piloten, flugleiter;
    for (const QString& name : remoteFileNames(ftp)) {
        const QString local = QDir(work.path()).filePath(name);
        ASSERT_TRUE(ftp.DownloadFile(name, local, false)) << ftp.LastError().toStdString();
        mergeIntoBoard(local, {piloten, flugleiter});
    }
    EXPECT_EQ(flugleiter.Count(), 6);
    EXPECT_EQ(piloten.Count(), 25);
    ftp.Disconnect();

    // The demo's update loop adds a file while the server runs; the next fetch sees it.
    const auto update = runDemoGenerator({QStringLiteral("--root"), root.path(), QStringLiteral("--date"),
                                          today, QStringLiteral("--update"), QStringLiteral("1")});
    // The update adds a third file to the folder that is already being served.
    ASSERT_EQ(update.exitCode, 0) << update.output.toStdString();
    // A new Connect and OpenDir are needed after Disconnect to get a fresh listing that includes
    // the new file.
    ASSERT_TRUE(ftp.Connect(true)) << ftp.LastError().toStdString();
    ftp.OpenDir(today);
    ASSERT_EQ(remoteFileNames(ftp).size(), 3);
    EXPECT_TRUE(remoteFileNames(ftp).contains(QStringLiteral("nachtrag-001.xml")));
    const QString local = QDir(work.path()).filePath(QStringLiteral("nachtrag-001.xml"));
    ASSERT_TRUE(ftp.DownloadFile(QStringLiteral("nachtrag-001.xml"), local, false))
        << ftp.LastError().toStdString();
    // Merged into the lists that already hold both base files, so its entries can match known
    // ones.
    const DemoMergeResult merged = mergeIntoBoard(local, {piloten, flugleiter});
    // The follow-up must close some known flights and also bring exactly two entries that were not
    // there before.
    EXPECT_GT(merged.endsHandedOver, 0);
    EXPECT_EQ(merged.added, 2);
    ftp.Disconnect();
    // Checked after both fetches, so a message from either connection fails the test.
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
}

} // namespace
