#pragma once

#include <QString>

class QGridLayout;
class QIcon;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;

namespace SettingsTable {
struct TNumberSetting;
}

// The settings dialog's controls as it wants them everywhere: sizes, no
// default buttons, Return that only ends an input.
namespace DialogWidgets {

// An open eye: the button that shows the password.
QIcon eyeIcon();
// In the grid's first column; blue for the connection data.
QLabel* addLabel(QGridLayout* grid, int row, const char* objectName, const QString& text, bool blue);
QLineEdit* makeEdit(const char* objectName, const QString& text);
// Limited to the setting's range.
QSpinBox* addSpinBox(QGridLayout* grid, int row, const char* objectName,
                     const SettingsTable::TNumberSetting& setting, int value);
QPushButton* makeBarButton(const char* objectName, const QString& text);
QTimeEdit* makeTimeEdit(const char* objectName);

} // namespace DialogWidgets
