#pragma once

#include <QString>
#include <optional>

// One line from standard input, without its line end; nullopt when the input
// ended before it. On a terminal a prompt goes to standard error and the
// typed characters are not echoed; a pipe is read as it is.
std::optional<QString> readPasswordLine();
