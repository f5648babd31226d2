/*
 * Loads Qt's German translation from Qt's translations folder and installs it on the application,
 * which owns the translator as a child.
 */
#include "QtGerman.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installQtGerman(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    // "qt_de" bundles qtbase_de and the other modules' German texts.
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qt"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A translator that failed to load was never installed, so it is deleted here instead of
        // living on as a child of app.
        delete translator;
        return false;
    }
    // The result of the install is passed on, so false can also mean that the install itself
    // failed.
    return QCoreApplication::installTranslator(translator);
}
