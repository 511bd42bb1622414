// The main window's grid over Keys.DB-shaped tables of 10 and 10^6 rows: a layout pass, and a
// scroll by one record each way. The record window follows the window, never the table, so both
// cost the same on either table.
//
// Tables are built once (one batch insert each, unsynced) under $RAVELDA_BENCH_DIR (default
// /tmp/ravelda-bench) and reused; an alias "quennarix" names each table's folder.
#include "bench/benchsupport.h"
#include "data/datasource.h"
#include "data/wwtable.h"
#include "engine/durability.h"
#include "grid/register.h"
#include "grid/wwdbgrid.h"
#include "platform/application.h"
#include "platform/font.h"
#include "platform/form.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;
using namespace ravelda;

namespace {

// The folder holding Keys.DB with n rows, built on first use.
fs::path KeysFolder(std::int64_t n) {
    const fs::path folder = bench::BenchDir() / ("grid-" + std::to_string(n));
    const fs::path table = folder / "Keys.DB";
    if (fs::exists(table)) {
        engine::OpenOptions ro;
        ro.mode = engine::OpenMode::ReadOnly;
        if (engine::Table::open(table, ro)->recordCount() == n) return folder;
    }
    fs::create_directories(folder);
    engine::setSyncToDisk(false);
    engine::CreateOptions options;
    options.overwrite = true;
    engine::Table::create(table, bench::KeysFields(), 3, options);
    auto t = engine::Table::open(table);
    std::vector<std::vector<engine::Value>> rows;
    rows.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        rows.push_back(bench::KeysRow(i));
    t->insertRows(rows);
    engine::setSyncToDisk(true);
    return folder;
}

// The main window's grid (633 x 353, 8-point "MS Sans Serif") over the table of n rows.
class GridOver {
public:
    explicit GridOver(std::int64_t n, int height = 353) {
        const fs::path folder = KeysFolder(n);
        const fs::path aliases = folder / "aliases.conf";
        std::ofstream(aliases) << "quennarix = " << folder.string() << "\n";
        setenv("RAVELDA_ALIAS_FILE", aliases.c_str(), 1);
        form.Font()->SetName(QStringLiteral("MS Sans Serif"));
        form.Font()->SetHeight(-11);
        table.SetDatabaseName(QStringLiteral("quennarix"));
        table.SetTableName(QStringLiteral("Keys.DB"));
        table.Open();
        source.SetDataSet(&table);
        grid = new TwwDBGrid(&form);
        grid->SetParent(&form);
        grid->SetBounds(28, 64, 633, height);
        grid->SetDataSource(&source);
    }
    ~GridOver() { grid->SetDataSource(nullptr); }

    TForm form{nullptr};
    TwwTable table{nullptr};
    TDataSource source{nullptr};
    TwwDBGrid* grid = nullptr;
};

void BM_LayoutPass(benchmark::State& state) {
    GridOver g(state.range(0));
    g.table.MoveBy(5);
    for (auto _ : state)
        g.grid->LayoutChanged();
    state.counters["window"] = g.grid->VisibleDataRows();
}
BENCHMARK(BM_LayoutPass)->Arg(10)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// From the bottom row one record on (the window slides down by one), up to the top row, one
// record back (it slides up by one), and down to the bottom row again. A window of five rows, so
// that ten records can scroll.
void BM_ScrollOneRecord(benchmark::State& state) {
    GridOver g(state.range(0), 18 + 17 * 5 + 4);
    const int rows = g.grid->VisibleDataRows();
    g.table.MoveBy(rows + 1);
    for (auto _ : state) {
        g.table.Next();
        g.table.MoveBy(-(rows - 1));
        g.table.Prior();
        g.table.MoveBy(rows - 1);
    }
    state.counters["scrolls"] = benchmark::Counter(2.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ScrollOneRecord)->Arg(10)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TQtApplication app(argc, argv);
    RegisterGridClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
