#pragma once
// Where the program keeps cfg.ini and the default file database.
#include <QString>

// Set from the command line (--data-dir DIR); an empty string removes the override.
void SetDataDirectoryOverride(const QString& dir);
QString DataDirectoryOverride();

// The data folder, created when missing. First match wins: the override, the environment
// variable LZJXC_DATA_DIR, the program's folder when files can be created there (a portable
// install, as the program has always been used), else the per-user data folder + "/lzjxc".
// Throws EqdError when the chosen folder cannot be created.
QString DataDirectory();
// DataDirectory() with programDir standing for the program's folder.
QString DataDirectoryFor(const QString& programDir);

// DataDirectory()/cfg.ini
QString CfgIniPath();
// DataDirectory()/qdjxc32.db
QString DefaultDatabasePath();
