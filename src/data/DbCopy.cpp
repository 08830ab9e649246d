#include "DbCopy.h"

#include "CopyVfs.h"
#include "DataDir.h"
#include "Database.h"
#include "Errors.h"
#include "Schema.h"
#include "SchemaUpgrade.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <memory>

namespace {

const QString kCopyFailed = QStringLiteral("备份时,复制文件失败,请检查备份路径是否正确,或者目标文件已存在.");

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// Removes the file and whatever SQLite may have left beside it.
void RemoveDbFiles(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Replaces to by from in one step (readers see the old file or the new one, never a part).
void RenameOver(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), ec);
    if (ec)
        throw EqdError(kCopyFailed + QStringLiteral("\r\n") + QString::fromLocal8Bit(ec.message().c_str()));
    // The new name lives in the folder: it must reach the disk too, or a power cut may leave the
    // old file (or none) under it.
    const QByteArray dir = QFile::encodeName(QFileInfo(to).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        const bool synced = ::fsync(fd) == 0 || errno == EINVAL; // some file systems cannot sync a folder
        const int error = errno;
        ::close(fd);
        if (!synced)
            throw EqdError(kCopyFailed + QStringLiteral("\r\n") + QString::fromLocal8Bit(std::strerror(error)));
    }
}

// The name a copy to path is written under until complete, hidden beside it and used by nothing
// else: ".<name>.part-<random>". A copy killed half way (power cut, process killed) leaves its
// part behind, and each may be as big as the database: those no longer written to are removed
// first. One still being written (another workstation's copy) is kept.
QString NewPartFile(const QString& path)
{
    constexpr int kStaleAfterSeconds = 3600;
    const QFileInfo fi(path);
    const QDir dir = fi.absoluteDir();
    const QString prefix = QStringLiteral(".%1.part-").arg(fi.fileName());
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-kStaleAfterSeconds);
    // By prefix, not by a wildcard pattern: the backup's own name may hold wildcard characters.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        if (name.startsWith(prefix) && QFileInfo(dir.filePath(name)).lastModified().toUTC() < before)
            QFile::remove(dir.filePath(name));
    return dir.filePath(prefix + QUuid::createUuid().toString(QUuid::Id128).left(12));
}

bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    if (!fa.exists() || !fb.exists())
        return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
    return fa.canonicalFilePath() == fb.canonicalFilePath();
}

// Deletes its files on every way out unless released.
class TFileGuard {
public:
    explicit TFileGuard(QString path) : m_path(std::move(path)) {}
    ~TFileGuard()
    {
        if (!m_path.isEmpty())
            RemoveDbFiles(m_path);
    }
    void Release() { m_path.clear(); }
    const QString& Path() const { return m_path; }

private:
    QString m_path;
};

// ------------------------------------------------------------------------------- SQLite

sqlite3* SqliteHandle(TDatabase& db)
{
    if (!db.Connected())
        db.SetConnected(true);
    const QVariant handle = db.Handle().driver()->handle();
    sqlite3* h = handle.isValid() ? *static_cast<sqlite3* const*>(handle.data()) : nullptr;
    if (!h)
        throw EDatabaseError(QStringLiteral("无法取得SQLite连接句柄"));
    return h;
}

QString SqliteMessage(sqlite3* h, int rc)
{
    const QString engine = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
    return engine.isEmpty() ? QString::fromUtf8(sqlite3_errstr(rc)) : engine;
}

struct TSqliteCloser {
    void operator()(sqlite3* h) const { sqlite3_close_v2(h); }
};
using TSqlitePtr = std::unique_ptr<sqlite3, TSqliteCloser>;

TSqlitePtr OpenRaw(const QString& path, int flags, const char* vfs = nullptr)
{
    sqlite3* h = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h, flags, vfs);
    TSqlitePtr p(h);
    if (rc != SQLITE_OK)
        throw EDatabaseError(SqliteMessage(h, rc));
    sqlite3_busy_timeout(h, 30000);
    return p;
}

