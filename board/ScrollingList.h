#pragma once

#include "BoardListView.h"

#include <QWidget>
#include <vector>

class QTimer;
class QVBoxLayout;

// One board list in its panel: the rows with their column titles, and what
// keeps them moving. When the rows overflow the panel, the list scrolls up
// pixel by pixel and moves the top row to the bottom once it has left the
// view, an endless loop. The list's height is kept at whole rows.
class TScrollingList : public QWidget
{
    Q_OBJECT

public:
    // A row's height before scaling.
    static constexpr int kRowHeight = 44;

    TScrollingList(std::vector<TBoardTextObject> rowColumns, std::vector<TBoardTextObject> headerColumns,
                   QWidget* parent = nullptr);

    TBoardListView* rows() const { return fRows; }
    TBoardListView* header() const { return fHeader; }
    // The column titles with their margins, for the page to place: the
    // flight directors' titles stay above the splitter.
    QWidget* headerHost() const { return fHeaderHost; }

    // Zero or less: the list stands still (a 0 ms timer would burn a core).
    // A list that stands still does not start moving by this.
    void setScrollInterval(int milliseconds);
    int scrollInterval() const;
    void setPixelStep(int pixels) { fPixelStep = pixels; }
    // Nobody sees a resting board's lists: they stand still until it wakes.
    void setResting(bool resting);

    bool needsScrolling() const;
    // Moves exactly when the rows overflow, whatever the fetch cycle does.
    void updateScrolling();
    void stopScrolling();
    bool isScrolling() const;
    int scrollOffset() const { return fOffset; }
    // What the scroll timer does each time.
    void scrollOnce();

    void setScale(qreal scale);
    // Keeps the list's height a whole number of rows; the rest goes to the
    // margin below it.
    void alignToWholeRows();
    // The panel height, at most room, that holds whole rows and the margin
    // below them: no strip of the panel's colour is left over. Room itself
    // where that would be below the panel's minimum height.
    int wholeRowsHeight(int room) const;
    // The number column is as wide as the largest number shown.
    void fitNumberColumn();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TBoardListView* fRows;
    TBoardListView* fHeader;
    QWidget* fHeaderHost;
    QVBoxLayout* fMargins;
    QVBoxLayout* fHeaderMargins;
    QTimer* fTimer;
    qreal fScale = 1.0;
    int fOffset = 0;
    int fPixelStep = 1;
    bool fResting = false;
};
