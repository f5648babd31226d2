#pragma once

#include <stdexcept>

// A failure of the board itself (not of a library it calls). what() is UTF-8.
class TTavorenError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
