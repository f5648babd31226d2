#pragma once

#include <QString>
#include <vector>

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

struct TBoardTextObject;

// Where each list draws its texts, unscaled: the rows and the column titles
// of the flight directors and of the pilots.
namespace BoardColumnLayout {
std::vector<TBoardTextObject> flugleiterRows();
std::vector<TBoardTextObject> flugleiterHeader();
std::vector<TBoardTextObject> pilotenRows();
std::vector<TBoardTextObject> pilotenHeader();
} // namespace BoardColumnLayout
