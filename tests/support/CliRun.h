#pragma once
// Runs the command-line program as a user would and keeps its exit status and what it wrote.
#include <QProcess>
#include <QString>
#include <QStringList>

struct TCliRun {
    int Code; // -1 when it did not end normally
    QString Out;
    QString Err;
};

// workDir: the folder the program starts in (empty: the test's own).
inline TCliRun RunCliProgram(const QStringList& args, const QString& workDir = QString())
{
    QProcess p;
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(QStringLiteral(LZJXC_CLI), args);
    p.waitForFinished(600000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
