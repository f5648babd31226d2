/*
 * Checks the setup hint that the board lays over its pilots list when it cannot fetch. With
 * incomplete connection data the hint points to the settings dialog and to the provisioning tool
 * for the working folder. With an unreadable settings database it names that file and says how to
 * start afresh. The window tests go through the menu into the settings dialog to see whether
 * confirmed data hide the hint. The last test calls setupHintText directly for each need.
 */
#include "board/SetupHint.h"

#include "AppTestSupport.h"
#include "board/BoardListView.h"
#include "settings/EinstellungenDB.h"
#include "settings_dialog/ViewerEinstellungFrm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Path of the settings database inside a folder; the unreadable-database test writes its foreign
// file at this path in the working folder.
QString databasePath(const QTemporaryDir& folder)
{
    return QDir(folder.path()).filePath(QStringLiteral("Viewer_Einstellungen.db"));
}

// Types complete connection data into the board's settings dialog and confirms them.
void confirmCompleteDataInTheDialog(TTavorenDlg& w)
{
    // The menu is made visible and the item click is emitted as the list's signal, which reaches
    // the handler without any mouse input.
    w.menu().setVisible(true);
    emit named<QListWidget>(w, "lbMenu")->itemClicked(menuItem(w, "Einstellungen"));
    TViewerEinstellungenDlg* dialog = openSettingsDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->edFtpServer->setText(QStringLiteral("ftp.example.org"));
    dialog->edFtpBenutzer->setText(QStringLiteral("pilot"));
    dialog->edFtpPasswort->setText(QStringLiteral("geheim"));
    dialog->btOk->click();
}

} // namespace

// Where the rows would be, an unconfigured board says how to set it up.
TEST_F(BoardTest, SetupHintCoversThePilotListUntilTheConnectionDataAreComplete)
{
    // Three incomplete cases, each run against a fresh window: nothing stored at all, a missing
    // user, and a password of blanks.
    const std::vector<std::pair<const char*, std::function<void(TFtpDataRec&)>>> incomplete = {
        {"nothing stored",
         [](TFtpDataRec&) {
         }},
        {"no user",
         [](TFtpDataRec& r) {
             r.FtpUrl = QStringLiteral("127.0.0.1");
             r.FtpPasswort = QStringLiteral("geheim");
         }},
        {"password of blanks",
         [](TFtpDataRec& r) {
             r.FtpUrl = QStringLiteral("127.0.0.1");
             r.FtpBenutzername = QStringLiteral("pilot");
             // A password made only of spaces counts as missing.
             r.FtpPasswort = QStringLiteral("  ");
         }},
    };
    for (const auto& [name, fill] : incomplete) {
        SCOPED_TRACE(name);
        TFtpDataRec settings;
        fill(settings);
        provision(settings);
        TTavorenDlg& w = createWindow();
        showWindow();
        ASSERT_NE(&w.setupHint(), nullptr);
        EXPECT_TRUE(w.setupHint().isVisible());
        // The hint covers exactly the rows area of the pilots list.
        EXPECT_EQ(w.setupHint().geometry(), w.board().pilots().rows()->rect());
        const QString text = w.setupHint().text();
        EXPECT_TRUE(text.contains(QStringLiteral("„Einstellungen“"))) << text.toStdString();
        // The suggested command line names the test's working folder.
        EXPECT_TRUE(text.contains(QStringLiteral("tavoren-settings --dir %1 set").arg(workDir.path())))
            << text.toStdString();
        EXPECT_TRUE(messages.isEmpty());
    }

    // It follows the list's size, and goes once the dialog completed the data.
    TTavorenDlg& w = *window;
    // The window grows so the test can check that the hint follows the list's new size.
    w.resize(w.width() + 40, w.height() + 60);
    settle();
    EXPECT_EQ(w.setupHint().geometry(), w.board().pilots().rows()->rect());
    confirmCompleteDataInTheDialog(w);
    settle();
    EXPECT_FALSE(w.setupHint().isVisible());
}

TEST_F(BoardTest, SetupHintNamesAnUnreadableDatabaseAndHowToStartAfresh)
{
    QFile foreign(databasePath(workDir));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    // A file of filler bytes that the board cannot open as its database.
    foreign.write(QByteArray(4096, '\x42'));
    foreign.close();

    TTavorenDlg& w = createWindow();
    showWindow();
    ASSERT_NE(&w.setupHint(), nullptr);
    ASSERT_TRUE(w.setupHint().isVisible());
    const QString text = w.setupHint().text();
    EXPECT_TRUE(text.contains(QStringLiteral("„%1“ lässt sich nicht lesen").arg(databasePath(workDir))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("umbenennen oder löschen"))) << text.toStdString();
    EXPECT_TRUE(messages.isEmpty()) << "start-up stays silent";

    // Complete data typed in the dialog do not hide it: they cannot be saved into that file.
    confirmCompleteDataInTheDialog(w);
    settle();
    EXPECT_TRUE(w.setupHint().isVisible());
    EXPECT_EQ(w.setupHint().text(), text);
    // The save into the unreadable file fails and is reported once, and the hint keeps its text.
    EXPECT_EQ(messages.size(), 1);
}

TEST(SetupHintText, EachNeedHasItsOwnTextAndNothingNeedsNone)
{
    const QString db = QStringLiteral("/home/tafel/tavoren/Viewer_Einstellungen.db");
    // With nothing needed there is no hint at all: a null string, not just an empty one.
    EXPECT_TRUE(setupHintText(TSetupNeed::Nothing, db).isNull());
    const QString connection = setupHintText(TSetupNeed::ConnectionData, db);
    const QString unreadable = setupHintText(TSetupNeed::ReadableDatabase, db);
    EXPECT_TRUE(connection.contains(QStringLiteral("--dir /home/tafel/tavoren set")));
    // The connection text names the database's folder in its command, but not the database file
    // itself.
    EXPECT_FALSE(connection.contains(db));
    EXPECT_TRUE(unreadable.contains(QStringLiteral("„/home/tafel/tavoren/Viewer_Einstellungen.db“")));
    EXPECT_TRUE(unreadable.contains(QStringLiteral("--dir /home/tafel/tavoren")));
}
