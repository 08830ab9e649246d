#pragma once
// The source tree (set by CTest; ./dev test and ./dev shots run through it). Tests find their
// fixture files through it, not __FILE__, which the compiler cache makes relative.
#include <QString>

inline QString SourceDir()
{
    const QString dir = qEnvironmentVariable("LZJXC_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(".") : dir;
}
