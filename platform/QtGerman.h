#pragma once

class QCoreApplication;

// Loads Qt's own German texts (context menus of fields, standard buttons) and
// installs them in the application. False when the translation is not
// installed; Qt's texts stay English then.
bool installQtGerman(QCoreApplication& app);
