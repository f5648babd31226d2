/*
 * Builds the column layouts of the board's two lists, the flight-director list and the pilot list,
 * each in a row form and a header form. All four start from the same number, start, dash and end
 * columns and then add two columns of their own. The header forms pass 0 as font size and a set
 * colour, while the row forms pass 16 or 20 and mostly the invalid QColor(). Callers get a fresh
 * vector each time.
 */
#include "BoardColumns.h"

#include "BoardListView.h"
#include "ScrollingList.h"

namespace {

const QColor kRoyalBlue(0x41, 0x69, 0xE1);
const QColor kRed(0xFF, 0x00, 0x00);

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;

// Columns shared by every list: number and times.
std::vector<TBoardTextObject> timeColumns(int fontSize, const QColor& colour)
{
    // Each column starts where the one before ends: Nr at 0 with 20 gives Start at 20, Start with
    // 50 gives the dash at 70, and the dash with 10 gives Ende at 80.
    return {{BoardColumn::Nr, 0, 20, fontSize, false, kLeft, colour},
            {BoardColumn::Start, 20, 50, fontSize, false, kCentre, colour},
            {BoardColumn::Strich, 70, 10, fontSize, false, kCentre, colour},
            {BoardColumn::Ende, 80, 50, fontSize, false, kCentre, colour}};
}

} // namespace

namespace BoardColumnLayout {

std::vector<TBoardTextObject> flugleiterRows()
{
    auto columns = timeColumns(16, QColor());
    columns.push_back({BoardColumn::Flugleiter, 140, 450, 20, true, kLeft, kRed});
    // Bemerkung is the only column given -1 in place of 450 in its third field.
    columns.push_back({BoardColumn::Bemerkung, 600, -1, 20, true, kLeft, QColor()});
    return columns;
}

std::vector<TBoardTextObject> pilotenRows()
{
    auto columns = timeColumns(16, QColor());
    // Only the pilot-name column passes a row height, TScrollingList::kRowHeight, as an eighth
    // value.
    columns.push_back({BoardColumn::Pilot, 140, 450, 20, true, kLeft, QColor(), TScrollingList::kRowHeight});
    columns.push_back({BoardColumn::Modell, 600, 450, 16, false, kLeft, QColor()});
    return columns;
}

std::vector<TBoardTextObject> flugleiterHeader()
{
    auto columns = timeColumns(0, kRoyalBlue);
    columns.push_back({BoardColumn::Flugleiter, 140, 450, 0, false, kLeft, kRed});
    columns.push_back({BoardColumn::Bemerkung, 600, 450, 0, false, kLeft, kRoyalBlue});
    return columns;
}

std::vector<TBoardTextObject> pilotenHeader()
{
    auto columns = timeColumns(0, kRoyalBlue);
    columns.push_back({BoardColumn::Pilot, 140, 450, 0, false, kLeft, kRoyalBlue});
    columns.push_back({BoardColumn::Modell, 600, 450, 0, false, kLeft, kRoyalBlue});
    return columns;
}

} // namespace BoardColumnLayout
