#pragma once

#include <QString>
#include <memory>

class TSqlDatabase;
struct TFtpDataRec;

// The connection data in table tbEinstellungen of the encrypted settings
// database: one row of ID 1, one column per database setting of the table.
namespace SettingsDatabase {

// Opens ours: a missing database is created encrypted and readable by its
// owner only, a plain one is encrypted in place. Read-only, the file is opened
// as it is and nothing is created (a missing one gives null). A file under
// another key, or no database at all, throws TSqlError.
std::unique_ptr<TSqlDatabase> open(const QString& path, bool readOnly);

// Leaves rec as it is when there is no row. NULL reads as empty text or
// false, not as the defaults. Read-only, a missing table or column reads as
// not set; otherwise open made sure of them, and their loss is an error.
void read(TSqlDatabase& db, bool readOnly, TFtpDataRec& rec);
// All database settings of rec, in one transaction.
void write(TSqlDatabase& db, const TFtpDataRec& rec);
// Only the server key.
void writeServerSchluessel(TSqlDatabase& db, const QString& key);

} // namespace SettingsDatabase
