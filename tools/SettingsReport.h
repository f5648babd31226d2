#pragma once

#include <QString>
#include <QStringList>

struct TFtpDataRec;
namespace SettingsTable {
struct TNumberSetting;
}

// How a setting's unit follows its range.
enum class TUnitText
{
    Shown,
    Left // the text around already names it
};

// "1 bis 120 Minuten": the range the settings dialog and the tool accept.
QString boundsText(const SettingsTable::TNumberSetting& setting, TUnitText unit = TUnitText::Shown);

// All settings as lines of text; the password only as set or empty.
QString describeSettings(const TFtpDataRec& rec);
// One German line per stored value the settings dialog would not accept.
QStringList settingsOutsideBounds(const TFtpDataRec& rec);
// A German warning when the operating hours as written in the INI file
// (null: not there) are no window the board can read, else a null string.
QString unreadableBetriebszeit(const QString& stored);
