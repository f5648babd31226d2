/*
 * Defines the retrieval log category, on from info messages upward.
 */
#include "TavorenLog.h"

Q_LOGGING_CATEGORY(lcAbruf, "tavoren.abruf", QtInfoMsg)
