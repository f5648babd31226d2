/*
 * Draws the board's pictures with QPainter at run time: two round symbols, a small logo, a banner,
 * and faded copies of any picture. The two symbols share roundSymbol, which paints the coloured
 * disc and then lets a callback draw the glyph in white. The logo and the banner share
 * drawWordmark for their bold centred text. withOpacity paints a picture onto a transparent one at
 * reduced opacity, and iconWithOpacity puts that one faded picture into each of the four listed
 * icon modes, so Qt draws no disabled look of its own.
 */
#include "BoardImages.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

QPixmap transparentPixmap(int width, int height)
{
    // The fill is needed because a new QPixmap holds undefined pixels, which would show around a
    // circle or a text.
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void drawWordmark(QPainter& painter, const QRect& area, int pixelSize)
{
    // The painter's font and pen stay changed afterwards, so publisherBanner sets its own pen and
    // font before the tagline.
    QFont font = painter.font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x1F, 0x3A, 0x93));
    painter.drawText(area, Qt::AlignCenter, QStringLiteral("Vesmar"));
}

// A 32 x 32 filled circle with a white glyph on it, as the start and stop images are.
QPixmap roundSymbol(const QColor& color, const std::function<void(QPainter&)>& drawGlyph)
{
    QPixmap pixmap = transparentPixmap(32, 32);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The disc spans 1 to 31 and so stays one pixel inside the 32 x 32 picture, leaving room for
    // its antialiased edge.
    painter.drawEllipse(QRectF(1, 1, 30, 30));
    // The pen is still off, so the glyph is filled white with no outline.
    painter.setBrush(Qt::white);
    drawGlyph(painter);
    return pixmap;
}

} // namespace

namespace BoardImages {

QPixmap playSymbol()
{
    return roundSymbol(QColor(0x2E, 0xA0, 0x43), [](QPainter& painter) {
        QPainterPath triangle;
        // A right-pointing triangle from x 12 to 25 and y 8 to 24, so its height is centred on the
        // disc's centre at 16.
        triangle.moveTo(12, 8);
        triangle.lineTo(25, 16);
        triangle.lineTo(12, 24);
        triangle.closeSubpath();
        painter.drawPath(triangle);
    });
}

QPixmap stopSymbol()
{
    // A 12 x 12 square from 10 to 22, centred on the disc's centre at 16.
    return roundSymbol(QColor(0xD3, 0x2F, 0x2F),
                       [](QPainter& painter) { painter.drawRect(QRectF(10, 10, 12, 12)); });
}

QPixmap publisherLogo()
{
    QPixmap pixmap = transparentPixmap(65, 33);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    drawWordmark(painter, pixmap.rect(), 14);
    return pixmap;
}

QPixmap publisherBanner()
{
    // There is no transparent fill here because the gradient below covers every pixel.
    QPixmap pixmap(500, 199);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 199);
    sky.setColorAt(0, QColor(0xDD, 0xEE, 0xFF));
    sky.setColorAt(1, Qt::white);
    painter.fillRect(pixmap.rect(), sky);
    // The wordmark fills the band from y 40 to 120 and the tagline the band from 120 to 160.
    drawWordmark(painter, QRect(0, 40, 500, 80), 56);
    painter.setPen(QColor(0x55, 0x55, 0x55));
    QFont font = painter.font();
    font.setPixelSize(18);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(0, 120, 500, 40), Qt::AlignCenter, QStringLiteral("Software für den Modellflug"));
    return pixmap;
}

QPixmap withOpacity(const QPixmap& pixmap, qreal opacity)
{
    QPixmap result = transparentPixmap(pixmap.width(), pixmap.height());
    QPainter painter(&result);
    // With opacity 0.4, every pixel keeps 40 % of its alpha, so the picture fades into
    // transparency rather than onto a colour.
    painter.setOpacity(opacity);
    painter.drawPixmap(0, 0, pixmap);
    return result;
}

QIcon iconWithOpacity(const QPixmap& pixmap, qreal opacity)
{
    const QPixmap faded = withOpacity(pixmap, opacity);
    QIcon icon;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
        icon.addPixmap(faded, mode);
    return icon;
}

} // namespace BoardImages
