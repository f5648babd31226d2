#pragma once

#include "SettingFields.h"

#include <QString>
#include <cstdint>
#include <optional>

// One reading and one writing per kind of setting, as the INI file keeps
// them and as the tool takes them: text, port, whole number, switch, measure,
// time window. A text that is no value of its kind reads as none (nullopt);
// callers fall back to the table's default.
namespace SettingFields {

QString defaultValue(const TTextField& field);
QString defaultValue(const TPortField& field);
std::int32_t defaultValue(const TNumberField& field);
bool defaultValue(const TSwitchField& field);
float defaultValue(const TMeasureField& field);
TBetriebszeit defaultValue(const TWindowField& field);

// A null text is no value; a text setting is taken without the blanks around it.
std::optional<QString> parse(const TTextField& field, const QString& text);
std::optional<QString> parse(const TPortField& field, const QString& text);
// parseWholeNumber: any whole number, in the range or not.
std::optional<std::int32_t> parse(const TNumberField& field, const QString& text);
// Exactly the number 1 is on; any other number is off.
std::optional<bool> parse(const TSwitchField& field, const QString& text);
// Under the regional decimal separator, clamped to the range.
std::optional<float> parse(const TMeasureField& field, const QString& text);
std::optional<TBetriebszeit> parse(const TWindowField& field, const QString& text);

QString format(const TTextField& field, const QString& value);
QString format(const TPortField& field, const QString& value);
QString format(const TNumberField& field, std::int32_t value);
QString format(const TSwitchField& field, bool value);
QString format(const TMeasureField& field, float value);
QString format(const TWindowField& field, const TBetriebszeit& value);

template <typename Field> QString keyOf(const Field& field)
{
    return QString::fromUtf8(field.setting->key);
}

// The stored text read into the field's member; the default when it holds no value.
template <typename Field> void readInto(TFtpDataRec& rec, const Field& field, const QString& text)
{
    rec.*field.member = parse(field, text).value_or(defaultValue(field));
}

enum class TPeerScope
{
    Server,        // name, port and mode
    ServerAndLogin // and the user name
};

// Whether both records name the same peer, as the transport uses them:
// blanks and control characters around a text do not count.
bool samePeer(const TFtpDataRec& a, const TFtpDataRec& b, TPeerScope scope);

} // namespace SettingFields
