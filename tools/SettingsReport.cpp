/*
 * Turns a settings record into German text for the show command: one "label: value" line per
 * field, plus warnings for stored values the settings dialog would reject. forEachField visits
 * each field descriptor, and the field's type selects the overloads of shownValue and checkBounds;
 * for field kinds without their own checkBounds, the do-nothing template is chosen. boundsText is
 * shared with the option table, so help, errors and warnings state ranges the same way.
 */
#include "SettingsReport.h"

#include "settings/SettingCodec.h"
#include "settings/SettingFields.h"
#include "text/WholeNumber.h"

using namespace SettingFields;

// For example, low 10, high 500 and unit ms give "10 bis 500 ms"; with TUnitText::Left or an empty
// unit the result is "10 bis 500".
QString boundsText(const SettingsTable::TNumberSetting& setting, TUnitText unit)
{
    const QString unitText = QString::fromUtf8(setting.unit);
    return QStringLiteral("%1 bis %2%3")
        .arg(setting.low)
        .arg(setting.high)
        .arg(unit == TUnitText::Shown && !unitText.isEmpty() ? u' ' + unitText : QString());
}

namespace {

QString withUnit(const QString& value, const TShown& shown, const char* unit)
{
    const QString unitText = QString::fromUtf8(unit);
    return shown.unitShown && !unitText.isEmpty() ? value + u' ' + unitText : value;
}

QString shownValue(const TTextField& field, const QString& value)
{
    // Secret fields never print their value, only whether one is stored.
    if (field.shown.secret)
        return value.isEmpty() ? QStringLiteral("(leer)") : QStringLiteral("(gesetzt)");
    // When whenEmpty is null, an empty value is printed as empty.
    if (value.isEmpty() && field.shown.whenEmpty)
        return QString::fromUtf8(field.shown.whenEmpty);
    return value;
}

QString shownValue(const TPortField&, const QString& value)
{
    return value;
}

QString shownValue(const TNumberField& field, std::int32_t value)
{
    return withUnit(QString::number(value), field.shown, field.setting->unit);
}

QString shownValue(const TSwitchField& field, bool value)
{
    return QString::fromUtf8(value ? field.onWord : field.offWord);
}

QString shownValue(const TMeasureField& field, float value)
{
    // The float goes through QString's default number formatting.
    return withUnit(QStringLiteral("%1").arg(value), field.shown, field.setting->unit);
}

QString shownValue(const TWindowField& field, const TBetriebszeit& value)
{
    return format(field, value);
}

// Only whole numbers have bounds the record can miss; the port is checked
// as the text it is kept as.
template <typename Field> void checkBounds(const Field&, const TFtpDataRec&, QStringList&)
{}

void checkBounds(const TNumberField& field, const TFtpDataRec& rec, QStringList& warnings)
{
    // The record is read through the field's member pointer, the same one that give uses to write
    // it.
    const std::int32_t value = rec.*field.member;
    if (field.setting->contains(value))
        return;
    warnings << QStringLiteral("Warnung: %1=%2 liegt außerhalb dessen, was der Einstellungsdialog "
                               "erlaubt (%3).")
                    .arg(keyOf(field))
                    .arg(value)
                    .arg(boundsText(*field.setting));
}

void checkBounds(const TPortField& field, const TFtpDataRec& rec, QStringList& warnings)
{
    const QString& text = rec.*field.member;
    // An empty port text gives no warning.
    if (text.isEmpty())
        return;
    const std::optional<std::int32_t> port = parseWholeNumber(text);
    // Text that is not a number and a number out of range both produce the same single warning.
    if (!port || !field.setting->contains(*port)) {
        warnings << QStringLiteral("Warnung: der Port „%1“ ist keine Zahl von %2.")
                        .arg(text, boundsText(*field.setting));
    }
}

} // namespace

QString describeSettings(const TFtpDataRec& rec)
{
    QString text;
    // A generic lambda, instantiated once for each field type, so overload resolution picks the
    // right shownValue.
    forEachField([&](const auto& field) {
        text += QString::fromUtf8(field.shown.label) + QStringLiteral(": ") +
                shownValue(field, rec.*field.member) + u'\n';
    });
    return text;
}

QStringList settingsOutsideBounds(const TFtpDataRec& rec)
{
    QStringList warnings;
    forEachField([&](const auto& field) { checkBounds(field, rec, warnings); });
    return warnings;
}

QString unreadableBetriebszeit(const QString& stored)
{
    // A null string means the key is absent from the file, which gives no warning; only present
    // text that parse rejects is reported.
    if (stored.isNull() || parse(kBetriebszeitField, stored))
        return QString();
    return QStringLiteral("Warnung: Betriebszeit=%1 ist weder VON-BIS (hh:mm-hh:mm) noch immer; die Tafel "
                          "läuft daher immer.")
        .arg(stored);
}
