/*
 * Checks how the settings dialog chooses between SFTP and FTPS and which port it shows for that
 * choice. One parameterised suite builds a dialog from a stored record and compares the port, the
 * checked radio button and the visibility of the mode group against a table. A second suite clicks
 * the mode buttons in sequence on a shown dialog and checks the port after each click. Single
 * tests cover a typed default port, the record read back when FTPS is not allowed, and a dialog
 * built without Init.
 */
#include "SettingsDialogTestSupport.h"

#include <QGroupBox>
#include <gtest/gtest.h>
#include <ostream>
#include <utility>
#include <vector>

namespace {

// Converts the tables' UTF-8 literals so they compare directly with the dialog's QString fields.
QString q(const char* text)
{
    return QString::fromUtf8(text);
}

// One row of the stored-mode table: the record's port and FTPS flag, whether FTPS is offered, and
// the port and mode the dialog must show after Init.
struct StoredModeCase
{
    const char* name;
    const char* storedPort;
    bool useFtps;
    bool allowFtps;
    const char* shownPort;
    bool ftpsSelected;
};

// Lets gtest print a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const StoredModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsDialogStoredMode : public ::testing::TestWithParam<StoredModeCase>
{
};

TEST_P(SettingsDialogStoredMode, PortFollowsTheShownMode)
{
    const StoredModeCase& c = GetParam();
    TFtpDataRec record;
    record.FtpPort = q(c.storedPort);
    record.UseFTPS = c.useFtps;

    const auto dialog = makeInitialisedDialog(record, c.allowFtps);

    // The table encodes the rule: 21 and 22 are default ports and are swapped to the default of
    // the shown mode, so "sftp_21" stores 21 with SFTP and shows 22. Blanks around a default port
    // are ignored (" 22" under FTPS shows 21), while "0x16", 2222 and 990 stay as typed.
    EXPECT_EQ(dialog->edFtpPort->text(), q(c.shownPort));
    EXPECT_EQ(dialog->rbFTPSMode->isChecked(), c.ftpsSelected);
    // Exactly one of the two radio buttons is checked, so SFTP must be the opposite of FTPS.
    EXPECT_NE(dialog->rbSFTPMode->isChecked(), c.ftpsSelected);
    // Without FTPS the group is hidden and SFTP is shown even for a record stored as FTPS, which
    // also turns a stored 21 into 22.
    EXPECT_EQ(dialog->gbFTPMode->isHidden(), !c.allowFtps);
}

// The lambda names each instance after its row, so failures read as e.g.
// Table/SettingsDialogStoredMode.PortFollowsTheShownMode/ftps_990; the names use underscores
// because gtest only accepts identifier characters here.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsDialogStoredMode,
    ::testing::Values(StoredModeCase{"sftp_21", "21", false, true, "22", false},
                      StoredModeCase{"sftp_22", "22", false, true, "22", false},
                      StoredModeCase{"sftp_2222", "2222", false, true, "2222", false},
                      StoredModeCase{"ftps_22", "22", true, true, "21", true},
                      StoredModeCase{"ftps_21", "21", true, true, "21", true},
                      StoredModeCase{"ftps_990", "990", true, true, "990", true},
                      StoredModeCase{"default_port_between_blanks_follows", " 22", true, true, "21", true},
                      StoredModeCase{"hex_is_no_default_port", "0x16", true, true, "0x16", true},
                      StoredModeCase{"empty_port", "", true, true, "", true},
                      StoredModeCase{"ftps_not_allowed_22", "22", true, false, "22", false},
                      StoredModeCase{"ftps_not_allowed_21", "21", true, false, "22", false}),
    [](const ::testing::TestParamInfo<StoredModeCase>& info) { return std::string(info.param.name); });

// One switching scenario: the stored record, then each click paired with the port expected right
// after it.
struct SwitchCase
{
    const char* name;
    const char* storedPort;
    bool useFtps;
    // Mode clicked (true: FTPS) and the port shown afterwards.
    std::vector<std::pair<bool, const char*>> clicks;
};