void Exec(sqlite3* h, const char* sql)
{
    const int rc = sqlite3_exec(h, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw EDatabaseError(rc == SQLITE_BUSY ? QStringLiteral("数据库正被其他程序使用,请稍后再试.") : SqliteMessage(h, rc));
}

// Copies every page of src's main database into dest's, as one write transaction of dest.
// A source that is not already in a read transaction is copied in one step under one read
// lock; progress then comes at the end only. A source busy with another process's write is
// waited for (the interface does not wait).
void SqliteBackup(sqlite3* dest, sqlite3* src, const TCalcProgressEvent& progress)
{
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", src, "main");
    if (!b)
        throw EDatabaseError(SqliteMessage(dest, sqlite3_errcode(dest)));
    // Slices only where the caller holds the source's read transaction: the copy then sees one
    // state throughout. Without it every slice would take its own, and another connection's
    // commit between two slices would start the copy over.
    const int slice = progress && sqlite3_txn_state(src, "main") != SQLITE_TXN_NONE ? 1024 : -1;
    int rc = SQLITE_OK;
    int waited = 0;
    for (;;) {
        rc = sqlite3_backup_step(b, slice);
        if (progress && (rc == SQLITE_OK || rc == SQLITE_DONE)) {
            const int total = sqlite3_backup_pagecount(b);
            progress(total, total - sqlite3_backup_remaining(b));
        }
        if (rc == SQLITE_DONE)
            break;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (waited >= 60000)
                break;
            QThread::msleep(50);
            waited += 50;
            continue;
        }
        if (rc != SQLITE_OK)
            break;
    }
    const int finish = sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        throw EDatabaseError(rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? QStringLiteral("数据库正被其他程序使用,请稍后再试.")
                                                                     : SqliteMessage(dest, rc));
    if (finish != SQLITE_OK)
        throw EDatabaseError(SqliteMessage(dest, finish));
}

// A connection of our own on the live file, in a read transaction: the copy sees one committed
// state from start to end, and nothing the program does meanwhile (a window repainting while the
// progress shows) touches the connection the copy reads through.
TSqlitePtr OpenSnapshot(TDatabase& db)
{
    const char* file = sqlite3_db_filename(SqliteHandle(db), "main");
    if (!file || !*file)
        throw EDatabaseError(QStringLiteral("无法取得数据库文件名"));
    // Read and write, though it only reads: so it can roll back what a crashed writer left.
    TSqlitePtr src = OpenRaw(QString::fromUtf8(file), SQLITE_OPEN_READWRITE);
    // Pages are read straight from the mapped file instead of one read call each.
    Exec(src.get(), "pragma mmap_size = 2147418112");
    Exec(src.get(), "begin; select count(*) from sqlite_schema");
    return src;
}

// The copy keeps the source's write-ahead-log marks in its header (bytes 18 and 19); as a file
// on its own it uses the rollback journal, which is what mark 1 says. Then it goes to the disk
// (a backup must survive a power cut once it has its name).
void MarkStandaloneAndSync(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        throw EqdError(kCopyFailed + QStringLiteral("\r\n") + f.errorString());
    const QByteArray head = f.read(20);
    if (head.size() == 20 && (head[18] == 2 || head[19] == 2)) {
        const char rollback[2] = {1, 1};
        if (!f.seek(18) || f.write(rollback, 2) != 2 || !f.flush())
            throw EqdError(kCopyFailed + QStringLiteral("\r\n") + f.errorString());
    }
    if (::fsync(f.handle()) != 0)
        throw EqdError(kCopyFailed + QStringLiteral("\r\n") + QString::fromLocal8Bit(std::strerror(errno)));
}

