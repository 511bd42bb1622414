#pragma once
// Helpers of the secondary index tests: the rows an index holds, as our engine and as pxlib
// read them.
#include "enginetest.h"

#include "engine/secondary.h"

#include <gtest/gtest.h>

// pxlib's header declares C functions without extern "C".
extern "C" {
#include <paradox.h>
}

namespace ravelda::engine::test {

using IndexRows = std::vector<std::vector<std::uint8_t>>;

// Tests that read files with pxlib too.
class PxlibTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PX_boot(); }
    static void TearDownTestSuite() { PX_shutdown(); }
};

// The rows of the table's i-th secondary index as stored, in index order (their block chain).
inline IndexRows storedIndexRows(const std::filesystem::path& table, std::size_t i) {
    auto t = Table::open(table, OpenOptions{OpenMode::ReadOnly, 0});
    SecondaryIndex& ix = *t->state().secondaries.at(i);
    std::vector<unsigned> chain;
    for (unsigned n = ix.dbh.firstBlock(); n; n = ix.dataHead(*ix.dbBlock(n), n).next)
        chain.push_back(n);
    IndexRows rows;
    for (unsigned n : chain) {
        const BlockPtr b = ix.dbBlock(n);
        for (int r = 0; r < ix.dataHead(*b, n).count; ++r) {
            const std::uint8_t* p = recordAt(*b, ix.recordSize, r);
            rows.emplace_back(p, p + ix.recordSize);
        }
    }
    return rows;
}

// The records pxlib reads from a file as a table, raw, in the order it reads them.
inline IndexRows pxlibRecords(const std::filesystem::path& file) {
    IndexRows rows;
    pxdoc_t* px = PX_new();
    if (PX_open_file(px, file.c_str()) < 0) {
        ADD_FAILURE() << "pxlib cannot open " << file;
        PX_delete(px);
        return rows;
    }
    std::vector<char> buf(static_cast<std::size_t>(PX_get_recordsize(px)));
    for (int r = 0; r < px->px_head->px_numrecords; ++r) {
        if (!PX_get_record(px, r, buf.data())) {
            ADD_FAILURE() << "pxlib cannot read record " << r << " of " << file;
            break;
        }
        rows.emplace_back(buf.begin(), buf.end());
    }
    PX_close(px);
    PX_delete(px);
    return rows;
}

// pxlib reads every secondary index of the table as a table of its own (following its block
// chain), row for row as stored.
inline void expectPxlibReadsTheIndexes(const std::filesystem::path& table) {
    const auto infos = Table::open(table, OpenOptions{OpenMode::ReadOnly, 0})->secondaryIndexes();
    for (std::size_t i = 0; i < infos.size(); ++i)
        EXPECT_EQ(pxlibRecords(table.parent_path() / infos[i].file), storedIndexRows(table, i))
            << infos[i].file;
}

} // namespace ravelda::engine::test
