#pragma once

#include <QStringList>

class TBoardListView;

// The text of one column in every row, top to bottom.
QStringList columnTexts(const TBoardListView* list, const QString& objectName);
