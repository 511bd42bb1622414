// Query speed: SQL through the virtual table module over a keyed engine table, against the
// engine's own cursor scan in the same run.
//
// Table: Id I (key), Amount N, Name A20; Amount is spread 0..999 so that "Amount < 100" keeps a
// tenth of the rows. Tables are built once under $RAVELDA_BENCH_DIR (default
// /tmp/ravelda-bench) and reused.
#include "bench/benchsupport.h"
#include "engine/cursor.h"
#include "engine/durability.h"
#include "engine/query.h"
#include "engine/table.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace ravelda::engine;

namespace {

// The folder name carries the row count, so each size gets its own table; an existing T.DB is
// reused without counting its rows, and building happens before any timed loop.
fs::path benchFolder(std::int64_t rows) {
    const fs::path folder = ravelda::bench::BenchDir() / ("query-" + std::to_string(rows));
    if (fs::exists(folder / "T.DB")) return folder;
    fs::create_directories(folder);
    // Syncing is off only while the rows go in and is turned back on before any query runs.
    setSyncToDisk(false);
    CreateOptions o;
    o.blockSizeKiB = 4;
    // One key field: Id alone.
    Table::create(folder / "T.DB",
                  {{"Id", FieldType::Long, 0},
                   {"Amount", FieldType::Number, 0},
                   {"Name", FieldType::Alpha, 20}},
                  1, o);
    auto t = Table::open(folder / "T.DB");
    // Rows go in batches of at most 100000, so 10^5 rows take one insertRows call and 10^6 take
    // ten.
    const std::int64_t chunk = 100000;
    for (std::int64_t start = 0; start < rows; start += chunk) {
        std::vector<std::vector<Value>> batch;
        // Id runs 1..rows. Amount is (i*7919) % 1000; 7919 shares no factor with 1000, so every
        // 1000 consecutive rows hit each value 0..999 once (i=1 gives 919, i=2 gives 838), and
        // "Amount < 100" keeps exactly a tenth.
        for (std::int64_t i = start; i < std::min(rows, start + chunk); ++i)
            batch.push_back({Value::integer(i + 1),
                             Value::number(static_cast<double>((i * 7919) % 1000)),
                             Value::text("name " + std::to_string(i))});
        t->insertRows(batch);
    }
    setSyncToDisk(true);
    return folder;
}

void runSql(benchmark::State& state, const std::string& sql) {
    const fs::path folder = benchFolder(state.range(0));
    std::int64_t resultRows = 0;
    // Each timed pass includes the whole runQuery call on the folder plus reading the result's
    // record count; only the last pass's count is reported.
    for (auto _ : state) {
        auto result = runQuery(folder, sql, QueryLanguage::SQL);
        resultRows = result->table().recordCount();
        benchmark::DoNotOptimize(resultRows);
    }
    state.counters["result_rows"] = static_cast<double>(resultRows);
    // The rate is the table's size per pass, not its result rows, so figures compare across
    // queries.
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SqlWhereCount(benchmark::State& state) {
    runSql(state, "SELECT COUNT(*) FROM T WHERE Amount < 100");
}

void BM_SqlWhereRows(benchmark::State& state) {
    runSql(state, "SELECT * FROM T WHERE Amount < 100");
}

void BM_SqlKeyRange(benchmark::State& state) {
    // For 10^5 rows this is Id 50000..50100; BETWEEN is inclusive and every Id exists, so the
    // count is 101.
    runSql(state, "SELECT COUNT(*) FROM T WHERE Id BETWEEN " + std::to_string(state.range(0) / 2) +
                      " AND " + std::to_string(state.range(0) / 2 + 100));
}

void BM_SqlKeyEqual(benchmark::State& state) {
    // Id rows/3, e.g. 33333 for 10^5, always exists, so one row comes back.
    runSql(state, "SELECT * FROM T WHERE Id = " + std::to_string(state.range(0) / 3));
}

// The same condition through the engine's cursor alone.
void BM_EngineScanCount(benchmark::State& state) {
    const fs::path folder = benchFolder(state.range(0));
    OpenOptions o;
    o.mode = OpenMode::ReadOnly;
    // Opened once before the loop, so unlike runSql the open is not timed; each pass only makes a
    // fresh cursor.
    auto table = Table::open(folder / "T.DB", o);
    for (auto _ : state) {
        Cursor c(*table);
        std::int64_t n = 0;
        for (bool on = c.first(); on; on = c.next())
            if (c.value(1).asDouble() < 100) ++n;
        benchmark::DoNotOptimize(n);
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_SqlWhereCount)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqlWhereRows)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqlKeyRange)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqlKeyEqual)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineScanCount)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
