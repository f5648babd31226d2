/*
 * Checks the settings dialog as a caller uses it. ShowModal returns at once and calls the caller's
 * function exactly once with the result. The dialog then deletes itself through a deferred delete,
 * also when that function deletes the dialog or throws. Further tests cover the numbers Init
 * clamps, the spin box bounds, Return in edits, the room left for an on-screen keyboard, and the
 * fixed captions and size. processDeferredDeletes delivers pending deferred deletions so the tests
 * can see the dialog go without running an event loop.
 */
#include "SettingsDialogTestSupport.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace {

void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct CloseCase
{
    const char* name;
    std::function<void(TViewerEinstellungenDlg&)> close;
    int expectedResult;
};

// Lets gtest print a case by its name.
void PrintTo(const CloseCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsDialogClosing : public ::testing::TestWithParam<CloseCase>
{
};

TEST_P(SettingsDialogClosing, HandsTheResultOnceThenDeletesItself)
{
    const CloseCase& c = GetParam();
    TFtpDataRec record;
    record.FtpUrl = QStringLiteral("flugplatz.example");
    auto* dialog = new TViewerEinstellungenDlg;
    dialog->FtpData = record;
    dialog->setAllowFTPS(true);
    dialog->Init();
    QPointer<TViewerEinstellungenDlg> watch(dialog);

    std::vector<int> results;
    QString serverSeenInCallback;
    dialog->ShowModal([&](int result) {
        results.push_back(result);
        // Reads the edit through the guard: the server text here shows the callback runs while the
        // dialog and its fields still exist.
        serverSeenInCallback = watch ? watch->edFtpServer->text() : QStringLiteral("<deleted>");
    });
    // ShowModal returns at once, leaving an application-modal dialog open.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(results.empty());

    c.close(*dialog);
    ASSERT_EQ(results, std::vector<int>{c.expectedResult});
    EXPECT_EQ(serverSeenInCallback, u"flugplatz.example");
    // Deletion must wait for the event loop, not happen inside the close.
    ASSERT_FALSE(watch.isNull()) << "deleted before the event loop ran";
    EXPECT_FALSE(dialog->isVisible());

    // A late second close must not report again.
    dialog->btOk->click();
    dialog->close();
    EXPECT_EQ(results.size(), 1u);

    processDeferredDeletes();
    // Once the deferred deletes are delivered, the guard must be null.
    EXPECT_TRUE(watch.isNull());
}

// Only Speichern reports Accepted; Abbruch, closing the window and Escape all report Rejected.
// Each generated test is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsDialogClosing,
    ::testing::Values(
        CloseCase{"Speichern", [](TViewerEinstellungenDlg& d) { QTest::mouseClick(d.btOk, Qt::LeftButton); },
                  QDialog::Accepted},
        CloseCase{"Abbruch",
                  [](TViewerEinstellungenDlg& d) { QTest::mouseClick(d.btAbbruch, Qt::LeftButton); },
                  QDialog::Rejected},
        CloseCase{"close_control", [](TViewerEinstellungenDlg& d) { d.close(); }, QDialog::Rejected},
        CloseCase{"Escape", [](TViewerEinstellungenDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); },
                  QDialog::Rejected}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST(SettingsDialogClosing, CallbackMayDeleteTheDialogItself)
{
    auto* dialog = new TViewerEinstellungenDlg;
    dialog->Init();
    QPointer<TViewerEinstellungenDlg> watch(dialog);
    int calls = 0;
    dialog->ShowModal([&](int) {
        ++calls;
        // The dialog is deleted inside its own callback; the test then expects one call and no
        // failure when the pending deletes are delivered.
        delete watch.data();
    });
    dialog->btAbbruch->click();
    processDeferredDeletes();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(watch.isNull());
}

TEST(SettingsDialogClosing, CallbackThatThrowsStillReleasesTheDialog)
{
    // A failed save in the caller's callback must not leave the dialog behind.
    auto* dialog = new TViewerEinstellungenDlg;
    dialog->Init();
    QPointer<TViewerEinstellungenDlg> watch(dialog);
    dialog->ShowModal([](int) { throw std::runtime_error("Speichern fehlgeschlagen"); });
    // The exception passes out of accept to the caller, and the deletion is still pending
    // afterwards.
    EXPECT_THROW(dialog->accept(), std::runtime_error);
    processDeferredDeletes();
    EXPECT_TRUE(watch.isNull());
}

TEST(SettingsDialogValues, SpeichernHandsBackClampedNumbersAndUntrimmedTexts)
{
    TFtpDataRec stored;
    stored.FtpUrl = QStringLiteral(" host.example ");
    stored.FtpBenutzername = QString::fromUtf8("Jürgen");
    stored.FtpPasswort = QStringLiteral("p w");
    stored.FtpVerzeichnis = QStringLiteral("flugbuch");
    stored.FtpIntervall = 0;
    stored.ScrollIntervall = 5000;
    stored.PixelStep = 9;
    stored.pFlugleiterHeight = 150.5f;

    auto* dialog = new TViewerEinstellungenDlg;
    dialog->FtpData = stored;
    dialog->setAllowFTPS(true);
    dialog->Init();
    // Init clamps the stored 5000 to the scroll interval's maximum 1000.
    EXPECT_EQ(dialog->SpinBoxScrollIntervall->value(), 1000);

    TFtpDataRec callerRecord = stored;
    dialog->ShowModal([&](int result) {
        // The caller's record is updated only for Accepted.
        if (result == QDialog::Accepted)
            dialog->ReadBack(callerRecord);
    });
    dialog->btOk->click();
    processDeferredDeletes();

    // Numbers come back clamped: FtpIntervall 0 becomes 1 and PixelStep 9 becomes 5. Texts come
    // back as stored, including the blanks around the server and the non-ASCII user name.
    TFtpDataRec expected = stored;
    expected.FtpIntervall = 1;
    expected.ScrollIntervall = 1000;
    expected.PixelStep = 5;
    EXPECT_EQ(callerRecord, expected);
}

TEST(SettingsDialogValues, SpinBoxesKeepTheirBounds)
{
    TViewerEinstellungenDlg dialog;
    struct Bounds
    {
        QSpinBox* box;
        SettingsTable::TNumberSetting setting;
        int initial;
    };
    // Without Init the boxes show 2, 10 and 1; values past either bound are pulled back to the
    // table's low and high.
    for (Bounds b : {Bounds{dialog.SpinBoxFtpIntervall, SettingsTable::kFtpIntervall, 2},
                     Bounds{dialog.SpinBoxScrollIntervall, SettingsTable::kScrollIntervall, 10},
                     Bounds{dialog.SpinBoxPixelStep, SettingsTable::kPixelStep, 1}}) {
        const int minimum = b.setting.low;
        const int maximum = b.setting.high;
        SCOPED_TRACE(b.box->objectName().toStdString());
        EXPECT_EQ(b.box->value(), b.initial);
        b.box->setValue(maximum + 1);
        EXPECT_EQ(b.box->value(), maximum);
        b.box->setValue(minimum - 1);
        EXPECT_EQ(b.box->value(), minimum);
    }
}

TEST(SettingsDialogKeys, ReturnInAnEditOnlyLeavesTheEdit)
{
    auto* dialog = new TViewerEinstellungenDlg;
    dialog->Init();
    QPointer<TViewerEinstellungenDlg> watch(dialog);
    int calls = 0;
    dialog->ShowModal([&](int) { ++calls; });
    // The window must be active for setFocus to take effect.
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));

    for (QLineEdit* edit : {dialog->edFtpServer, dialog->edFtpPasswort, dialog->edFtpPort}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
        // Return only moves the focus out of the edit; the dialog stays open and no result is
        // reported.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_FALSE(edit->hasFocus());
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_EQ(calls, 0);
    dialog->btAbbruch->click();
    processDeferredDeletes();
    EXPECT_TRUE(watch.isNull());
}

