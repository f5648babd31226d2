#pragma once

#include "platform/UrlOpener.h"

#include <QDateTime>
#include <functional>

// What the board takes from outside: the clock, the message box and the web
// browser. Empty members mean the real ones; tests pass their own.
struct TTavorenSeams
{
    std::function<QDateTime()> now;
    TMessagePresenter showMessage;
    TUrlOpener openUrl;
};
