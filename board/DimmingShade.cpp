#include "DimmingShade.h"

#include <QEvent>
#include <QPainter>

TDimmingShade::TDimmingShade(QWidget* dimmed, qreal opacity)
    : QWidget(dimmed->parentWidget()), fDimmed(dimmed), fOpacity(opacity)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(dimmed->geometry());
    dimmed->installEventFilter(this);
    hide();
}

bool TDimmingShade::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fDimmed && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        setGeometry(fDimmed->geometry());
    return QWidget::eventFilter(watched, event);
}

void TDimmingShade::paintEvent(QPaintEvent*)
{
    // Page at opacity o over background b shows o*page + (1-o)*b: the same as
    // the background laid over the page at 1-o.
    QColor veil = parentWidget()->palette().color(QPalette::Window);
    veil.setAlphaF(1.0 - fOpacity);
    QPainter(this).fillRect(rect(), veil);
}
