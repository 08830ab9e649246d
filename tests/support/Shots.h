#pragma once
// Writes a picture of a window for people to look at (./dev shots puts them in shots/).
#include <QDir>
#include <QString>
#include <QWidget>

// The source tree (set by CTest; ./dev test and ./dev shots run through it).
inline QString SourceDir()
{
    const QString dir = qEnvironmentVariable("LZJXC_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(".") : dir;
}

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
