#pragma once

#include <QString>

// The process's current working directory: the board keeps its settings there.
QString GetCurrentPath();
// "tmp" under the current directory; created (with missing parents) when absent.
QString GetWorkPath();
