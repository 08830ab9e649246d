#pragma once
// The program's start-up sequence, from the splash to the main window's message loop.
#include <QStringList>

class QTranslator;
class TqdApplication;

// Runs the program; returns the exit code. arguments: the command line with the program's own
// options (--data-dir DIR) already removed, so that three remaining arguments log in directly.
int RunApplication(TqdApplication& app, const QStringList& arguments);
// Loads Qt's own Chinese texts (qtbase_zh_CN from Qt's translations folder) for the
// application (owned by it); nullptr when the file is not there.
QTranslator* InstallQtTranslations();
// Takes --data-dir DIR out of the command line (applying it) and returns the rest.
QStringList TakeProgramOptions(const QStringList& arguments);
