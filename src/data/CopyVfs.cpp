#include "CopyVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char kName[] = "lzjxc-sequential-copy";
constexpr int kBlock = 4 * 1024 * 1024;

sqlite3_vfs* g_default = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

// Our part comes first; the default file system's file object follows it in the same block.
struct TCopyFile {
    sqlite3_file base;
    sqlite3_file* real;
    int fd;              // own descriptor for the large writes; -1 for files passed through
    unsigned char* buf;  // gathered bytes of the file from offset `at`
    sqlite3_int64 at;
    int used;
};

const sqlite3_io_methods* Real(TCopyFile* f) { return f->real->pMethods; }

// The default file system writes at most 128 KiB per call, hence a descriptor of our own.
int WriteAll(int fd, const unsigned char* data, sqlite3_int64 size, sqlite3_int64 at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 && errno != ENOSPC ? SQLITE_IOERR_WRITE : SQLITE_FULL;
        data += n;
        size -= n;
        at += n;
    }
    return SQLITE_OK;
}

int Flush(TCopyFile* f)
{
    if (!f->buf || f->used == 0)
        return SQLITE_OK;
    const int rc = WriteAll(f->fd, f->buf, f->used, f->at);
#ifdef __linux__
    // The copy is synced once it is complete: the disk starts on each block now, while the next
    // ones are made, so that the sync waits for the last block only.
    if (rc == SQLITE_OK)
        ::sync_file_range(f->fd, f->at, f->used, SYNC_FILE_RANGE_WRITE);
#endif
    f->used = 0;
    return rc;
}

int Close(sqlite3_file* p)
{
    auto* f = reinterpret_cast<TCopyFile*>(p);
    const int flushed = Flush(f);
    const int closed = Real(f)->xClose(f->real);
    // After SQLite's own descriptor: closing a descriptor drops the process's locks on the file.
    if (f->fd >= 0)
        ::close(f->fd);
    std::free(f->buf);
    return flushed != SQLITE_OK ? flushed : closed;
}

int Read(sqlite3_file* p, void* out, int amount, sqlite3_int64 at)
{
    auto* f = reinterpret_cast<TCopyFile*>(p);
    const int rc = Flush(f);
    return rc != SQLITE_OK ? rc : Real(f)->xRead(f->real, out, amount, at);
}

int Write(sqlite3_file* p, const void* data, int amount, sqlite3_int64 at)
{
    auto* f = reinterpret_cast<TCopyFile*>(p);
    if (!f->buf)
        return Real(f)->xWrite(f->real, data, amount, at);
    if (f->used > 0 && (at != f->at + f->used || f->used + amount > kBlock)) {
        const int rc = Flush(f);
        if (rc != SQLITE_OK)
            return rc;
    }
    if (amount > kBlock)
        return WriteAll(f->fd, static_cast<const unsigned char*>(data), amount, at);
    if (f->used == 0)
        f->at = at;
    std::memcpy(f->buf + f->used, data, size_t(amount));
    f->used += amount;
    return SQLITE_OK;
}

int Truncate(sqlite3_file* p, sqlite3_int64 size)
{
    auto* f = reinterpret_cast<TCopyFile*>(p);
    const int rc = Flush(f);
    return rc != SQLITE_OK ? rc : Real(f)->xTruncate(f->real, size);
}

int Sync(sqlite3_file* p, int flags)
{
    auto* f = reinterpret_cast<TCopyFile*>(p);
    const int rc = Flush(f);
    return rc != SQLITE_OK ? rc : Real(f)->xSync(f->real, flags);
}

int FileSize(sqlite3_file* p, sqlite3_int64* size)
{
    auto* f = reinterpret_cast<TCopyFile*>(p);
    const int rc = Flush(f);
    return rc != SQLITE_OK ? rc : Real(f)->xFileSize(f->real, size);
}

int Lock(sqlite3_file* p, int level)
{
    auto* f = reinterpret_cast<TCopyFile*>(p);
    return Real(f)->xLock(f->real, level);
}

