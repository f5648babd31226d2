/*
 * Defines the fetch log category, logging info and above by default.
 */
#include "RetrievalLog.h"

Q_LOGGING_CATEGORY(lcAbruf, "tavoren.abruf", QtInfoMsg)
