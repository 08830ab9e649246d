#include "CopyVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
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

// The default file system writes at most 128 KiB per call, hence a descriptor of our own.
int WriteAll(int fd, const unsigned char* data, sqlite3_int64 size, sqlite3_int64 at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        // A block the device does not take directly (alignment, file system): from here on
        // through the page cache.
        if (n < 0 && errno == EINVAL && (::fcntl(fd, F_GETFL) & O_DIRECT)) {
            if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_DIRECT) != 0)
                return SQLITE_IOERR_WRITE;
            continue;
        }
        if (n <= 0)
            return n < 0 && errno != ENOSPC ? SQLITE_IOERR_WRITE : SQLITE_FULL;
        data += n;
        size -= n;
        at += n;
    }
    return SQLITE_OK;
}

// Gathers the pages written one after another into blocks and writes each block past the page
// cache (the copy is synced once complete anyway, and copying it into the cache costs as much
// processor time as the rest of the backup) on a thread of its own, while the next block fills.
class TBlockWriter {
public:
    static TBlockWriter* Open(const char* name)
    {
        int fd = ::open(name, O_WRONLY | O_CLOEXEC | O_DIRECT);
        if (fd < 0)
            fd = ::open(name, O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        auto* w = new TBlockWriter(fd);
        if (!w->m_fill || !w->m_spare) {
            delete w;
            return nullptr;
        }
        try {
            w->m_thread = std::thread([w] { w->Run(); });
        } catch (const std::system_error&) {
            // No thread to spare: each block is written as it is handed over.
        }
        return w;
    }

    ~TBlockWriter()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
        std::free(m_fill);
        std::free(m_spare);
    }

    int Add(const void* data, int amount, sqlite3_int64 at)
    {
        if (m_used > 0 && (at != m_at + m_used || m_used + amount > kBlock)) {
            const int rc = Submit();
            if (rc != SQLITE_OK)
                return rc;
        }
        if (amount > kBlock) {
            const int rc = Drain();
            return rc != SQLITE_OK ? rc : WriteAll(m_fd, static_cast<const unsigned char*>(data), amount, at);
        }
        if (m_used == 0)
            m_at = at;
        std::memcpy(m_fill + m_used, data, size_t(amount));
        m_used += amount;
        return SQLITE_OK;
    }

    // Everything added is in the file (or the first error).
    int Drain()
    {
        const int rc = Submit();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return !m_busy; });
        return rc != SQLITE_OK ? rc : m_error;
    }

private:
    explicit TBlockWriter(int fd)
        : m_fd(fd)
        , m_fill(static_cast<unsigned char*>(std::aligned_alloc(4096, kBlock)))
        , m_spare(static_cast<unsigned char*>(std::aligned_alloc(4096, kBlock)))
    {
    }

    // Hands the gathered block over once the one before it is written.
    int Submit()
    {
        if (m_used == 0)
            return SQLITE_OK;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return !m_busy; });
        if (m_error != SQLITE_OK)
            return m_error;
        std::swap(m_fill, m_spare);
        m_outSize = m_used;
        m_outAt = m_at;
        m_used = 0;
        if (!m_thread.joinable()) {
            lock.unlock();
            return m_error = Write(m_spare, m_outSize, m_outAt);
        }
        m_busy = true;
        lock.unlock();
        m_cv.notify_all();
        return SQLITE_OK;
    }

    int Write(const unsigned char* data, int size, sqlite3_int64 at)
    {
        const int rc = WriteAll(m_fd, data, size, at);
#ifdef __linux__
        // Through the page cache: the disk starts on the block now, so that the final sync
        // waits for the last block only.
        if (rc == SQLITE_OK && !(::fcntl(m_fd, F_GETFL) & O_DIRECT))
            ::sync_file_range(m_fd, at, size, SYNC_FILE_RANGE_WRITE);
#endif
        return rc;
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_cv.wait(lock, [this] { return m_busy || m_stop; });
            if (!m_busy)
                return;
            lock.unlock();
            const int rc = Write(m_spare, m_outSize, m_outAt);
            lock.lock();
            if (rc != SQLITE_OK && m_error == SQLITE_OK)
                m_error = rc;
            m_busy = false;
            m_cv.notify_all();
        }
    }

    int m_fd;
    unsigned char* m_fill;  // being gathered, from file offset m_at
    unsigned char* m_spare; // handed over (m_outSize bytes at m_outAt) or free
    sqlite3_int64 m_at = 0;
    int m_used = 0;
    sqlite3_int64 m_outAt = 0;
    int m_outSize = 0;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_busy = false;
    bool m_stop = false;
    int m_error = SQLITE_OK;
    std::thread m_thread;
};

// Our part comes first; the default file system's file object follows it in the same block.
struct TCopyFile {
    sqlite3_file base;
    sqlite3_file* real;
    TBlockWriter* writer; // the main database's writes; null for files passed through
};

const sqlite3_io_methods* Real(TCopyFile* f) { return f->real->pMethods; }

int Flush(TCopyFile* f) { return f->writer ? f->writer->Drain() : SQLITE_OK; }

int Close(sqlite3_file* p)
{
    auto* f = reinterpret_cast<TCopyFile*>(p);
    const int flushed = Flush(f);
    const int closed = Real(f)->xClose(f->real);
    // After SQLite's own descriptor: closing a descriptor drops the process's locks on the file.
    delete f->writer;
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
    return f->writer ? f->writer->Add(data, amount, at) : Real(f)->xWrite(f->real, data, amount, at);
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
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(p) + RealOffset());
    const int rc = g_default->xOpen(g_default, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK)
        return rc; // base.pMethods stays null: SQLite does not close what never opened
    if ((flags & SQLITE_OPEN_MAIN_DB) && name) {
        f->writer = TBlockWriter::Open(name);
        if (!f->writer) {
            Real(f)->xClose(f->real);
            return SQLITE_CANTOPEN;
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
