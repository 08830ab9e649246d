#pragma once
// The demo database every benchmark works on: generated once (1,000,000 lines, seed 1) into a
// file and reused. LZJXC_BENCH_DB names the file (default /tmp/lzjxc-bench-<lines>-1.db),
// LZJXC_BENCH_LINES the line count.
#include "core/AppInfo.h"
#include "setup/NewDatabase.h"
#include "core/Operator.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Prompter.h"
#include "data/Schema.h"
#include "demo/DemoData.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace BenchDemo {

inline long long Lines()
{
    const QByteArray v = qgetenv("LZJXC_BENCH_LINES");
    return v.isEmpty() ? 1000000 : v.toLongLong();
}

// LZJXC_BENCH_PG (a conninfo of the server's admin database, e.g.
// "host=127.0.0.1 port=54999 user=postgres dbname=postgres") runs the benchmarks on PostgreSQL;
// a demo is then a database named like the file would be.
inline QString PgConninfo() { return QString::fromLocal8Bit(qgetenv("LZJXC_BENCH_PG")); }
inline bool OnPostgres() { return !PgConninfo().isEmpty(); }

// Where a demo of that name lives: a file, or a database on the server.
inline QString Location(const QString& name)
{
    if (OnPostgres())
        return QStringLiteral("lzjxc_bench_%1").arg(name).replace(u'-', u'_');
    return QStringLiteral("/tmp/lzjxc-bench-%1.db").arg(name);
}

inline QString Path()
{
    const QByteArray v = qgetenv("LZJXC_BENCH_DB");
    return v.isEmpty() ? Location(QStringLiteral("%1-1").arg(Lines())) : QString::fromLocal8Bit(v);
}

inline QString ConnectionString(const QString& location)
{
    if (OnPostgres())
        return PgConnectionStringFromConninfo(PgConninfo(), location);
    return QStringLiteral("Provider=SQLite;Data Source=%1;").arg(location);
}

inline void AdminExec(const QString& sql)
{
    TDatabase admin;
    admin.Open(PgConnectionStringFromConninfo(PgConninfo()));
    admin.Execute(sql);
}

inline bool Exists(const QString& location)
{
    if (!OnPostgres())
        return QFileInfo::exists(location);
    TDatabase admin;
    admin.Open(PgConnectionStringFromConninfo(PgConninfo()));
    return admin.Scalar(QStringLiteral("select count(*) from pg_database where datname=:N"), {{QStringLiteral("N"), location}}).toInt() > 0;
}

inline void Remove(const QString& location)
{
    if (OnPostgres()) {
        AdminExec(QStringLiteral("drop database if exists %1 with (force)").arg(location));
        return;
    }
    // With what SQLite keeps beside a file (a copy removed while still open leaves them).
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(location + QLatin1String(suffix));
}

inline void Rename(const QString& from, const QString& to)
{
    if (OnPostgres())
        AdminExec(QStringLiteral("alter database %1 rename to %2").arg(from, to));
    else
        QFile::rename(from, to);
}

// Makes a database with the demo's master data and `lines` bill lines.
inline void Generate(const QString& location, long long lines)
{
    Remove(location);
    TDatabase db;
    if (OnPostgres()) {
        AdminExec(QStringLiteral("create database %1").arg(location));
        db.Open(ConnectionString(location));
        CreateNewDatabase(db);
    } else {
        EnsureDatabaseFile(location, CreateNewDatabase);
        db.Open(ConnectionString(location));
    }
    TDatabaseScope scope(&db);
    CurrentOperator().LoginId = QStringLiteral("sa");
    TDemoOptions o;
    o.Lines = lines;
    o.Seed = 1;
    o.Progress = [](std::int64_t done, std::int64_t total) {
        if (done == total || done % 100000 < 10000)
            std::fprintf(stderr, "demo %lld/%lld\n", static_cast<long long>(done), static_cast<long long>(total));
    };
    GenerateDemo(o);
}

// A demo at location, generated when missing (under a temporary name, so that an interrupted
// run leaves nothing half-made behind).
inline QString Ensure(const QString& location, long long lines)
{
    if (!Exists(location)) {
        std::fprintf(stderr, "generating %s ...\n", location.toLocal8Bit().constData());
        const QString tmp = OnPostgres() ? location + QStringLiteral("_tmp") : location + QStringLiteral(".tmp");
        Generate(tmp, lines);
        Rename(tmp, location);
    }
    return location;
}

// The shared demo, generated when missing.
inline QString Ensure() { return Ensure(Path(), Lines()); }

// A private copy of the demo for benchmarks that write.
inline QString Copy(const QString& name, const QString& source = Ensure())
{
    const QString copy = Location(QStringLiteral("%1-%2").arg(name).arg(QCoreApplication::applicationPid()));
    Remove(copy);
    if (OnPostgres())
        AdminExec(QStringLiteral("create database %1 template %2").arg(copy, source));
    else
        QFile::copy(source, copy);
    return copy;
}

// Removes this process's copy of that name.
inline void RemoveCopy(const QString& name)
{
    Remove(Location(QStringLiteral("%1-%2").arg(name).arg(QCoreApplication::applicationPid())));
}

// An open connection installed for this thread, with sa logged in and the options loaded.
struct Session {
    explicit Session(const QString& path)
    {
        db.Open(ConnectionString(path));
        scope = std::make_unique<TDatabaseScope>(&db);
        prompts = std::make_unique<TPrompterScope>(&console);
        LoadGlobalOptions();
        CurrentOperator().LoginId = QStringLiteral("sa");
    }
    TDatabase db;
    std::unique_ptr<TDatabaseScope> scope;
    TConsolePrompter console;
    std::unique_ptr<TPrompterScope> prompts;
};

// The warehouse with the most movement rows.
inline int BusiestHouse(TDatabase& db)
{
    return db.Scalar(QStringLiteral(
                         "select HouseId from (select m.HouseId, count(*) as n from sale m, saledl d where d.MastId=m.Id group by m.HouseId "
                         "union all select m.HouseId, count(*) from buy m, buydl d where d.MastId=m.Id group by m.HouseId "
                         "union all select m.HouseId, count(*) from regulate m, regulatedl d where d.MastId=m.Id group by m.HouseId "
                         "union all select m.InId, count(*) from move m, movedl d where d.MastId=m.Id group by m.InId "
                         "union all select m.OutId, count(*) from move m, movedl d where d.MastId=m.Id group by m.OutId) x "
                         "group by HouseId order by sum(n) desc limit 1"))
        .toInt();
}

} // namespace BenchDemo
