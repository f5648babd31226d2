#pragma once

#include <QLoggingCategory>

// One line per fetch and one at start-up, on standard error (the journal under
// systemd). Silenced or widened with Qt's usual rules, e.g.
// QT_LOGGING_RULES="tavoren.abruf.info=false".
Q_DECLARE_LOGGING_CATEGORY(lcAbruf)
