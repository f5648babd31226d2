/*
 * Builds the table of SQLCipher entry points that the module exports for the settings store to
 * call.
 */
#include "SqlCipherApi.h"

const SqlCipherApi* tavorenSqlCipherApi()
{
    // A function-local static, so the table is built once and the pointer returned stays valid for
    // as long as the module is loaded.
    static const SqlCipherApi api{
        &sqlite3_open_v2,      &sqlite3_close,        &sqlite3_busy_timeout,
        &sqlite3_key,          &sqlite3_exec,         &sqlite3_free,
        &sqlite3_errmsg,       &sqlite3_errstr,       &sqlite3_last_insert_rowid,
        &sqlite3_prepare_v2,   &sqlite3_finalize,     &sqlite3_bind_text,
        &sqlite3_bind_int64,   &sqlite3_step,         &sqlite3_column_text,
        &sqlite3_column_bytes, &sqlite3_column_int64, &sqlite3_column_double,
        &sqlite3_column_type,
    };
    return &api;
}
