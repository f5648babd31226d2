#pragma once

#include <QIcon>
#include <QPixmap>

// The board's pictures, drawn at run time so the program ships no image files.
namespace BoardImages {

QPixmap playSymbol();      // green, 32 x 32
QPixmap stopSymbol();      // red, 32 x 32
QPixmap publisherLogo();   // 65 x 33
QPixmap publisherBanner(); // 500 x 199
// The picture drawn with the given opacity (the board nests no opacity effects).
QPixmap withOpacity(const QPixmap& pixmap, qreal opacity);
// An icon showing the picture with the given opacity in every mode: a
// disabled button keeps its colours, faded, where Qt would draw them grey.
QIcon iconWithOpacity(const QPixmap& pixmap, qreal opacity);

} // namespace BoardImages
