/*
 * Paints the text elided at the right to the width of the contents rectangle, worked out again at
 * each paint, so every resize re-elides it.
 */
#include "ElidedLabel.h"

#include <QPainter>
#include <QStyle>

void TElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect room = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}
