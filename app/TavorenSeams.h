#pragma once

#include "Vesmar_Funktionen.h"

#include <QDateTime>
#include <functional>

// What the board takes from outside: the clock, the message box and the web
// browser. Empty members mean the real ones; tests pass their own.
struct TTavorenSeams
{
    std::function<QDateTime()> now;
    TMessagePresenter showMessage;
    TUrlOpener openUrl;
    // A short summary of the board's health after every fetch, for a
    // supervisor to show (systemd's STATUS=).
    std::function<void(const QString&)> reportStatus;
};
