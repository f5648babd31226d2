#include "SettingsDialogTestSupport.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TFtpDataRec recordWithPassword(const QString& password)
{
    TFtpDataRec record;
    record.FtpPasswort = password;
    return record;
}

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

    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("xy"));
    EXPECT_EQ(edit->text(), u"geheimxy");
    EXPECT_FALSE(reveal->isEnabled()) << "typing more must not unlock the stored password";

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
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    edit->undo();
    EXPECT_TRUE(edit->text().isEmpty()) << "shown in clear: " << edit->text().toStdString();
}

} // namespace
