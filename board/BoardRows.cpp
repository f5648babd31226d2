/*
 * Fills the two board lists from the day's entries and formats their times. showFlugleiter and
 * showPiloten each hand showAll a lambda: showAll clears the list, adds one row per entry with its
 * number and its start and end times, and lets the lambda fill the columns that differ. Every row
 * is tagged with its entry's index, so showEnde can still find an entry after rotation has moved
 * its row. BulkUpdate brackets each fill so the view repaints once.
 */
#include "BoardRows.h"

#include "BoardColumns.h"
#include "ScrollingList.h"
#include "logdata/DateTimeUtil.h"
#include "logdata/OrnakImportLib.h"
#include "logdata/RegionalFormat.h"

#include <cmath>

namespace {

// Repaints once at the end, also when filling the list raises an error.
class BulkUpdate
{
public:
    // BeginUpdate here and EndUpdate in the destructor pair up on every way out of the scope,
    // including an exception.
    explicit BulkUpdate(TBoardListView* list) : fList(list) { fList->BeginUpdate(); }
    ~BulkUpdate() { fList->EndUpdate(); }
    // A copy would call EndUpdate a second time for a single BeginUpdate.
    BulkUpdate(const BulkUpdate&) = delete;
    BulkUpdate& operator=(const BulkUpdate&) = delete;

private:
    TBoardListView* fList;
};

// Carriage returns go first and line feeds become spaces, so "a\r\nb" turns into "a b" and not "a
// b".
QString oneLine(QString text)
{
    text.remove(u'\r');
    text.replace(u'\n', u' ');
    return text;
}

// Fills the number, the times and what describes each entry.
template <typename Describe>
void showAll(TScrollingList& list, const TListOfEintraege& entries, Describe describe)
{
    TBoardListView* rows = list.rows();
    {
        BulkUpdate update(rows);
        rows->Clear();
        for (int i = 0; i < entries.Count(); ++i) {
            const TOrnakEintrag& entry = entries.at(i);
            const int row = rows->AddRow();
            // The tag is the entry's index, not the row's position: rotation moves rows to the
            // end, so showEnde searches for the tag.
            rows->setTag(row, i);
            // Numbers shown start at 1, so entry 0 reads "1".
            rows->SetItemText(row, BoardColumn::Nr, QString::number(i + 1));
            describe(row, entry);
            rows->SetItemText(row, BoardColumn::Start, BoardRows::ZeitAsString(entry.Start));
            rows->SetItemText(row, BoardColumn::Strich, QStringLiteral("-"));
            rows->SetItemText(row, BoardColumn::Ende, BoardRows::ZeitAsString(entry.Ende));
        }
        // This runs after all rows exist, because the column's width follows the widest number,
        // which is the row count.
        list.fitNumberColumn();
    }
}

} // namespace

namespace BoardRows {

QString ZeitAsString(double time)
{
    double wholeDays = 0;
    // modf yields the fraction of the day. A whole value such as 45000.0 has no time and gives an
    // empty string. A negative value keeps its sign in the fraction and also gives an empty
    // string.
    if (std::modf(time, &wholeDays) <= 0)
        return {};
    return DateTimeUtil::formatHourMinute(time, TRegionalFormat::current());
}

void showFlugleiter(TScrollingList& list, const TListOfEintraege& entries)
{
    TBoardListView* rows = list.rows();
    showAll(list, entries, [rows](int row, const TOrnakEintrag& entry) {
        rows->SetItemText(row, BoardColumn::Flugleiter, entry.Pilot);
        rows->SetItemText(row, BoardColumn::Bemerkung, oneLine(entry.Notizen));
    });
}

void showPiloten(TScrollingList& list, const TListOfEintraege& entries)
{
    TBoardListView* rows = list.rows();
    showAll(list, entries, [rows](int row, const TOrnakEintrag& entry) {
        rows->SetItemText(row, BoardColumn::Pilot, entry.Pilot);
        rows->SetItemText(row, BoardColumn::Modell, entry.Modellbezeichnung());
    });
}

void showEnde(TScrollingList& list, const TListOfEintraege& entries, int index)
{
    TBoardListView* rows = list.rows();
    {
        BulkUpdate update(rows);
        // Rows are searched by tag because rotation may have moved the entry anywhere. The first
        // match wins; with no match, nothing changes.
        for (int row = 0; row < rows->RowCount(); ++row) {
            if (rows->Tag(row) == index) {
                rows->SetItemText(row, BoardColumn::Ende, ZeitAsString(entries.at(index).Ende));
                break;
            }
        }
    }
    // Runs after the bulk update has ended, so the list re-checks whether it has to move.
    list.updateScrolling();
}

} // namespace BoardRows
