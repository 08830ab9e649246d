#pragma once
// An SQLite file system for a database file that one connection writes once, front to back: a
// backup copy being built. The pager writes one page per call; here pages that follow each other
// are gathered into blocks of some megabytes, written past the page cache by a thread of its own
// while the next block fills, which makes the copy about as cheap as copying the file.
// Everything else goes to the default file system unchanged.
struct sqlite3;

// The registered name to pass to sqlite3_open_v2.
const char* SequentialCopyVfs();

// Writes out what is still gathered for h's main database. Returns an SQLite result code.
int FlushSequentialCopy(sqlite3* h);
