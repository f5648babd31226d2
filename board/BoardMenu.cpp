/*
 * Builds the board menu the first time it is shown: a dimming shade over the pages and a list of
 * three entries on the window. setKiosk and setScale only store their values until build exists,
 * and build applies both at its end. A click reads the Choice stored in the item's user role and
 * passes it to choose, which closes the menu and then emits chosen, except for Beenden in kiosk
 * mode.
 */
#include "BoardMenu.h"

#include "BoardLook.h"
#include "DimmingShade.h"

#include <QListWidget>

namespace {

const QColor kBlue(0x00, 0x00, 0xFF);

} // namespace

TBoardMenu::TBoardMenu(QWidget* window, QWidget* pages) : QObject(window), fWindow(window), fPages(pages)
{}

void TBoardMenu::setVisible(bool visible)
{
    // Hiding a menu that was never built does nothing, so only showing it creates the widgets.
    if (!visible && !fList)
        return;
    build();
    fShade->setVisible(visible);
    fList->setVisible(visible);
    if (visible)
        fList->raise();
}

bool TBoardMenu::isVisible() const
{
    // isVisibleTo the window means an open menu still counts as visible while the window itself is
    // hidden.
    return fList && fList->isVisibleTo(fWindow);
}

void TBoardMenu::setKiosk(bool kiosk)
{
    fKiosk = kiosk;
    applyKiosk();
}

void TBoardMenu::setScale(qreal scale)
{
    fScale = scale;
    applyScale();
}

void TBoardMenu::choose(Choice choice)
{
    setVisible(false);
    // Kiosk mode already hides the Beenden entry; a direct call with that choice still closes the
    // menu but emits nothing.
    if (choice == Choice::Beenden && fKiosk)
        return;
    emit chosen(choice);
}

void TBoardMenu::build()
{
    if (fList)
        return;
    // The shade is a child of the pages and the list a child of the window, so only the pages are
    // dimmed.
    fShade = new TDimmingShade(fPages, 0.2);
    fShade->setObjectName(QStringLiteral("menuShade"));
    fList = new QListWidget(fWindow);
    fList->setObjectName(QStringLiteral("lbMenu"));
    fList->setFocusPolicy(Qt::NoFocus);
    fList->setFrameShape(QFrame::NoFrame);
    fList->setSelectionMode(QAbstractItemView::NoSelection);
    fList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const auto addRow = [this](const QString& text, bool bold, Choice choice) {
        auto* item = new QListWidgetItem(text, fList);
        QFont font = fList->font();
        font.setBold(bold);
        item->setFont(font);
        item->setForeground(kBlue);
        // The choice is stored as an int in the item, so the click handler maps an item back
        // without comparing texts.
        item->setData(Qt::UserRole, static_cast<int>(choice));
        return item;
    };
    addRow(QStringLiteral("Einstellungen"), true, Choice::Einstellungen);
    addRow(QStringLiteral("Info"), true, Choice::Info);
    fClose = addRow(QStringLiteral("Beenden"), false, Choice::Beenden);
    connect(fList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choose(static_cast<Choice>(item->data(Qt::UserRole).toInt())); });
    fShade->hide();
    fList->hide();
    applyKiosk();
    applyScale();
}

void TBoardMenu::applyKiosk()
{
    if (fClose)
        fClose->setHidden(fKiosk);
}

void TBoardMenu::applyScale()
{
    if (!fList)
        return;
    const auto scaled = [this](int value) {
        return BoardLook::scaled(value, fScale);
    };
    // Sizes are given unscaled: at scale 1.5 the list sits at 12, 105 and is 300 x 269 pixels,
    // because 179 times 1.5 is 268.5, which rounds up.
    fList->setGeometry(scaled(8), scaled(70), scaled(200), scaled(179));
    for (int i = 0; i < fList->count(); ++i) {
        QListWidgetItem* item = fList->item(i);
        item->setSizeHint(QSize(scaled(200), scaled(50)));
        // Each item takes the window's current font and keeps only its own boldness, so the items
        // follow the window's font.
        QFont itemFont = fWindow->font();
        itemFont.setBold(item->font().bold());
        item->setFont(itemFont);
    }
}