TEST(SettingsDialogKeyboard, ScrollAreaEndsAboveTheOnScreenKeyboard)
{
    TViewerEinstellungenDlg dialog;
    dialog.Init();
    ASSERT_TRUE(showAndWait(dialog));
    QScrollArea* area = dialog.VertScrollBox1;
    const int bottomWithoutKeyboard = area->geometry().bottom();
    const QRect buttonBar = dialog.btOk->parentWidget()->geometry();

    // A 200 pixel keyboard shortens the scroll area by 200 while the button bar keeps its place.
    dialog.applyVirtualKeyboardHeight(200.0);
    // Forces the layout to apply the new height now rather than on a later event.
    dialog.layout()->activate();
    EXPECT_EQ(area->geometry().bottom(), bottomWithoutKeyboard - 200);
    EXPECT_EQ(dialog.btOk->parentWidget()->geometry(), buttonBar);

    // Fractions round up: 120.4 takes 121 pixels.
    dialog.applyVirtualKeyboardHeight(120.4);
    dialog.layout()->activate();
    EXPECT_EQ(area->geometry().bottom(), bottomWithoutKeyboard - 121) << "a fraction of a pixel still covers";

    // Offscreen has no keyboard: a visibility notice now reports it hidden.
    emit QGuiApplication::inputMethod()->visibleChanged();
    dialog.layout()->activate();
    EXPECT_EQ(area->geometry().bottom(), bottomWithoutKeyboard);
}

TEST(SettingsDialogLayout, CaptionSizeAndTexts)
{
    TViewerEinstellungenDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), u"FTP Tavoren Einstellungen");
    EXPECT_EQ(dialog.size(), QSize(640, 588));
    EXPECT_EQ(dialog.btOk->text(), u"Speichern");
    EXPECT_EQ(dialog.btAbbruch->text(), u"Abbruch");
    EXPECT_EQ(dialog.btShowPw->size(), QSize(54, 54));
    // Tab from Speichern leads straight to Abbruch.
    EXPECT_EQ(dialog.btOk->nextInFocusChain(), dialog.btAbbruch);

    struct LabelCase
    {
        const char* objectName;
        const char* text;
        bool blue;
    };
    for (const LabelCase& c :
         {LabelCase{"lbFtpServer", "SFTP Server:", true}, LabelCase{"lbFTPBenutzer", "SFTP Benutzer:", true},
          LabelCase{"lbFtpPasswort", "SFTP Passwort:", true}, LabelCase{"lbFtpPort", "SFTP Port:", true},
          LabelCase{"lbFtpVerzeichnis", "SFTP Verzeichnis:", true},
          LabelCase{"lbFtpIntervall", "SFTP Intervall [Minuten]", false},
          LabelCase{"lbScrollIntervall", "Scrollintervall [ms]", false},
          LabelCase{"lbPixelStep", "Scrollstep [pixel]", false}}) {
        SCOPED_TRACE(c.objectName);
        const auto* label = dialog.findChild<QLabel*>(QString::fromUtf8(c.objectName));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(c.text));
        // Connection labels are blue; the interval labels are not.
        EXPECT_EQ(label->palette().color(QPalette::WindowText) == QColor(Qt::blue), c.blue);
    }
}

} // namespace
