#pragma once

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

// The SQLCipher functions the settings store calls. They come from the module
// "tavoren-sqlcipher.so", loaded with the first database, so that the board
// paints its first window without mapping SQLCipher and libcrypto.
struct SqlCipherApi
{
    decltype(&sqlite3_open_v2) open_v2;
    decltype(&sqlite3_close) close;
    decltype(&sqlite3_busy_timeout) busy_timeout;
    decltype(&sqlite3_key) key;
    decltype(&sqlite3_exec) exec;
    decltype(&sqlite3_free) free;
    decltype(&sqlite3_errmsg) errmsg;
    decltype(&sqlite3_errstr) errstr;
    decltype(&sqlite3_last_insert_rowid) last_insert_rowid;
    decltype(&sqlite3_prepare_v2) prepare_v2;
    decltype(&sqlite3_finalize) finalize;
    decltype(&sqlite3_bind_text) bind_text;
    decltype(&sqlite3_bind_int64) bind_int64;
    decltype(&sqlite3_step) step;
    decltype(&sqlite3_column_text) column_text;
    decltype(&sqlite3_column_bytes) column_bytes;
    decltype(&sqlite3_column_int64) column_int64;
    decltype(&sqlite3_column_double) column_double;
    decltype(&sqlite3_column_type) column_type;
};

// What the module exports: a function returning its table.
extern "C" __attribute__((visibility("default"))) const SqlCipherApi* tavorenSqlCipherApi();

inline constexpr char kSqlCipherApiSymbol[] = "tavorenSqlCipherApi";
using SqlCipherApiGetter = decltype(&tavorenSqlCipherApi);