int Unlock(sqlite3_file* p, int level)
{
    auto* f = reinterpret_cast<TCopyFile*>(p);
    const int rc = Flush(f);
    return rc != SQLITE_OK ? rc : Real(f)->xUnlock(f->real, level);
}

int CheckReservedLock(sqlite3_file* p, int* out)
{
    auto* f = reinterpret_cast<TCopyFile*>(p);
    return Real(f)->xCheckReservedLock(f->real, out);
}

int FileControl(sqlite3_file* p, int op, void* arg)
{
    auto* f = reinterpret_cast<TCopyFile*>(p);
    // The pager hints the growing size every few hundred pages; that needs nothing on disk yet.
    if (op != SQLITE_FCNTL_SIZE_HINT) {
        const int rc = Flush(f);
        if (rc != SQLITE_OK)
            return rc;
    }
    return Real(f)->xFileControl(f->real, op, arg);
}

int SectorSize(sqlite3_file* p)
{
    auto* f = reinterpret_cast<TCopyFile*>(p);
    return Real(f)->xSectorSize(f->real);
}

int DeviceCharacteristics(sqlite3_file* p)
{
    auto* f = reinterpret_cast<TCopyFile*>(p);
    return Real(f)->xDeviceCharacteristics(f->real);
}

constexpr int RealOffset() { return int((sizeof(TCopyFile) + 15) / 16 * 16); }

int Open(sqlite3_vfs*, const char* name, sqlite3_file* p, int flags, int* outFlags)
{
    auto* f = reinterpret_cast<TCopyFile*>(p);
    std::memset(f, 0, sizeof(TCopyFile));
    f->fd = -1;
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(p) + RealOffset());
    int rc = g_default->xOpen(g_default, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK)
        return rc; // base.pMethods stays null: SQLite does not close what never opened
    if ((flags & SQLITE_OPEN_MAIN_DB) && name) {
        f->fd = ::open(name, O_WRONLY | O_CLOEXEC);
        f->buf = static_cast<unsigned char*>(std::malloc(kBlock));
        if (f->fd < 0 || !f->buf) {
            rc = f->fd < 0 ? SQLITE_CANTOPEN : SQLITE_NOMEM;
            if (f->fd >= 0)
                ::close(f->fd);
            std::free(f->buf);
            Real(f)->xClose(f->real);
            return rc;
        }
    }
    f->base.pMethods = &g_methods;
    return SQLITE_OK;
}

bool Register()
{
    g_default = sqlite3_vfs_find(nullptr);
    if (!g_default)
        return false;
    g_vfs = *g_default;
    g_vfs.pNext = nullptr;
    g_vfs.zName = kName;
    g_vfs.szOsFile = RealOffset() + g_default->szOsFile;
    g_vfs.xOpen = Open;
    // Version 1: no shared memory and no memory mapping, which a copy being written never needs.
    g_methods = sqlite3_io_methods{};
    g_methods.iVersion = 1;
    g_methods.xClose = Close;
    g_methods.xRead = Read;
    g_methods.xWrite = Write;
    g_methods.xTruncate = Truncate;
    g_methods.xSync = Sync;
    g_methods.xFileSize = FileSize;
    g_methods.xLock = Lock;
    g_methods.xUnlock = Unlock;
    g_methods.xCheckReservedLock = CheckReservedLock;
    g_methods.xFileControl = FileControl;
    g_methods.xSectorSize = SectorSize;
    g_methods.xDeviceCharacteristics = DeviceCharacteristics;
    return sqlite3_vfs_register(&g_vfs, 0) == SQLITE_OK;
}

} // namespace

const char* SequentialCopyVfs()
{
    static const bool registered = Register();
    return registered ? kName : nullptr;
}

int FlushSequentialCopy(sqlite3* h)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file)
        return SQLITE_MISUSE;
    if (file->pMethods != &g_methods)
        return SQLITE_OK; // not ours: nothing gathered
    return Flush(reinterpret_cast<TCopyFile*>(file));
}