void SqliteCopyTo(TDatabase& db, const QString& path, const TCalcProgressEvent& progress)
{
    const QString live = db.ConnProperty(QStringLiteral("Data Source"));
    if (SameFile(live, path))
        throw EqdError(kCopyFailed + QStringLiteral("\r\n备份文件不能是正在使用的数据库文件本身."));
    if (QFileInfo(path).isDir())
        throw EqdError(kCopyFailed + QStringLiteral("\r\n%1 是一个目录.").arg(Native(path)));
    const QString temp = NewPartFile(path);
    TFileGuard guard(temp);
    try {
        TSqlitePtr src = OpenSnapshot(db);
        const char* vfs = SequentialCopyVfs();
        if (!vfs)
            throw EDatabaseError(QStringLiteral("无法准备备份文件的写入"));
        TSqlitePtr dest = OpenRaw(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
        // The file gets its name only when complete, so its own journal, locks and syncs are not
        // needed while it is written. A small page cache keeps the pages on their way in the
        // processor's cache; they leave it in order and are written in large blocks.
        Exec(dest.get(), "pragma journal_mode = off; pragma synchronous = off; pragma locking_mode = exclusive; pragma cache_size = -1024");
        SqliteBackup(dest.get(), src.get(), progress);
        const int rc = FlushSequentialCopy(dest.get());
        if (rc != SQLITE_OK)
            throw EDatabaseError(QString::fromUtf8(sqlite3_errstr(rc)));
    } catch (const EqdError& e) {
        throw EqdError(kCopyFailed + QStringLiteral("\r\n") + e.Message());
    }
    MarkStandaloneAndSync(temp);
    RenameOver(temp, path);
    guard.Release();
}

// Opens a copy of a backup file and checks it; upgrades an older one. Returns its version.
int CheckSqliteCopy(const QString& staging, const QString& shownName)
{
    const QString notOurs = QStringLiteral("文件 %1 不是本系统的备份文件.").arg(shownName);
    {
        QFile f(staging);
        if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3", 16))
            throw EqdError(notOurs);
    }
    TDatabase st;
    try {
        st.Open(QStringLiteral("Provider=SQLite;Data Source=%1;").arg(staging));
        st.Execute(QStringLiteral("pragma mmap_size = 0"));
        const QString check = st.Scalar(QStringLiteral("pragma integrity_check")).toString();
        if (check != u"ok")
            throw EqdError(QStringLiteral("备份文件 %1 已损坏:\r\n%2").arg(shownName, check));
        st.Execute(QStringLiteral("pragma journal_mode = delete"));
    } catch (const EDatabaseError& e) {
        throw EqdError(QStringLiteral("备份文件 %1 无法打开或已损坏:\r\n%2").arg(shownName, e.Message()));
    }
    const int version = DatabaseVersion(st);
    if (version == 0)
        throw EqdError(notOurs);
    if (version > kSchemaVersion)
        throw EqdError(QStringLiteral("备份文件 %1 的版本(%2)比本程序(%3)新,请使用新版程序恢复.").arg(shownName).arg(version).arg(kSchemaVersion));
    if (version < kSchemaVersion)
        UpgradeSchema(st);
    const QStringList problems = CheckSchema(st);
    if (!problems.isEmpty())
        throw EqdError(QStringLiteral("备份文件 %1 不完整:\r\n%2").arg(shownName, problems.mid(0, 10).join(QStringLiteral("\r\n"))));
    st.Close();
    return version;
}

// Copies the backup beside the live database (the original file stays untouched) and checks it.
QString StageSqliteBackup(const QString& live, const QString& path, int* version)
{
    if (!QFileInfo(path).isFile())
        throw EqdError(QStringLiteral("备份文件 %1 不存在.").arg(Native(path)));
    // Fixed names: a restore killed half-way leaves at most these, and the next one replaces them.
    const QString staging = live + QStringLiteral(".restoring");
    RemoveDbFiles(staging);
    TFileGuard guard(staging);
    if (!QFile::copy(path, staging))
        throw EqdError(QStringLiteral("恢复时,复制文件失败,请检查数据文件是否正在使用."));
    const int v = CheckSqliteCopy(staging, Native(path));
    if (version)
        *version = v;
    guard.Release();
    return staging;
}

void SqliteCopyInto(TDatabase& db, const QString& from)
{
    TSqlitePtr src = OpenRaw(from, SQLITE_OPEN_READONLY);
    SqliteBackup(SqliteHandle(db), src.get(), {});
}

// ------------------------------------------------------------------------------- PostgreSQL

int ServerMajor(TDatabase& db) { return db.Scalar(QStringLiteral("show server_version_num")).toInt() / 10000; }

// "pg_dump (PostgreSQL) 15.5 (Debian 15.5-0+deb12u1)" -> 15; 0 when unreadable.
int ToolMajor(const QString& program)
{
    QProcess p;
    p.start(program, {QStringLiteral("--version")});
    if (!p.waitForFinished(15000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        return 0;
    }
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\)\\s*(\\d+)")).match(QString::fromLocal8Bit(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QProcessEnvironment PgEnvironment(TDatabase& db)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"PGSERVICE", "PGSERVICEFILE", "PGOPTIONS", "PGPASSWORD", "PGHOSTADDR"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("PGHOST"), db.ConnProperty(QStringLiteral("Data Source")));
    const QString port = db.ConnProperty(QStringLiteral("Port"));
    env.insert(QStringLiteral("PGPORT"), port.isEmpty() ? QStringLiteral("5432") : port);
    env.insert(QStringLiteral("PGUSER"), db.ConnProperty(QStringLiteral("User ID")));
    env.insert(QStringLiteral("PGDATABASE"), db.ConnProperty(QStringLiteral("Initial Catalog")));
    // The password reaches the tools this way only, never on a command line others can read.
    const QString password = db.ConnProperty(QStringLiteral("Password"));
    if (!password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("30"));
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    return env;
}

struct TToolRun {
    int Code = -1;
    QByteArray Out;
    QString Err;
};

TToolRun RunTool(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    TToolRun r;
    if (!p.waitForStarted(30000)) {
        r.Err = p.errorString();
        return r;
    }
    p.closeWriteChannel();
    p.waitForFinished(-1);
    r.Out = p.readAllStandardOutput();
    r.Err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

void PgCopyTo(TDatabase& db, const QString& path)
{
    if (QFileInfo(path).isDir())
        throw EqdError(kCopyFailed + QStringLiteral("\r\n%1 是一个目录.").arg(Native(path)));
    const QString dump = PgClientProgram(QStringLiteral("pg_dump"), ServerMajor(db));
    const QString temp = NewPartFile(path);
    TFileGuard guard(temp);
    const TToolRun r = RunTool(dump, {QStringLiteral("--format=custom"), QStringLiteral("--file=") + temp}, PgEnvironment(db));
    if (r.Code != 0)
        throw EqdError(QStringLiteral("备份失败, pg_dump 报告:\r\n%1").arg(r.Err));
    RenameOver(temp, path);
    guard.Release();
}

// The rows of dbversion in a custom-format dump (0 when it has none).
int PgDumpVersion(const QString& restore, const QString& path, const QProcessEnvironment& env, const QString& shownName)
{
    const QString notOurs = QStringLiteral("文件 %1 不是本系统的备份文件.").arg(shownName);
    const TToolRun list = RunTool(restore, {QStringLiteral("--list"), path}, env);
    if (list.Code != 0 && list.Err.contains(QStringLiteral("unsupported version")))
        throw EqdError(QStringLiteral("备份文件 %1 由较新版本的 pg_dump 写成, 本机的 %2 读不了它.\r\n请安装更新版本的 PostgreSQL 客户端工具 (postgresql-client).\r\n%3")
                           .arg(shownName, QDir::toNativeSeparators(restore), list.Err));
    if (list.Code != 0)
        throw EqdError(notOurs + QStringLiteral("\r\n") + list.Err);
    if (!QString::fromUtf8(list.Out).contains(QRegularExpression(QStringLiteral("TABLE DATA \\S+ dbversion "))))
        throw EqdError(notOurs);
    const TToolRun data = RunTool(restore, {QStringLiteral("--data-only"), QStringLiteral("--table=dbversion"), QStringLiteral("--file=-"), path}, env);
    if (data.Code != 0)
        throw EqdError(notOurs + QStringLiteral("\r\n") + data.Err);
    int version = 0;
    bool inCopy = false;
    for (const QString& line : QString::fromUtf8(data.Out).split(u'\n')) {
        if (line.startsWith(QStringLiteral("COPY ")) && line.contains(QStringLiteral("dbversion"))) {
            inCopy = true;
            continue;
        }
        if (!inCopy)
            continue;
        if (line == u"\\.")
            break;
        version = std::max(version, line.trimmed().toInt());
    }
    if (version == 0)
        throw EqdError(notOurs);
    return version;
}

int PgCheck(TDatabase& db, const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw EqdError(QStringLiteral("备份文件 %1 不存在.").arg(Native(path)));
    const QString restore = PgClientProgram(QStringLiteral("pg_restore"), ServerMajor(db));
    const int version = PgDumpVersion(restore, path, PgEnvironment(db), Native(path));
    if (version > kSchemaVersion)
        throw EqdError(QStringLiteral("备份文件 %1 的版本(%2)比本程序(%3)新,请使用新版程序恢复.").arg(Native(path)).arg(version).arg(kSchemaVersion));
    return version;
}

void PgRestore(TDatabase& db, const QString& path)
{
    const QString restore = PgClientProgram(QStringLiteral("pg_restore"), ServerMajor(db));
    QProcessEnvironment env = PgEnvironment(db);
    // Another workstation holding a table must not make the restore wait for ever.
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c lock_timeout=60000"));
    db.Close(); // our own session must not hold a lock on what is dropped
    const TToolRun r = RunTool(restore,
                               {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
                                QStringLiteral("--exit-on-error"), QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                                QStringLiteral("--dbname=") + db.ConnProperty(QStringLiteral("Initial Catalog")), path},
                               env);
    db.SetConnected(true);
    if (r.Code != 0)
        throw EqdError(QStringLiteral("恢复失败, pg_restore 报告:\r\n%1").arg(r.Err));
}

// ------------------------------------------------------------------------------- shared

bool IsSqlite(TDatabase& db) { return db.Engine() == TDbEngine::SQLite; }

// After a replacement: the database opens as this program's current version.
void ReopenAndCheck(TDatabase& db)
{
    db.Close();
    db.SetConnected(true);
    if (SchemaIsOlder(db, kSchemaVersion))
        UpgradeSchema(db);
    CheckDatabaseVersion(db);
    const QStringList problems = CheckSchema(db);
    if (!problems.isEmpty())
        throw EqdError(QStringLiteral("恢复后的数据库不完整:\r\n%1").arg(problems.mid(0, 10).join(QStringLiteral("\r\n"))));
}

} // namespace

QString SiblingBackupPath(TDatabase& db, const QString& tag)
{
    if (IsSqlite(db))
        return QStringLiteral("%1.%2.bak").arg(QFileInfo(db.ConnProperty(QStringLiteral("Data Source"))).absoluteFilePath(), tag);
    return QDir(DataDirectory()).filePath(QStringLiteral("%1.%2.bak").arg(db.ConnProperty(QStringLiteral("Initial Catalog")), tag));
}

QString BackupLocationNote(TDatabase& db)
{
    if (IsSqlite(db))
        return QStringLiteral("注意：这里指的是数据库所在机器的目录.");
    return QStringLiteral("注意：服务器数据库由本机的 pg_dump 备份, 备份文件写在本机的这个目录中.");
}

QString PgClientProgram(const QString& name, int serverMajor)
{
    QStringList candidates;
    const QString pinned = qEnvironmentVariable("LZJXC_PG_BIN");
    if (!pinned.isEmpty()) {
        candidates << QDir(pinned).filePath(name);
    } else {
        QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCollator numeric;
        numeric.setNumericMode(true);
        std::sort(versions.begin(), versions.end(), [&](const QString& a, const QString& b) { return numeric.compare(a, b) > 0; });
        for (const QString& v : versions)
            candidates << QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, name);
        const QString onPath = QStandardPaths::findExecutable(name);
        if (!onPath.isEmpty())
            candidates << onPath;
    }
    int newest = 0;
    for (const QString& c : candidates) {
        if (!QFileInfo(c).isExecutable())
            continue;
        const int major = ToolMajor(c);
        if (major >= serverMajor)
            return c;
        newest = std::max(newest, major);
    }
    if (newest > 0)
        throw EqdError(QStringLiteral("PostgreSQL 工具 %1 的版本(%2)低于数据库服务器的版本(%3),无法使用.\r\n请安装版本不低于 %3 的 PostgreSQL 客户端工具 (postgresql-client).")
                           .arg(name)
                           .arg(newest)
                           .arg(serverMajor));
    throw EqdError(QStringLiteral("找不到 PostgreSQL 工具 %1.\r\n请安装版本不低于 %2 的 PostgreSQL 客户端工具 (postgresql-client).").arg(name).arg(serverMajor));
}

