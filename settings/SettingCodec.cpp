/*
 * The per-kind default, parse and format overloads that readInto picks by field type, and a record
 * comparison limited to the fields that name the peer. Parsing turns an unusable text into nullopt
 * so the caller substitutes the default.
 */
#include "SettingCodec.h"

#include "IniNumberFormat.h"
#include "logdata/RegionalFormat.h"
#include "text/TextTrim.h"
#include "text/WholeNumber.h"

#include <algorithm>

namespace SettingFields {

QString defaultValue(const TTextField& field)
{
    return QString::fromUtf8(field.setting->defaultValue);
}

QString defaultValue(const TPortField& field)
{
    return QString::number(field.setting->defaultValue);
}

std::int32_t defaultValue(const TNumberField& field)
{
    return field.setting->defaultValue;
}

bool defaultValue(const TSwitchField& field)
{
    return field.setting->defaultValue == 1;
}

float defaultValue(const TMeasureField& field)
{
    return field.setting->defaultValue;
}

TBetriebszeit defaultValue(const TWindowField& field)
{
    // A default that the window parser refuses still yields a value: an empty TBetriebszeit().
    return TBetriebszeit::parse(QString::fromUtf8(field.setting->defaultValue)).value_or(TBetriebszeit());
}

std::optional<QString> parse(const TTextField&, const QString& text)
{
    // Null means the key is absent. An empty text is a value, so a key written blank stays blank
    // instead of taking the default.
    if (text.isNull())
        return std::nullopt;
    return text.trimmed();
}

std::optional<QString> parse(const TPortField&, const QString& text)
{
    if (text.isNull())
        return std::nullopt;
    // Kept as typed, neither trimmed nor checked as a number.
    return text;
}

std::optional<std::int32_t> parse(const TNumberField&, const QString& text)
{
    return parseWholeNumber(text);
}

std::optional<bool> parse(const TSwitchField&, const QString& text)
{
    const std::optional<std::int32_t> number = parseWholeNumber(text);
    if (!number)
        return std::nullopt;
    // A stored "2" is a number, so it reads as off rather than as the default.
    return *number == 1;
}

std::optional<float> parse(const TMeasureField& field, const QString& text)
{
    const std::optional<double> stored = parseIniNumber(text, TRegionalFormat::current().decimalSeparator);
    if (!stored)
        return std::nullopt;
    // Compared as double, before the narrowing to float turns 1e39 into infinity.
    return static_cast<float>(std::clamp<double>(*stored, field.setting->low, field.setting->high));
}

std::optional<TBetriebszeit> parse(const TWindowField&, const QString& text)
{
    // A hand-written window the board cannot read keeps it awake (the
    // default): a board that sleeps at the wrong time is worse than one that
    // never sleeps.
    return TBetriebszeit::parse(text);
}

QString format(const TTextField&, const QString& value)
{
    return value;
}

QString format(const TPortField&, const QString& value)
{
    return value;
}

QString format(const TNumberField&, std::int32_t value)
{
    return formatIniInteger(value);
}

QString format(const TSwitchField&, bool value)
{
    // Written as 1 or 0, the forms parse reads back.
    return formatIniInteger(value ? 1 : 0);
}

QString format(const TMeasureField&, float value)
{
    return formatIniNumber(value, TRegionalFormat::current().decimalSeparator);
}

QString format(const TWindowField&, const TBetriebszeit& value)
{
    return value.toString();
}

namespace {

// Blanks and control characters at the ends are ignored, so " host" and "host" name the same
// server.
bool peerPartEqual(const QString& a, const QString& b)
{
    return TrimBlanksAndControls(a) == TrimBlanksAndControls(b);
}

bool peerPartEqual(bool a, bool b)
{
    return a == b;
}

} // namespace

bool samePeer(const TFtpDataRec& a, const TFtpDataRec& b, TPeerScope scope)
{
    bool same = true;
    forEachField([&](const auto& field) {
        // Only field kinds with a peer member take part. Number, measure and window fields are
        // skipped while compiling.
        if constexpr (requires { field.peer; }) {
            // Example: with scope Server, a changed user name (Login) does not count. With
            // ServerAndLogin the same change makes the records differ.
            const bool counts = field.peer == TPeerPart::Server ||
                                (field.peer == TPeerPart::Login && scope == TPeerScope::ServerAndLogin);
            if (counts && !peerPartEqual(a.*field.member, b.*field.member))
                same = false;
        }
    });
    return same;
}

} // namespace SettingFields
