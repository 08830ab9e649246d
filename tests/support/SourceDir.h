#pragma once
// The source tree, where tests find their fixture files (never through __FILE__, which the
// compiler cache makes relative). CTest sets LZJXC_SOURCE_DIR; a test program run by hand finds
// it from the build tree it lives in (CMakeCache.txt names the source directory).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

inline QString SourceDir()
{
    static const QString dir = [] {
        const QString fromEnv = qEnvironmentVariable("LZJXC_SOURCE_DIR");
        if (!fromEnv.isEmpty())
            return fromEnv;
        QDir d = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
        for (int up = 0; up < 6; ++up) {
            QFile cache(d.filePath(QStringLiteral("CMakeCache.txt")));
            if (cache.open(QIODevice::ReadOnly)) {
                while (!cache.atEnd()) {
                    const QByteArray line = cache.readLine().trimmed();
                    if (line.startsWith("CMAKE_HOME_DIRECTORY:INTERNAL="))
                        return QString::fromUtf8(line.mid(line.indexOf('=') + 1));
                }
            }
            if (!d.cdUp())
                break;
        }
        return QStringLiteral(".");
    }();
    return dir;
}
