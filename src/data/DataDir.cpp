/*
 * Decides which folder holds the settings and the default database, and where the files shipped
 * with the program live. The data folder is resolved again on every call through a fixed order:
 * the command-line override (the only state kept), the environment variable, the program folder if
 * a test file can be created there, the per-user folder, and then read-only fallbacks. Writability
 * is tested by really creating a temporary file. A package install is recognised from the folder
 * layout around the executable.
 */
#include "DataDir.h"

#include "Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// Read on every DataDirectory call, so setting it changes every path worked out afterwards; empty
// means no override.
QString g_override;

// Relative paths are resolved against the current directory, and cleanPath removes "..":
// "/opt/app/bin/../share/lzjxc" becomes "/opt/app/share/lzjxc".
QString Absolute(const QString& dir) { return QDir::cleanPath(QFileInfo(dir).absoluteFilePath()); }

// Only an actual attempt tells: permissions, read-only mounts and ACLs all count.
bool CanCreateFilesIn(const QString& dir)
{
    // A folder that does not exist counts as not writable; it is not created here.
    if (!QFileInfo(dir).isDir())
        return false;
    QTemporaryFile probe(dir + QStringLiteral("/.lzjxc_probe_XXXXXX"));
    return probe.open(); // removed again when probe goes out of scope
}

QString Ensure(const QString& dir)
{
    const QString path = Absolute(dir);
    // mkpath also succeeds for a folder that already exists. The override and environment folders
    // are created but never probed, so they win even when they are read-only.
    if (!QDir().mkpath(path))
        throw EqdError(QStringLiteral("无法创建数据目录%1").arg(QDir::toNativeSeparators(path)));
    return path;
}

} // namespace

void SetDataDirectoryOverride(const QString& dir) { g_override = dir; }

QString DataDirectoryOverride() { return g_override; }

QString DataDirectoryFor(const QString& programDir)
{
    if (!g_override.isEmpty())
        return Ensure(g_override);
    const QString env = qEnvironmentVariable("LZJXC_DATA_DIR");
    if (!env.isEmpty())
        return Ensure(env);
    // DataDirectory passes an empty programDir for a package install, so the program folder is
    // skipped there.
    if (!programDir.isEmpty() && CanCreateFilesIn(programDir))
        return Absolute(programDir);
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString userDir = userData.isEmpty() ? QString() : Absolute(userData + QStringLiteral("/lzjxc"));
    // The user folder is created before it is probed, so a first start leaves it in place.
    if (!userDir.isEmpty() && QDir().mkpath(userDir) && CanCreateFilesIn(userDir))
        return userDir;
    // Nowhere to write: start on what can be read. The user's folder when it holds settings or
    // a database, else the program's when it does; the start-up says what will not be kept.
    auto holdsData = [](const QString& dir) {
        return !dir.isEmpty() && (QFileInfo::exists(dir + QStringLiteral("/cfg.ini")) || QFileInfo::exists(dir + QStringLiteral("/qdjxc32.db")));
    };
    if (holdsData(userDir))
        return userDir;
    if (!programDir.isEmpty() && holdsData(Absolute(programDir)))
        return Absolute(programDir);
    if (!userDir.isEmpty())
        return userDir;
    if (!programDir.isEmpty())
        return Absolute(programDir);
    // Reached only when there is no program folder and the platform gives no user data location.
    throw EqdError(QStringLiteral("找不到数据目录,请用 --data-dir 指定."));
}

bool DataDirectoryWritable() { return CanCreateFilesIn(DataDirectory()); }

namespace {
QString ProgramDirectory()
{
    // Without an application object the current directory stands in for the program folder.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

QString SharedFilesDirectory() { return Absolute(ProgramDirectory() + QStringLiteral("/../share/lzjxc")); }
} // namespace

bool IsPackageInstall()
{
    const QString programDir = ProgramDirectory();
    // A build tree or portable install has help beside the executable; a package has none there
    // but has ../share/lzjxc.
    return !QFileInfo::exists(programDir + QStringLiteral("/help")) && QFileInfo(SharedFilesDirectory()).isDir();
}

QString ProgramFilesDirectory()
{
    const QString env = qEnvironmentVariable("LZJXC_FILES_DIR");
    if (!env.isEmpty())
        return env;
    // The environment value is returned as given, not made absolute.
    return IsPackageInstall() ? SharedFilesDirectory() : ProgramDirectory();
}

QString DataDirectory() { return DataDirectoryFor(IsPackageInstall() ? QString() : ProgramDirectory()); }

// Resolves the data folder again on each call, so it can create folders or throw.
QString CfgIniPath() { return DataDirectory() + QStringLiteral("/cfg.ini"); }

QString DefaultDatabasePath() { return DataDirectory() + QStringLiteral("/qdjxc32.db"); }
