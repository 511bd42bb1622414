// ravelda-db info and check on tables with secondary indexes: each index listed with what it
// covers, check comparing the indexes with the table, and the reason a table stays read-only.
#include "engine/table.h"
#include "tests/support/fixtures.h"
#include "tests/support/tempdir.h"
#include "tests/tools/run_tool.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using ravelda::test::contains;
using ravelda::test::runTool;
using ravelda::test::writeText;

namespace {

// Each test gets a fresh folder holding Keys.DB, created by the tool and keyed on its first three
// fields, with two imported rows and two secondary indexes added through the engine.
class ToolIndexes : public ::testing::Test {
protected:
    ravelda::test::TempDir dir;
    // dir is declared first, so the folder exists when this path is built from it.
    std::string keys = (dir / "Keys.DB").string();

    void SetUp() override {
        ASSERT_EQ(runTool({"create", keys, "--fields", "Tabella:A30,Anno:A4,Registro:S,Chiave:I",
                           "--key", "3"})
                      .exitCode,
                  0);
        writeText(dir / "in.csv", "Tabella,Anno,Registro,Chiave\nFatture,2024,1,7\nDDT,2023,2,9\n");
        ASSERT_EQ(runTool({"import", keys, (dir / "in.csv").string()}).exitCode, 0);
        using ravelda::engine::SecondaryIndexDefinition;
        // The tests below expect this unnamed index on Anno to be listed as Keys.X02,
        // case-sensitive, and the composite "Pair" on Registro and Chiave as Keys.XG0,
        // case-insensitive.
        ravelda::engine::Table::addSecondaryIndex(keys,
                                                  SecondaryIndexDefinition{{"Anno"}, "", false});
        ravelda::engine::Table::addSecondaryIndex(
            keys, SecondaryIndexDefinition{{"Registro", "Chiave"}, "Pair", true});
    }
};

} // namespace

TEST_F(ToolIndexes, InfoAndCheckListEachIndex) {
    // The index file name is padded to a fixed column before its description.
    const char* anno = "Keys.X02       Anno (case-sensitive, not unique, maintained)";
    const char* pair =
        "Keys.XG0       Pair: Registro, Chiave (case-insensitive, not unique, maintained)";
    auto r = runTool({"info", keys});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const char* part : {"Secondary indexes: 2\n", anno, pair, "Writable:     yes\n"})
        EXPECT_TRUE(contains(r.out, part)) << part << "\n" << r.out;
    r = runTool({"check", keys});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // check prints one line per index and then a summary, and the whole output must match in this
    // order.
    EXPECT_EQ(r.out,
              keys + ": secondary index Keys.X02: Anno (case-sensitive, not unique, maintained)\n" +
                  keys +
                  ": secondary index Keys.XG0: Pair: Registro, Chiave (case-insensitive, not "
                  "unique, maintained)\n" +
                  keys + ": no problems found\n");
}

TEST_F(ToolIndexes, AnIndexMissingItsTreeIsReportedAndKeepsTheTableReadOnly) {
    // Removing the .Y02 file leaves Keys.X02 without its tree; the table must then stay readable
    // but refuse writes.
    fs::remove(dir / "Keys.Y02");
    const std::string reason = "the secondary index Keys.X02 has no tree (.Y02) beside it";
    auto r = runTool({"info", keys});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "    Keys.X02       " + reason + "\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "Writable:     no (" + reason + ")\n")) << r.out;
    r = runTool({"check", keys});
    // check exits with 1 and counts the problem on stderr, while the problem line itself goes to
    // stdout.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.out, (dir / "Keys.X02").string() + ": " + reason + "\n")) << r.out;
    EXPECT_TRUE(contains(r.err, "1 problem found")) << r.err;
    // The import must fail with the same reason, so the read-only state stops writes as well as
    // showing in info.
    writeText(dir / "more.csv", "Tabella,Anno,Registro\nOrdini,2024,1\n");
    r = runTool({"import", keys, (dir / "more.csv").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, reason)) << r.err;
}

TEST_F(ToolIndexes, TheHostApplicationsIndexesOfRealTables) {
    // The tables below come from the shared fixtures, so the test is skipped without them.
    RAVELDA_REQUIRE_FIXTURES();
    auto r = runTool(
        {"info", ravelda::test::paradoxFixture("leonhad__paradoxdriver/db/AREACODES.DB").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(
        contains(r.out, "AREACODES.XG0  ste: State (case-insensitive, not unique, maintained)\n"))
        << r.out;
    r = runTool(
        {"check", ravelda::test::paradoxFixture("leonhad__paradoxdriver/joins/case.db").string()});
    // An index that is not maintained is reported, yet check still exits with 0.
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(contains(
        r.out, "secondary index case.x01: C (case-sensitive, not unique, not maintained)\n"))
        << r.out;
}
