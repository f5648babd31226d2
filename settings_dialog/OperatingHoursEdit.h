#pragma once

#include "settings/Betriebszeit.h"

#include <QWidget>

class QCheckBox;
class QTimeEdit;

// Edits the daily operating hours: "immer", or from one time to the other.
class TOperatingHoursEdit : public QWidget
{
public:
    explicit TOperatingHoursEdit(QWidget* parent = nullptr);

    void setWindow(const TBetriebszeit& window);
    // Equal times leave no rest: always on as well.
    TBetriebszeit window() const;

    QCheckBox* always = nullptr;
    QTimeEdit* von = nullptr;
    QTimeEdit* bis = nullptr;

private:
    void enableTimes(bool enabled);
};
