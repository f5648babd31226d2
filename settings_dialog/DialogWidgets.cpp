/*
 * Builds the settings dialog's controls with fixed sizes and object names. addLabel and addSpinBox
 * place their widget in the grid, in column 0 and column 1 of the given row; the other factories
 * return widgets without a parent, which the caller must put into a layout.
 */
#include "DialogWidgets.h"

#include "settings/SettingsTable.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

namespace DialogWidgets {

// Drawn rather than shipped: the dialog needs no resource file.
QIcon eyeIcon()
{
    // A 32 by 32 eye: two quadratic curves from (3,16) to (29,16), bowed up towards y 4 and down
    // towards y 28, with a filled pupil of radius 4.5 in the centre.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    QPainterPath lids;
    lids.moveTo(3, 16);
    lids.quadTo(16, 4, 29, 16);
    lids.quadTo(16, 28, 3, 16);
    painter.drawPath(lids);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(16, 16), 4.5, 4.5);
    return QIcon(pixmap);
}

QLabel* addLabel(QGridLayout* grid, int row, const char* objectName, const QString& text, bool blue)
{
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(objectName));
    if (blue) {
        // Only the label's own palette is changed, so other labels keep the default text colour.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::blue);
        label->setPalette(palette);
    }
    grid->addWidget(label, row, 0, Qt::AlignVCenter);
    return label;
}

QLineEdit* makeEdit(const char* objectName, const QString& text)
{
    auto* edit = new QLineEdit(text);
    edit->setObjectName(QString::fromLatin1(objectName));
    // Return only ends the input; it must not close the dialog.
    QObject::connect(edit, &QLineEdit::returnPressed, edit, &QWidget::clearFocus);
    return edit;
}

QSpinBox* addSpinBox(QGridLayout* grid, int row, const char* objectName,
                     const SettingsTable::TNumberSetting& setting, int value)
{
    auto* spinBox = new QSpinBox;
    spinBox->setObjectName(QString::fromLatin1(objectName));
    // The range is set first, so an out-of-range value is clamped by setValue: an FtpIntervall of
    // 0 against 1 to 120 shows as 1.
    spinBox->setRange(setting.low, setting.high);
    spinBox->setValue(value);
    spinBox->setFixedSize(100, 40);
    grid->addWidget(spinBox, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
    return spinBox;
}

QPushButton* makeBarButton(const char* objectName, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setFixedSize(126, 44);
    // No default button: Return in an edit must not close the dialog.
    button->setAutoDefault(false);
    return button;
}

QTimeEdit* makeTimeEdit(const char* objectName)
{
    auto* edit = new QTimeEdit;
    edit->setObjectName(QString::fromLatin1(objectName));
    // A 24-hour display, matching the hh:mm form of the operating hours.
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setFixedSize(100, 40);
    return edit;
}

} // namespace DialogWidgets
