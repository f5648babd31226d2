#pragma once

#include <QDateTime>
#include <QWidget>

class QLabel;
class QSpacerItem;
class QToolButton;

// The bar between the title and the lists: start and stop of the fetch
// cycle, the countdown, the "no data today" notice and the menu button; in
// kiosk mode also the clock, how fresh the board is and why fetching fails.
class TStatusBar : public QWidget
{
    Q_OBJECT

public:
    explicit TStatusBar(QWidget* parent = nullptr);

    void setRunning(bool running);
    void setCountdown(const QString& remaining);
    void setNoDirectory(bool noDirectory);
    // Kiosk mode shows the clock, "Stand" and the status line.
    void setKiosk(bool kiosk);
    // The time of day of the last fetch that succeeded; empty before the first.
    void setStand(const QString& timeOfDay);
    // Empty: fetching works, the line hides.
    void setStatusLine(const QString& text);
    void setClock(const QDateTime& now);
    void setScale(qreal scale);

signals:
    void startClicked();
    void stopClicked();
    void menuClicked();

private:
    void addSpacing(int width);

    QToolButton* fStart;
    QToolButton* fStop;
    QLabel* fCountdown;
    QLabel* fNoDirectory;
    QLabel* fStand;
    QLabel* fStatusLine;
    QLabel* fClock;
    QToolButton* fMenu;
    // Unscaled widths of the gaps between them.
    std::vector<std::pair<QSpacerItem*, int>> fSpacings;
    bool fKiosk = false;
};
