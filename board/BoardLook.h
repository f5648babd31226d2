#pragma once

#include <QColor>
#include <QString>
#include <cmath>

class QLabel;
class QWidget;

// The colours and small widgets every page of the board shares.
namespace BoardLook {

// The title bars of the board and of the info page.
inline const QColor kTitleColour(0xFF, 0xE4, 0xB5);
// Unscaled height of those title bars.
inline constexpr int kTitleHeight = 33;

// An unscaled size on screen.
inline int scaled(int value, double scale)
{
    return static_cast<int>(std::lround(value * scale));
}

void fill(QWidget* widget, const QColor& colour);
QLabel* boldCentredLabel(const QString& text, QWidget* parent);

} // namespace BoardLook
