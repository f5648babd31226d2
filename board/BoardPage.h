#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class TBoardSplitter;
class TListOfEintraege;
class TScrollingList;
class TStatusBar;

// The board as it hangs on the wall: the title, the status bar and the two
// lists, flight directors above the splitter and pilots below it.
class TBoardPage : public QWidget
{
    Q_OBJECT

public:
    explicit TBoardPage(QWidget* parent = nullptr);

    TStatusBar& statusBar() const { return *fStatusBar; }
    TScrollingList& directors() const { return *fDirectors; }
    TScrollingList& pilots() const { return *fPilots; }

    void showDay(const TListOfEintraege& directors, const TListOfEintraege& pilots);
    // Each list re-aligned to whole rows, moving exactly when it overflows.
    void updateListLayout();
    void stopScrolling();
    void setScrollInterval(int pilotsMs);
    void setPixelStep(int pixels);
    void setResting(bool resting);

    // The flight directors' panel, unscaled, so that a stored height means
    // the same share of every screen. The panel shrinks to the whole rows
    // that height holds: the rest goes to the pilots.
    void setPanelHeight(float height);

    void setScale(qreal scale);

signals:
    // The user let go of the splitter at this height, unscaled.
    void panelHeightChosen(float height);

private:
    QFrame* buildTitleBar();

    QFrame* fTitleBar = nullptr;
    QLabel* fLogo = nullptr;
    TStatusBar* fStatusBar;
    TBoardSplitter* fSplitter;
    TScrollingList* fDirectors;
    TScrollingList* fPilots;
    QWidget* fPilotsPanel; // the pilots' column titles and list below the splitter
    qreal fScale = 1.0;
};
