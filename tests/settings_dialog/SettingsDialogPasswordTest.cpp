/*
 * Checks how the settings dialog guards a stored password. The reveal button stays disabled while
 * any part of the stored password is left in the field, and it only unlocks once the field has
 * been empty; undo must not bring the stored text back. Further tests change server, user, port or
 * mode and expect three things: the stored password is emptied, a hint label appears, and
 * "Speichern" refuses to close until a new password is typed. The last test checks that ReadBack
 * drops the stored server key when the server changes.
 */
#include "SettingsDialogTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

TFtpDataRec recordWithPassword(const QString& password)
{
    TFtpDataRec record;
    record.FtpPasswort = password;
    return record;
}

// Sends real key presses so the line edit's own editing and undo history see each deletion, as
// they would a user's.
void pressBackspace(QLineEdit* edit, int times)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(edit, Qt::Key_Backspace);
}

TEST(SettingsDialogPassword, StoredPasswordBecomesRevealableOnlyAfterClearing)
{
    const auto dialog = makeInitialisedDialog(recordWithPassword(QStringLiteral("geheim")));
    QLineEdit* edit = dialog->edFtpPasswort;
    QPushButton* reveal = dialog->btShowPw;
    ASSERT_EQ(edit->text(), u"geheim");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(reveal->isEnabled());

    // Moves the cursor to the end without selecting, so the typed text is appended.
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("xy"));
    EXPECT_EQ(edit->text(), u"geheimxy");
    EXPECT_FALSE(reveal->isEnabled()) << "typing more must not unlock the stored password";

    // Seven backspaces remove "xy" and five of the six stored characters, leaving "g"; one stored
    // character left keeps the button locked.
    pressBackspace(edit, 7);
    EXPECT_EQ(edit->text(), u"g");
    EXPECT_FALSE(reveal->isEnabled());

    pressBackspace(edit, 1);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(reveal->isEnabled());

    QTest::keyClicks(edit, QStringLiteral("neu"));
    EXPECT_EQ(edit->text(), u"neu");
    EXPECT_TRUE(reveal->isEnabled());
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << "enabling the button must not reveal by itself";
}

// Selecting all and typing replaces the text in one step, so the field is never empty and the
// button stays locked although no stored character remains. Only deleting the selection empties
// the field and unlocks it.
TEST(SettingsDialogPassword, ReplacingTheWholePasswordWithoutEmptyingKeepsItLocked)
{
    const auto dialog = makeInitialisedDialog(recordWithPassword(QStringLiteral("geheim")));
    dialog->edFtpPasswort->selectAll();
    QTest::keyClicks(dialog->edFtpPasswort, QStringLiteral("x"));
    EXPECT_EQ(dialog->edFtpPasswort->text(), u"x");
    EXPECT_FALSE(dialog->btShowPw->isEnabled());

    dialog->edFtpPasswort->selectAll();
    QTest::keyClick(dialog->edFtpPasswort, Qt::Key_Delete);
    EXPECT_TRUE(dialog->btShowPw->isEnabled());
}

TEST(SettingsDialogPassword, EmptyPasswordIsRevealableAtOnceAndTheButtonTogglesMasking)
{
    const auto dialog = makeInitialisedDialog(recordWithPassword(QString()));
    ASSERT_TRUE(dialog->btShowPw->isEnabled());
    // With nothing stored the button is enabled from the start and offers to show the password.
    EXPECT_EQ(dialog->btShowPw->toolTip(), u"Passwort anzeigen");

    QTest::keyClicks(dialog->edFtpPasswort, QStringLiteral("neu"));
    ASSERT_EQ(dialog->edFtpPasswort->echoMode(), QLineEdit::Password);
    dialog->btShowPw->click();
    EXPECT_EQ(dialog->edFtpPasswort->echoMode(), QLineEdit::Normal);
    dialog->btShowPw->click();
    EXPECT_EQ(dialog->edFtpPasswort->echoMode(), QLineEdit::Password);
}

