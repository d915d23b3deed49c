#pragma once
// The SQLite page cache of every comparison with the engine, stated in the
// run's context beside the figures: 128 KiB (PRAGMA cache_size=-128), the
// engine's own caches together (32 KiB of records, 64 KiB of index pages,
// 32 KiB of BLOB blocks).

#include <benchmark/benchmark.h>

inline const bool kSqliteCacheStated =
    (benchmark::AddCustomContext("sqlite_cache", "128 KiB (PRAGMA cache_size=-128)"), true);
