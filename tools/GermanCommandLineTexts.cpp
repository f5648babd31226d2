/*
 * Supplies German wording only for messages in the QCommandLineParser context. Any other context,
 * or a source text not in the table, gets a null QString, which Qt treats as having no
 * translation, so the original text stays. isEmpty reports false so the translator is consulted.
 */
#include "GermanCommandLineTexts.h"

#include <QByteArrayView>
#include <map>

QString TGermanCommandLineTexts::translate(const char* context, const char* sourceText, const char*,
                                           int) const
{
    if (QByteArrayView(context) != "QCommandLineParser")
        return QString();
    // Built once on first use; the keys are views of literals compared by content, so lookup needs
    // an exact byte match of sourceText.
    static const std::map<QByteArrayView, QString> texts = {
        {"Displays help on commandline options.", QStringLiteral("Zeigt diese Hilfe.")},
        {"Displays help including Qt specific options.",
         QStringLiteral("Zeigt die Hilfe mit den Qt-Optionen.")},
        {"Displays version information.", QStringLiteral("Zeigt die Version.")},
        {"Usage: %1", QStringLiteral("Aufruf: %1")},
        {"[options]", QStringLiteral("[Optionen]")},
        {"Options:", QStringLiteral("Optionen:")},
        {"Arguments:", QStringLiteral("Argumente:")},
        {"Unknown option '%1'.", QStringLiteral("Unbekannte Option „%1“.")},
        {"Unknown options: %1.", QStringLiteral("Unbekannte Optionen: %1.")},
        {"Missing value after '%1'.", QStringLiteral("Der Option %1 fehlt ihr Wert.")},
        {"Unexpected value after '%1'.", QStringLiteral("Die Option %1 nimmt keinen Wert an.")},
    };
    // Placeholders such as %1 stay in the German text so Qt can still fill them in.
    const auto found = texts.find(QByteArrayView(sourceText));
    return found == texts.end() ? QString() : found->second;
}
