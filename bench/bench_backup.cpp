// Backup of the demo database while a connection holds it open, against a plain copy of the
// same file (the baseline, in the same run); and a backup and restore that must give every
// table the same rows.
#include "BenchDemo.h"
#include "../tests/support/TableDigest.h"

#include "core/Backup.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <unistd.h>

namespace {
BenchDemo::Session& Demo()
{
    static BenchDemo::Session session(BenchDemo::Copy(QStringLiteral("backup")));
    return session;
}

QString Target() { return QStringLiteral("/tmp/lzjxc-bench-backup-%1.bak").arg(QCoreApplication::applicationPid()); }

void BM_PlainFileCopy(benchmark::State& state)
{
    if (BenchDemo::OnPostgres()) {
        state.SkipWithError("a server database has no file to copy");
        return;
    }
    const QString source = Demo().db.ConnProperty(QStringLiteral("Data Source"));
    for (auto _ : state) {
        QFile::remove(Target());
        if (!QFile::copy(source, Target()))
            state.SkipWithError("copy failed");
    }
    state.counters["bytes"] = double(QFileInfo(source).size());
    QFile::remove(Target());
}

// The same copy made durable (the backup syncs its file before giving it its name): the fair
// baseline for a backup that survives a power cut right after it.
void BM_PlainFileCopySynced(benchmark::State& state)
{
    if (BenchDemo::OnPostgres()) {
        state.SkipWithError("a server database has no file to copy");
        return;
    }
    const QString source = Demo().db.ConnProperty(QStringLiteral("Data Source"));
    for (auto _ : state) {
        QFile::remove(Target());
        QFile out(Target());
        if (!QFile::copy(source, Target()) || !out.open(QIODevice::ReadWrite) || ::fsync(out.handle()) != 0)
            state.SkipWithError("copy failed");
    }
    QFile::remove(Target());
}

void BM_BackupWhileOpen(benchmark::State& state)
{
    Demo();
    for (auto _ : state)
        BackupTo(Target());
    state.counters["bytes"] = double(QFileInfo(Target()).size());
    QFile::remove(Target());
}

// Not timed for speed: backup, change, restore, and count the tables whose ordered checksum
// came back unchanged.
void BM_BackupRestoreSameRows(benchmark::State& state)
{
    TDatabase& db = Demo().db;
    int same = 0, tables = 0;
    for (auto _ : state) {
        const auto before = TableDigests(db);
        BackupTo(Target());
        db.Execute(QStringLiteral("delete from saledlsizes"));
        db.Execute(QStringLiteral("update ware set Note='changed'"));
        RestoreFrom(Target());
        const auto after = TableDigests(db);
        same = 0;
        tables = int(before.size());
        for (auto it = before.begin(); it != before.end(); ++it)
            same += after.value(it.key()) == it.value();
    }
    state.counters["tables"] = tables;
    state.counters["tables_same"] = same;
    if (same != tables)
        state.SkipWithError("a table came back different");
    QFile::remove(Target());
}

BENCHMARK(BM_PlainFileCopy)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_PlainFileCopySynced)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_BackupWhileOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_BackupRestoreSameRows)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    BenchDemo::RemoveCopy(QStringLiteral("backup"));
    return 0;
}
