#pragma once
// Whole-database copies for backup and restore. The file database is copied page by page with
// SQLite's online backup interface (a consistent copy while connections stay open, whatever the
// journal mode); the server database is written with pg_dump in its custom format and read back
// with pg_restore, run on this workstation with the connection's parameters in the environment.
#include "RecordSet.h"

#include <QString>

class TDatabase;

// Writes a self-contained copy of db's database to path, replacing a file that is there. The
// file appears only when complete. Throws EqdError with the reason.
void CopyDatabaseTo(TDatabase& db, const QString& path, const TCalcProgressEvent& progress = {});

// Checks that path holds a backup of this system that this program can open, and returns the
// schema version recorded in it. Throws EqdError telling why the file is refused.
int CheckBackupFile(TDatabase& db, const QString& path);

// Replaces the content of db's database by the backup in path, all or nothing: the file is
// checked first, the current content is kept aside until the restored database has opened (and
// been upgraded when older), and put back when anything fails. db is open again afterwards.
void ReplaceDatabaseFrom(TDatabase& db, const QString& path, const TCalcProgressEvent& progress = {});

// A file for an automatic copy made before the program changes the database itself: beside
// the database file, or for the server database in the data folder of this workstation.
QString SiblingBackupPath(TDatabase& db, const QString& tag);

// Where backup files are written, for the backup window's note on its directory.
QString BackupLocationNote(TDatabase& db);

// The PostgreSQL client program name (pg_dump, pg_restore, psql) whose version can serve a
// server of serverMajor. Looks in LZJXC_PG_BIN alone when that is set, else in the installed
// PostgreSQL versions and PATH. Throws EqdError when it is missing or too old.
QString PgClientProgram(const QString& name, int serverMajor);
