#include "BoardColumns.h"
#include "BoardListView.h"
#include "TavorenMain.h"
#include "logdata/OrnakImportLib.h"
#include "logdata/RegionalFormat.h"
#include "retrieval/FetchScheduler.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Repaints once at the end, also when filling the list raises an error.
class BulkUpdate
{
public:
    explicit BulkUpdate(TBoardListView* list) : fList(list) { fList->BeginUpdate(); }
    ~BulkUpdate() { fList->EndUpdate(); }
    BulkUpdate(const BulkUpdate&) = delete;
    BulkUpdate& operator=(const BulkUpdate&) = delete;

private:
    TBoardListView* fList;
};

QString oneLine(QString text)
{
    text.remove(u'\r');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

QString TTavorenDlg::ZeitAsString(double time)
{
    double wholeDays = 0;
    if (std::modf(time, &wholeDays) <= 0)
        return {};
    return DateTimeUtil::formatHourMinute(time, TRegionalFormat::current());
}

void TTavorenDlg::FillListViews()
{
    // Destroyed in reverse: lvFlugleiter ends its update first, then lvEintraege.
    BulkUpdate pilotenUpdate(lvEintraege);
    BulkUpdate flugleiterUpdate(lvFlugleiter);

    lvFlugleiter->Clear();
    for (int i = 0; i < aktuelleFlugleiter().Count(); ++i) {
        const TOrnakEintrag& entry = aktuelleFlugleiter().at(i);
        const int row = lvFlugleiter->AddRow();
        lvFlugleiter->setTag(row, i);
        SetItemText(lvFlugleiter, row, BoardColumn::Nr, QString::number(i + 1));
        SetItemText(lvFlugleiter, row, BoardColumn::Flugleiter, entry.Pilot);
        SetItemText(lvFlugleiter, row, BoardColumn::Bemerkung, oneLine(entry.Notizen));
        SetItemText(lvFlugleiter, row, BoardColumn::Start, ZeitAsString(entry.Start));
        SetItemText(lvFlugleiter, row, BoardColumn::Strich, QStringLiteral("-"));
        SetItemText(lvFlugleiter, row, BoardColumn::Ende, ZeitAsString(entry.Ende));
    }

    lvEintraege->Clear();
    for (int i = 0; i < aktuelleEintraege().Count(); ++i) {
        const TOrnakEintrag& entry = aktuelleEintraege().at(i);
        const int row = lvEintraege->AddRow();
        lvEintraege->setTag(row, i);
        SetItemText(lvEintraege, row, BoardColumn::Nr, QString::number(i + 1));
        SetItemText(lvEintraege, row, BoardColumn::Pilot, entry.Pilot);
        SetItemText(lvEintraege, row, BoardColumn::Modell, entry.Modellbezeichnung());
        SetItemText(lvEintraege, row, BoardColumn::Start, ZeitAsString(entry.Start));
        SetItemText(lvEintraege, row, BoardColumn::Strich, QStringLiteral("-"));
        SetItemText(lvEintraege, row, BoardColumn::Ende, ZeitAsString(entry.Ende));
    }
    fitNumberColumns();
}

void TTavorenDlg::UpdateEnde(int index, TBoardListView* listView)
{
    const bool isPiloten = listView == lvEintraege;
    if (isPiloten)
        Scrolltimer->stop();
    QTimer* ownTimer = isPiloten ? Scrolltimer : ScrolltimerFlugleiter;
    // The timer is re-decided whatever happens while the row is looked up.
    struct ReDecide
    {
        TTavorenDlg* dlg;
        QTimer* timer;
        TBoardListView* list;
        ~ReDecide() { dlg->setScrollTimer(timer, list); }
    } reDecide{this, ownTimer, listView};

    BulkUpdate update(listView);
    const TListOfEintraege& entries = isPiloten ? aktuelleEintraege() : aktuelleFlugleiter();
    for (int row = 0; row < listView->RowCount(); ++row) {
        if (listView->Tag(row) == index) {
            SetItemText(listView, row, BoardColumn::Ende, ZeitAsString(entries.at(index).Ende));
            break;
        }
    }
}

bool TTavorenDlg::NeedsScrolling(const TBoardListView* listView) const
{
    return static_cast<double>(listView->RowCount()) * listView->rowHeight() >
           static_cast<double>(listView->height());
}

void TTavorenDlg::setScrollTimer(QTimer* timer, const TBoardListView* listView)
{
    // A stored interval of zero or less means the list stands still; a 0 ms
    // timer would burn a core. Nobody sees a resting board's lists.
    if (timer->interval() <= 0 || !NeedsScrolling(listView) || (fScheduler && fScheduler->isAsleep()))
        timer->stop();
    else if (!timer->isActive())
        timer->start();
}

void TTavorenDlg::UpdateListLayout()
{
    AlignListHeights();
    setScrollTimer(Scrolltimer, lvEintraege);
    setScrollTimer(ScrolltimerFlugleiter, lvFlugleiter);
}

void TTavorenDlg::DoScrolltimer()
{
    scrollTick(lvEintraege, fYPosEintraege);
}

void TTavorenDlg::ScrolltimerFlugleiterTimer()
{
    scrollTick(lvFlugleiter, fYPosFlugleiter);
}

void TTavorenDlg::scrollTick(TBoardListView* listView, int& offset)
{
    // Kept within the scroll range so that a list that cannot rotate never overflows the counter,
    // and added in 64 bits so that no pixel step from the INI file can overflow it either.
    const qint64 next = qint64{std::min(offset, listView->maxScrollPosition())} + fPixelStep;
    offset = static_cast<int>(std::clamp<qint64>(next, 0, std::numeric_limits<int>::max()));
    listView->setScrollPosition(offset);
    // Rotate once the top row has left the view (row height minus two).
    if (listView->scrollPosition() > listView->rowHeight() - 2) {
        listView->MoveFirstRowToEnd();
        offset = 0;
        listView->setScrollPosition(0);
    }
}