void PrintTo(const SwitchCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsDialogModeSwitch : public ::testing::TestWithParam<SwitchCase>
{
};

TEST_P(SettingsDialogModeSwitch, ClickingAModeAdjustsOnlyDefaultPorts)
{
    const SwitchCase& c = GetParam();
    TFtpDataRec record;
    record.FtpPort = q(c.storedPort);
    record.UseFTPS = c.useFtps;
    const auto dialog = makeInitialisedDialog(record);
    // A real mouse click only reaches the button once the window is shown and exposed, so the test
    // stops here if that fails.
    ASSERT_TRUE(showAndWait(*dialog));

    int step = 0;
    for (const auto& [ftps, expectedPort] : c.clicks) {
        // Numbers each click so a failure names the step of the sequence that broke.
        SCOPED_TRACE(::testing::Message() << "click " << ++step << (ftps ? " FTPS" : " SFTP"));
        QRadioButton* button = ftps ? dialog->rbFTPSMode : dialog->rbSFTPMode;
        // Presses 8 pixels in from the button's left edge at half its height, inside the button's
        // rectangle.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        EXPECT_EQ(dialog->rbFTPSMode->isChecked(), ftps);
        EXPECT_EQ(dialog->edFtpPort->text(), q(expectedPort));
    }
}

// Default ports flip at each switch, e.g. 22 to 21 to 22 to 21, while 2222 and 990 stay through
// every switch. In "same_mode_again" Init already shows 21 for a stored 22 under FTPS, and
// clicking FTPS twice leaves it at 21.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsDialogModeSwitch,
    ::testing::Values(
        SwitchCase{"default_port_back_and_forth", "22", false, {{true, "21"}, {false, "22"}, {true, "21"}}},
        SwitchCase{"ftps_port_back_and_forth", "21", true, {{false, "22"}, {true, "21"}}},
        SwitchCase{"own_port_stays", "2222", false, {{true, "2222"}, {false, "2222"}}},
        SwitchCase{"implicit_tls_port_stays", "990", true, {{false, "990"}, {true, "990"}}},
        // Clicking the selected mode again is no change of mode.
        SwitchCase{"same_mode_again", "22", true, {{true, "21"}, {true, "21"}}}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST(SettingsDialogMode, TypedDefaultPortFollowsTheNextModeChange)
{
    TFtpDataRec record;
    record.FtpPort = QStringLiteral("2222");
    const auto dialog = makeInitialisedDialog(record);
    ASSERT_TRUE(showAndWait(*dialog));

    // Typing 22 over the own port 2222 makes the port a default one again, so the next mode change
    // swaps it to 21 and the one after that back to 22.
    dialog->edFtpPort->selectAll();
    QTest::keyClicks(dialog->edFtpPort, QStringLiteral("22"));
    dialog->rbFTPSMode->click();
    EXPECT_EQ(dialog->edFtpPort->text(), u"21");
    dialog->rbSFTPMode->click();
    EXPECT_EQ(dialog->edFtpPort->text(), u"22");
}

TEST(SettingsDialogMode, WithoutFtpsTheCallerReadsSftpWhateverWasStored)
{
    TFtpDataRec record;
    record.UseFTPS = true;
    record.FtpPort = QStringLiteral("990");

    const auto dialog = makeInitialisedDialog(record, false);

    EXPECT_TRUE(dialog->gbFTPMode->isHidden());
    // ReadBack starts from a copy of the stored record, so UseFTPS only becomes false because the
    // dialog writes SFTP back. The port 990 is not a default and comes back unchanged.
    TFtpDataRec readRecord = record;
    dialog->ReadBack(readRecord);
    EXPECT_FALSE(readRecord.UseFTPS);
    EXPECT_EQ(readRecord.FtpPort, u"990");
}

// Built without FtpData or Init: FTPS is off and the fields hold the constructor's values, port 22
// and directory "/".
TEST(SettingsDialogMode, FreshDialogAllowsNoFtpsAndSelectsSftp)
{
    TViewerEinstellungenDlg dialog;
    EXPECT_FALSE(dialog.AllowFTPS());
    EXPECT_TRUE(dialog.rbSFTPMode->isChecked());
    EXPECT_FALSE(dialog.rbFTPSMode->isChecked());
    EXPECT_EQ(dialog.edFtpPort->text(), u"22");
    EXPECT_EQ(dialog.edFtpVerzeichnis->text(), u"/");
}

} // namespace
