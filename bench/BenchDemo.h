#pragma once
// The demo database every benchmark works on: generated once (1,000,000 lines, seed 1) into a
// file and reused. LZJXC_BENCH_DB names the file (default /tmp/lzjxc-bench-<lines>-1.db),
// LZJXC_BENCH_LINES the line count.
#include "core/AppInfo.h"
#include "core/NewDatabase.h"
#include "core/Operator.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Prompter.h"
#include "data/Schema.h"
#include "inventory/DemoData.h"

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

inline QString Path()
{
    const QByteArray v = qgetenv("LZJXC_BENCH_DB");
    return v.isEmpty() ? QStringLiteral("/tmp/lzjxc-bench-%1-1.db").arg(Lines()) : QString::fromLocal8Bit(v);
}

inline QString ConnectionString(const QString& path) { return QStringLiteral("Provider=SQLite;Data Source=%1;").arg(path); }

// Makes a database with the demo's master data and `lines` bill lines.
inline void Generate(const QString& path, long long lines)
{
    QFile::remove(path);
    EnsureDatabaseFile(path, CreateNewDatabase);
    TDatabase db;
    db.Open(ConnectionString(path));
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

// The shared demo file, generated when missing.
inline QString Ensure()
{
    const QString path = Path();
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "generating %s ...\n", path.toLocal8Bit().constData());
        Generate(path + QStringLiteral(".tmp"), Lines());
        QFile::rename(path + QStringLiteral(".tmp"), path);
    }
    return path;
}

// A private copy of the demo file for benchmarks that write.
inline QString Copy(const QString& name)
{
    const QString copy = QStringLiteral("/tmp/lzjxc-bench-%1-%2.db").arg(name).arg(QCoreApplication::applicationPid());
    QFile::remove(copy);
    QFile::copy(Ensure(), copy);
    return copy;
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