void CopyDatabaseTo(TDatabase& db, const QString& path, const TCalcProgressEvent& progress)
{
    if (path.trimmed().isEmpty())
        throw EqdError(kCopyFailed);
    if (db.InTransaction())
        throw EqdError(QStringLiteral("有未完成的保存操作,现在不能备份."));
    const QString target = QFileInfo(path).absoluteFilePath();
    if (!QFileInfo(target).absoluteDir().exists())
        throw EqdError(kCopyFailed + QStringLiteral("\r\n目录 %1 不存在.").arg(Native(QFileInfo(target).absolutePath())));
    if (IsSqlite(db))
        SqliteCopyTo(db, target, progress);
    else
        PgCopyTo(db, target);
}

int CheckBackupFile(TDatabase& db, const QString& path)
{
    const QString source = QFileInfo(path).absoluteFilePath();
    if (!IsSqlite(db))
        return PgCheck(db, source);
    int version = 0;
    const QString staging = StageSqliteBackup(db.ConnProperty(QStringLiteral("Data Source")), source, &version);
    RemoveDbFiles(staging);
    return version;
}

void ReplaceDatabaseFrom(TDatabase& db, const QString& path, const TCalcProgressEvent& progress)
{
    if (db.InTransaction())
        throw EqdError(QStringLiteral("有未完成的保存操作,现在不能恢复."));
    const QString source = QFileInfo(path).absoluteFilePath();
    auto step = [&](int done) {
        if (progress)
            progress(4, done);
    };
    step(0);
    if (IsSqlite(db)) {
        const QString live = db.ConnProperty(QStringLiteral("Data Source"));
        if (SameFile(live, source))
            throw EqdError(QStringLiteral("恢复时,备份文件不能是正在使用的数据库文件本身."));
        TFileGuard staging(StageSqliteBackup(live, source, nullptr));
        step(1);
        TFileGuard aside(live + QStringLiteral(".before-restore"));
        SqliteCopyTo(db, aside.Path(), {});
        step(2);
        try {
            SqliteCopyInto(db, staging.Path());
            step(3);
            ReopenAndCheck(db);
        } catch (const EqdError& e) {
            try {
                SqliteCopyInto(db, aside.Path());
                db.Close();
                db.SetConnected(true);
            } catch (const EqdError& again) {
                aside.Release(); // the only good copy: leave it for the operator
                throw EqdError(QStringLiteral("恢复失败,且无法放回原数据库:\r\n%1\r\n原数据库保存在 %2").arg(again.Message(), Native(aside.Path())));
            }
            throw EqdError(QStringLiteral("恢复失败,数据库保持原样:\r\n%1").arg(e.Message()));
        }
        step(4);
        return;
    }

    PgCheck(db, source);
    step(1);
    QTemporaryDir dir;
    if (!dir.isValid())
        throw EqdError(QStringLiteral("无法建立临时目录,恢复没有进行."));
    const QString aside = dir.filePath(QStringLiteral("aside.dump"));
    PgCopyTo(db, aside);
    step(2);
    try {
        PgRestore(db, source);
        step(3);
        ReopenAndCheck(db);
    } catch (const EqdError& e) {
        try {
            PgRestore(db, aside);
        } catch (const EqdError& again) {
            dir.setAutoRemove(false);
            throw EqdError(QStringLiteral("恢复失败,且无法放回原数据库:\r\n%1\r\n原数据库的备份保存在 %2").arg(again.Message(), Native(aside)));
        }
        throw EqdError(QStringLiteral("恢复失败,数据库保持原样:\r\n%1").arg(e.Message()));
    }
    step(4);
}
