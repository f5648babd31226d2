#pragma once

#include <stdexcept>

// Raised by LoadEinstellungen / SaveEinstellungen when the database or the INI
// file cannot be read or written. what() is a German UTF-8 text for the user.
class TEinstellungenError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
