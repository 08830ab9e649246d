// Backup of the demo database while a connection holds it open, against a plain copy of the
// same file (the baseline, in the same run); and a backup and restore that must give every
// table the same rows.
#include "BenchDemo.h"
#include "../tests/support/TableDigest.h"

#include "core/Backup.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <chrono>
#include <ctime>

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

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double WallMs() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Each iteration also makes a plain copy of the file, outside the timing, right before the
// backup: vs_copy and cpu_vs_copy are the backup's wall and processor time over the copy's,
// measured side by side so that the load of the machine weighs on both alike.
void BM_BackupWhileOpen(benchmark::State& state)
{
    const QString source = Demo().db.ConnProperty(QStringLiteral("Data Source"));
    const QString copy = Target() + QStringLiteral(".copy");
    const bool file = !BenchDemo::OnPostgres();
    double copyWall = 0, copyCpu = 0, backupWall = 0, backupCpu = 0;
    for (auto _ : state) {
        if (file) {
            state.PauseTiming();
            QFile::remove(copy);
            const double w = WallMs(), c = CpuMs();
            if (!QFile::copy(source, copy))
                state.SkipWithError("copy failed");
            copyWall += WallMs() - w;
            copyCpu += CpuMs() - c;
            state.ResumeTiming();
        }
        const double w = WallMs(), c = CpuMs();
        BackupTo(Target());
        backupWall += WallMs() - w;
        backupCpu += CpuMs() - c;
    }
    state.counters["bytes"] = double(QFileInfo(Target()).size());
    if (file && copyWall > 0) {
        state.counters["vs_copy"] = backupWall / copyWall;
        state.counters["cpu_vs_copy"] = backupCpu / copyCpu;
    }
    QFile::remove(copy);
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
BENCHMARK(BM_BackupWhileOpen)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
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
