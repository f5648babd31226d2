#pragma once

#include <QString>

// Removes every code unit at or below the blank (U+0020: blanks and control
// characters) from both ends; other white space such as U+00A0 stays.
QString TrimBlanksAndControls(const QString& text);
