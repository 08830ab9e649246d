#pragma once
// Writes a picture of a window for people to look at (./dev shots puts them in shots/).
#include "SourceDir.h"

#include <QDir>
#include <QString>
#include <QWidget>

inline QString ShotsDirectory()
{
    QString dir = qEnvironmentVariable("LZJXC_SHOTS_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("lzjxc-shots"));
    QDir().mkpath(dir);
    return dir;
}

// Grabs w (shown, laid out) into <shots>/<name>.png; returns the path.
inline QString SaveShot(QWidget* w, const QString& name)
{
    w->show();
    w->adjustSize();
    const QString path = QDir(ShotsDirectory()).filePath(name + QStringLiteral(".png"));
    w->grab().save(path);
    return path;
}
