#pragma once

#include <QString>

// Names of the board lists' text objects. Every list uses these, so a typo is
// a compile error instead of a text that silently never shows.
namespace BoardColumn {
inline const QString Nr = QStringLiteral("Nr");
inline const QString Start = QStringLiteral("Start");
inline const QString Strich = QStringLiteral("Strich");
inline const QString Ende = QStringLiteral("Ende");
inline const QString Flugleiter = QStringLiteral("Flugleiter");
inline const QString Bemerkung = QStringLiteral("Bemerkung");
inline const QString Pilot = QStringLiteral("Pilot");
inline const QString Modell = QStringLiteral("Modell");
} // namespace BoardColumn