TEST(SettingsDialogPassword, UndoCannotBringTheStoredPasswordBackOnceRevealable)
{
    const auto dialog = makeInitialisedDialog(recordWithPassword(QStringLiteral("geheim")));
    QLineEdit* edit = dialog->edFtpPasswort;
    edit->end(false);
    pressBackspace(edit, 6);
    ASSERT_TRUE(dialog->btShowPw->isEnabled());

    dialog->btShowPw->click();
    ASSERT_EQ(edit->echoMode(), QLineEdit::Normal);
    // Six Ctrl+Z presses and a direct undo() try to replay the six deletions; the field must stay
    // empty because it is now shown in clear.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    edit->undo();
    EXPECT_TRUE(edit->text().isEmpty()) << "shown in clear: " << edit->text().toStdString();
}

// A complete stored connection with password, port 22 and a server key, so tests can see what is
// dropped and what is kept.
TFtpDataRec storedConnection()
{
    TFtpDataRec record;
    record.FtpUrl = QStringLiteral("flugbuch.example.org");
    record.FtpBenutzername = QStringLiteral("tafel");
    record.FtpPasswort = QStringLiteral("geheim");
    record.FtpPort = QStringLiteral("22");
    record.ServerSchluessel = QStringLiteral("SHA256:2OyjwlhQEeJJNbvzIb+WHjHmoqqMWR/skO1Yd6vg+OM");
    return record;
}

// result stays -1 when the dialog never closed.
struct SaveAttempt
{
    bool closed = false;
    int result = -1;
};

// Presses "Speichern" on a dialog shown as the window shows it.
SaveAttempt pressSave(TViewerEinstellungenDlg& dialog)
{
    // The callback only runs if clicking OK closes the dialog, so closed stays false when saving
    // is refused.
    SaveAttempt attempt;
    dialog.ShowModal([&attempt](int result) {
        attempt.closed = true;
        attempt.result = result;
    });
    dialog.btOk->click();
    return attempt;
}

// The stored password belongs to server, user, port and mode: once one of
// them differs from what the dialog showed, the field is emptied and
// "Speichern" waits for a new password.
TEST(SettingsDialogPassword, StoredPasswordStaysOnlyWithItsConnection)
{
    // dropped says whether the change must empty the stored password. Interval, directory and
    // blanks around the server keep it, so the server is compared without those blanks. Changing
    // the server and back still drops it, because the drop happens on the change and not by
    // comparing at save.
    const struct
    {
        const char* label;
        std::function<void(TViewerEinstellungenDlg&)> change;
        bool dropped;
    } cases[] = {
        {"interval only", [](TViewerEinstellungenDlg& d) { d.SpinBoxFtpIntervall->setValue(9); }, false},
        {"directory", [](TViewerEinstellungenDlg& d) { d.edFtpVerzeichnis->setText(QStringLiteral("/x")); },
         false},
        {"blanks around the server",
         [](TViewerEinstellungenDlg& d) { d.edFtpServer->setText(QStringLiteral(" flugbuch.example.org ")); },
         false},
        {"server",
         [](TViewerEinstellungenDlg& d) { QTest::keyClicks(d.edFtpServer, QStringLiteral(".evil")); }, true},
        {"user", [](TViewerEinstellungenDlg& d) { d.edFtpBenutzer->setText(QStringLiteral("admin")); }, true},
        {"port", [](TViewerEinstellungenDlg& d) { d.edFtpPort->setText(QStringLiteral("2222")); }, true},
        {"mode", [](TViewerEinstellungenDlg& d) { d.rbFTPSMode->setChecked(true); }, true},
        {"server changed and changed back",
         [](TViewerEinstellungenDlg& d) {
             d.edFtpServer->setText(QStringLiteral("fremd.example.org"));
             d.edFtpServer->setText(QStringLiteral("flugbuch.example.org"));
         },
         true},
        // Edited but never emptied: what is left is still the stored password.
        {"password edited, then server",
         [](TViewerEinstellungenDlg& d) {
             d.edFtpPasswort->end(false);
             QTest::keyClicks(d.edFtpPasswort, QStringLiteral("x"));
             QTest::keyClick(d.edFtpPasswort, Qt::Key_Backspace);
             d.edFtpServer->setText(QStringLiteral("fremd.example.org"));
         },
         true},
    };
    // Each case uses a fresh dialog, so a drop in one case cannot carry into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto dialog = makeInitialisedDialog(storedConnection());
        // isVisibleTo is relative to the dialog, so it reports the label's state although the
        // dialog itself is not shown.
        ASSERT_FALSE(dialog->lbPasswortNeu->isVisibleTo(dialog.get()));
        c.change(*dialog);
        EXPECT_EQ(dialog->edFtpPasswort->text(), c.dropped ? QString() : QStringLiteral("geheim"));
        EXPECT_EQ(dialog->lbPasswortNeu->isVisibleTo(dialog.get()), c.dropped);
        if (c.dropped) {
            dialog->edFtpPasswort->undo();
            EXPECT_EQ(dialog->edFtpPasswort->text(), QString()) << "undo brought the stored password back";
        }

        // An unchanged connection keeps the stored password and OK closes; after a drop the empty
        // field makes OK refuse and the dialog stays open.
        const SaveAttempt refused = pressSave(*dialog);
        EXPECT_EQ(refused.closed, !c.dropped);
        if (!c.dropped)
            continue;
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->lbPasswortNeu->isVisibleTo(dialog.get()));
        EXPECT_EQ(
            dialog->lbPasswortNeu->text(),
            QStringLiteral("Server, Port, Benutzer oder Modus geändert: bitte das Passwort neu eingeben."));

        // After a new password is typed, a second ShowModal and OK close with Accepted, and
        // ReadBack inside the callback hands back the new password.
        QTest::keyClicks(dialog->edFtpPasswort, QStringLiteral("neu"));
        bool closed = false;
        TFtpDataRec readBack = storedConnection();
        dialog->ShowModal([&](int result) {
            closed = result == QDialog::Accepted;
            dialog->ReadBack(readBack);
        });
        dialog->btOk->click();
        EXPECT_TRUE(closed);
        EXPECT_EQ(readBack.FtpPasswort, QStringLiteral("neu"));
    }
}

