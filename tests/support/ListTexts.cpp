/*
 * Reads one column's text from each row of a board list view, in row order.
 */
#include "ListTexts.h"

#include "board/BoardListView.h"

QStringList columnTexts(const TBoardListView* list, const QString& objectName)
{
    QStringList texts;
    for (int row = 0; row < list->RowCount(); ++row)
        texts.append(list->GetItemText(row, objectName));
    return texts;
}
