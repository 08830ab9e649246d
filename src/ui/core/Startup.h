#pragma once
// The program's start-up sequence, from the splash to the main window's message loop.
#include <QStringList>

class TqdApplication;

// Runs the program; returns the exit code. arguments: the command line with the program's own
// options (--data-dir DIR) already removed, so that three remaining arguments log in directly.
int RunApplication(TqdApplication& app, const QStringList& arguments);
// Takes --data-dir DIR out of the command line (applying it) and returns the rest.
QStringList TakeProgramOptions(const QStringList& arguments);
