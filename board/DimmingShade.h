#pragma once

#include <QWidget>

// Dims a widget and all it holds as if it were drawn with the given opacity
// over the window's background, by laying a veil of that background over it.
// A QGraphicsOpacityEffect on the widget would do the same on paper, but Qt
// leaves the background out under opaque descendants (the title bar, the
// list views), so there the effect blends over stale pixels and those parts
// keep their full colour. The veil follows the widget's geometry and lets
// every click through.
class TDimmingShade : public QWidget
{
public:
    TDimmingShade(QWidget* dimmed, qreal opacity);

    // How opaque the dimmed widget looks while the shade is shown.
    qreal opacity() const { return fOpacity; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* fDimmed;
    qreal fOpacity;
};
