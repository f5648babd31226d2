/*
 * Small helpers for the board's shared look: a widget filled with one colour, and a bold centred
 * label.
 */
#include "BoardLook.h"

#include <QLabel>
#include <QPalette>

namespace BoardLook {

void fill(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without this, the Window colour set above would not be painted behind the widget.
    widget->setAutoFillBackground(true);
}

QLabel* boldCentredLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace BoardLook