// A password typed after emptying the field is the user's own: it stays when
// the server changes afterwards, and "Speichern" takes it.
TEST(SettingsDialogPassword, NewPasswordTypedBeforeChangingTheServerIsKept)
{
    // Emptying the field first makes the password the user's own, so the later server change
    // leaves "neu" in place and saving closes the dialog.
    const auto dialog = makeInitialisedDialog(storedConnection());
    dialog->edFtpPasswort->selectAll();
    QTest::keyClick(dialog->edFtpPasswort, Qt::Key_Delete);
    QTest::keyClicks(dialog->edFtpPasswort, QStringLiteral("neu"));
    dialog->edFtpServer->setText(QStringLiteral("neu.example.org"));
    EXPECT_EQ(dialog->edFtpPasswort->text(), QStringLiteral("neu"));
    EXPECT_TRUE(pressSave(*dialog).closed);
}

// Without a stored password a new server still needs one before it is saved.
TEST(SettingsDialogPassword, FirstSetUpIsNotSavedWithoutAPassword)
{
    const auto dialog = makeInitialisedDialog(TFtpDataRec{});
    dialog->edFtpServer->setText(QStringLiteral("flugbuch.example.org"));
    dialog->edFtpBenutzer->setText(QStringLiteral("tafel"));
    // Empty server data has no stored password, yet saving a new server with an empty field is
    // still refused and the hint is shown.
    EXPECT_FALSE(pressSave(*dialog).closed);
    EXPECT_TRUE(dialog->lbPasswortNeu->isVisibleTo(dialog.get()));
    QTest::keyClicks(dialog->edFtpPasswort, QStringLiteral("geheim"));
    EXPECT_TRUE(pressSave(*dialog).closed);
}

// What the dialog hands back: a new server, port or mode drops the stored
// server key, anything else keeps it.
TEST(SettingsDialogReadBack, ServerKeyIsDroppedWithTheServer)
{
    // Runs once changing the user and once changing the server; only the server change empties
    // ServerSchluessel.
    for (const bool changeServer : {false, true}) {
        SCOPED_TRACE(changeServer ? "server changed" : "user changed");
        const auto dialog = makeInitialisedDialog(storedConnection());
        (changeServer ? dialog->edFtpServer : dialog->edFtpBenutzer)->setText(QStringLiteral("anders"));
        // A new password is typed because changing either field drops the stored one, which would
        // otherwise leave the field empty.
        QTest::keyClicks(dialog->edFtpPasswort, QStringLiteral("neu"));
        TFtpDataRec record = storedConnection();
        dialog->ReadBack(record);
        EXPECT_EQ(record.ServerSchluessel, changeServer ? QString() : storedConnection().ServerSchluessel);
    }
}

} // namespace
