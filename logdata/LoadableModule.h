#pragma once

// Parts that need large libraries (SQLCipher with libcrypto, libssh, libcurl)
// are loadable modules, so that the board paints its first window without
// mapping those libraries. The modules live in lib/tavoren/modules below the
// program's installation prefix (and below the build), or in the folder the
// environment variable TAVOREN_MODULE_DIR names.

// The address of symbol in the module file (a name like "tavoren-sftp.so"),
// which is loaded on first use and then stays loaded. Throws
// std::runtime_error naming the file when the module or the symbol is missing.
void* moduleSymbol(const char* file, const char* symbol);
