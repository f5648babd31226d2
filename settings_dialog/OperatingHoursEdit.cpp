/*
 * Edits the daily operating hours with a checkbox "immer" and two time fields, "von" and "bis".
 * Ticking the checkbox disables the time fields; setWindow() loads a window into the controls, and
 * window() builds one from them, a default-constructed window when the checkbox is ticked.
 */
#include "OperatingHoursEdit.h"

#include "DialogWidgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>

TOperatingHoursEdit::TOperatingHoursEdit(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pBetriebszeit"));
    always = new QCheckBox(QStringLiteral("immer"));
    always->setObjectName(QStringLiteral("cbBetriebszeitImmer"));
    von = DialogWidgets::makeTimeEdit("teBetriebszeitVon");
    bis = DialogWidgets::makeTimeEdit("teBetriebszeitBis");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(always);
    layout->addSpacing(10);
    layout->addWidget(new QLabel(QStringLiteral("von")));
    layout->addWidget(von);
    layout->addWidget(new QLabel(QStringLiteral("bis")));
    layout->addWidget(bis);
    // Keeps the time fields' enabled state in step with every toggle made by hand.
    connect(always, &QCheckBox::toggled, this, [this](bool checked) { enableTimes(!checked); });
}

void TOperatingHoursEdit::setWindow(const TBetriebszeit& window)
{
    // setChecked emits toggled only on a change, so enableTimes is called explicitly below.
    always->setChecked(window.isAlways());
    // Without a window the fields offer common flying hours to start from.
    von->setTime(window.isAlways() ? QTime(8, 0) : window.von());
    bis->setTime(window.isAlways() ? QTime(21, 0) : window.bis());
    enableTimes(!window.isAlways());
}

TBetriebszeit TOperatingHoursEdit::window() const
{
    // The times are read only when the checkbox is clear; while it is ticked they are ignored.
    return always->isChecked() ? TBetriebszeit() : TBetriebszeit::between(von->time(), bis->time());
}

void TOperatingHoursEdit::enableTimes(bool enabled)
{
    von->setEnabled(enabled);
    bis->setEnabled(enabled);
}
