/*
 * Checks that the operating-hours fields of the settings dialog show a stored TBetriebszeit and
 * turn edits back into one. A single table-driven test builds a dialog for each case. It checks
 * the checkbox, the two time edits and their enabled state after Init, then applies the case's
 * edit. Finally it reads the record back and compares the window's string form.
 */
#include "SettingsDialogTestSupport.h"

#include <QCheckBox>
#include <QTimeEdit>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(SettingsDialogOperatingHours, ShowsTheStoredWindowAndReadsTheFieldsBack)
{
    // One case: the stored window, what the fields show after Init, an edit to apply, and the
    // expected toString() of the read-back window, where "immer" stands for always on.
    struct Case
    {
        const char* name;
        TBetriebszeit stored;
        bool always; // checkbox after Init
        QTime von;   // fields after Init
        QTime bis;
        std::function<void(TViewerEinstellungenDlg&)> edit;
        const char* readBack;
    };
    const auto noEdit = [](TViewerEinstellungenDlg&) {
    };
    // fromMinutes takes minutes since midnight, so 20 * 60 + 30 is 20:30. A default TBetriebszeit
    // is always on, and the dialog then offers 08:00 to 21:00 in the disabled fields. An end
    // before the start, as in 18:00-02:00, runs over midnight, and equal start and end read back
    // as always on.
    const std::vector<Case> cases = {
        {"always on offers common hours", TBetriebszeit(), true, QTime(8, 0), QTime(21, 0), noEdit, "immer"},
        {"day window", TBetriebszeit::fromMinutes(9 * 60, 20 * 60 + 30), false, QTime(9, 0), QTime(20, 30),
         noEdit, "09:00-20:30"},
        {"window over midnight", TBetriebszeit::fromMinutes(18 * 60, 2 * 60), false, QTime(18, 0),
         QTime(2, 0), noEdit, "18:00-02:00"},
        {"unticking always takes the offered hours", TBetriebszeit(), true, QTime(8, 0), QTime(21, 0),
         [](TViewerEinstellungenDlg& d) { d.cbBetriebszeitImmer->setChecked(false); }, "08:00-21:00"},
        {"ticking always drops the window", TBetriebszeit::fromMinutes(9 * 60, 20 * 60), false, QTime(9, 0),
         QTime(20, 0), [](TViewerEinstellungenDlg& d) { d.cbBetriebszeitImmer->setChecked(true); }, "immer"},
        {"times typed", TBetriebszeit::fromMinutes(9 * 60, 20 * 60), false, QTime(9, 0), QTime(20, 0),
         [](TViewerEinstellungenDlg& d) {
             d.teBetriebszeitVon->setTime(QTime(17, 45));
             d.teBetriebszeitBis->setTime(QTime(1, 15));
         },
         "17:45-01:15"},
        {"equal times are always on", TBetriebszeit::fromMinutes(9 * 60, 20 * 60), false, QTime(9, 0),
         QTime(20, 0), [](TViewerEinstellungenDlg& d) { d.teBetriebszeitBis->setTime(QTime(9, 0)); },
         "immer"},
    };
    for (const Case& c : cases) {
        // Tags every assertion with the case name, since all cases run inside one test.
        SCOPED_TRACE(c.name);
        TFtpDataRec record;
        record.Betriebszeit = c.stored;
        // Sets a field the dialog does not show, so the last check can see that ReadBack leaves it
        // as it was.
        record.BildschirmAus = QStringLiteral("xset dpms force off");
        const auto dialog = makeInitialisedDialog(record);
        EXPECT_EQ(dialog->cbBetriebszeitImmer->isChecked(), c.always);
        EXPECT_EQ(dialog->teBetriebszeitVon->time(), c.von);
        EXPECT_EQ(dialog->teBetriebszeitBis->time(), c.bis);
        EXPECT_EQ(dialog->teBetriebszeitVon->isEnabled(), !c.always);
        EXPECT_EQ(dialog->teBetriebszeitBis->isEnabled(), !c.always);

        c.edit(*dialog);
        // The time edits must follow the checkbox after edits too, not only after Init.
        EXPECT_EQ(dialog->teBetriebszeitVon->isEnabled(), !dialog->cbBetriebszeitImmer->isChecked());
        TFtpDataRec read = record;
        dialog->ReadBack(read);
        EXPECT_EQ(read.Betriebszeit.toString(), QString::fromUtf8(c.readBack));
        // The commands are not in the dialog and stay as they were.
        EXPECT_EQ(read.BildschirmAus, record.BildschirmAus);
    }
}

} // namespace
