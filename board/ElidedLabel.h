#pragma once

#include <QLabel>

// A one-line label that ends with "…" when its text is wider than the room it
// gets, and elides again whenever that room changes.
class TElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
