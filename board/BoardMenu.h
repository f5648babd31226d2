#pragma once

#include <QObject>

class QListWidget;
class QListWidgetItem;
class QWidget;
class TDimmingShade;

// The menu behind the status bar's button: "Einstellungen", "Info" and
// "Beenden", over the pages, which it dims while it is open. Built when it
// is first opened, so that it does not delay the board's first paint.
class TBoardMenu : public QObject
{
    Q_OBJECT

public:
    enum class Choice
    {
        Einstellungen,
        Info,
        Beenden,
    };

    // The menu lies over window; pages is what it dims.
    TBoardMenu(QWidget* window, QWidget* pages);

    void setVisible(bool visible);
    bool isVisible() const;
    // Kiosk mode offers no way out of the board.
    void setKiosk(bool kiosk);
    void setScale(qreal scale);
    // What a click on the entry does: the menu closes, then the choice is told.
    void choose(Choice choice);

signals:
    void chosen(TBoardMenu::Choice choice);

private:
    void build();
    void applyKiosk();
    void applyScale();

    QWidget* fWindow;
    QWidget* fPages;
    TDimmingShade* fShade = nullptr;
    QListWidget* fList = nullptr;
    QListWidgetItem* fClose = nullptr;
    bool fKiosk = false;
    qreal fScale = 1.0;
};
