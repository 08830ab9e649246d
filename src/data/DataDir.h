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
// When neither folder can be written the one holding data (else the user's) is still given, so
// that the program starts on what it can read; DataDirectoryWritable() then tells.
bool DataDirectoryWritable();
// DataDirectory() with programDir standing for the program's folder.
QString DataDirectoryFor(const QString& programDir);

// The folder of the files that travel with the program (help pages, pictures, example
// workbooks): LZJXC_FILES_DIR when set; the program's own folder in a build tree or a portable
// install (files beside the program); <prefix>/share/lzjxc when installed as a package.
QString ProgramFilesDirectory();
// True when the program runs from a package install (its files under <prefix>/share/lzjxc):
// its folder is then never the data folder, even when it can be written (as root).
bool IsPackageInstall();

// DataDirectory()/cfg.ini
QString CfgIniPath();
// DataDirectory()/qdjxc32.db
QString DefaultDatabasePath();
