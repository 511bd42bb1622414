// The real tables of the shared fixtures that carry secondary indexes: each index read and
// checked, and copies written through a seeded series of inserts, updates and deletes after
// which every index is the one our builder makes from the table, and pxlib reads it alike.
#include "indextest.h"

#include "engine/ascii.h"
#include "engine/error.h"
#include "tests/support/fixtures.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <random>

using namespace ravelda::engine;
using namespace ravelda::engine::test;
using ravelda::test::TempDir;

namespace {

// Folder prefixes of the fixture tables, relative to the shared fixtures.
const std::string kJoins = "leonhad__paradoxdriver/joins/";
const std::string kDb = "leonhad__paradoxdriver/db/";

// What one secondary index of a fixture must report. problem is matched as a substring of the
// reported problem, so an empty string accepts any reported problem.
struct Expected {
    std::string file, name;
    std::vector<std::string> fields;
    bool caseInsensitive = false, descending = false, maintained = true;
    std::string problem; // part of the reason the table stays read-only ("" when writable)
};

// An index the engine keeps exact.
Expected kept(std::string file, std::string name, std::vector<std::string> fields,
              bool caseInsensitive = false) {
    // A kept index is ascending, maintained and expects no problem text.
    return Expected{
        std::move(file), std::move(name), std::move(fields), caseInsensitive, false, true, ""};
}

// An index rebuilt by its program when used, which keeps the table read-only.
Expected rebuiltWhenUsed(std::string file, std::string name, std::vector<std::string> fields,
                         bool caseInsensitive, bool descending) {
    // The message is built before file is moved into the result; built afterwards, it would read
    // the emptied string.
    std::string problem = file + " is not maintained";
    return Expected{std::move(file), std::move(name), std::move(fields), caseInsensitive,
                    descending,      false,           std::move(problem)};
}

// indexes are listed in the order Table::secondaryIndexes returns them, since the test compares
// them by position.
struct Fixture {
    std::string table;
    std::vector<Expected> indexes;
};

// Every fixture table with secondary indexes (MANIFEST.md).
const std::vector<Fixture>& fixtureTables() {
    // Built once, on first call.
    static const std::vector<Fixture> all = {
        {kDb + "CUSTOMER.DB", {kept("CUSTOMER.X06", "City", {"City"})}},
        {kDb + "AREACODES.DB", {kept("AREACODES.XG0", "ste", {"State"}, true)}},
        {kJoins + "C.DB", {kept("C.X02", "A", {"A"}), kept("C.X03", "B", {"B"})}},
        {kJoins + "fk1.db", {kept("fk1.x02", "FK", {"FK"})}},
        {kJoins + "fk2.db", {kept("fk2.x02", "FK", {"FK"})}},
        {kJoins + "fk3.db", {kept("fk3.x03", "FK2", {"FK2"})}},
        {kJoins + "fk4.db", {kept("fk4.XG0", "reference", {"FK1", "FK"})}},
        {kJoins + "multiple.db",
         {kept("multiple.X02", "FK", {"FK"}), kept("multiple.X04", "FK2", {"FK2"})}},
        {kJoins + "to_multiple.db", {kept("to_multiple.X02", "FK", {"FK"})}},
        {kJoins + "case.db", {rebuiltWhenUsed("case.x01", "C", {"C"}, false, false)}},
        {kJoins + "indexed.db",
         {rebuiltWhenUsed("indexed.xg0", "Descending", {"Indexed"}, true, true)}},
    };
    return all;
}

// A value for a field of a generated row: key fields from a wide range, the others from small
// pools, so that indexed values repeat.
Value randomValue(const FieldDef& f, bool key, std::mt19937& rng) {
    // pick(n) draws a number from 0 to n - 1 by taking the generator's output modulo n.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    switch (f.type) {
    case FieldType::Alpha: {
        static const char* const words[] = {"Aptos", "aptos", "Bonny Doon", "CA",
                                            "ca",    "NY",    "Los Gatos",  "Zeta",
                                            "B",     "b",     "--",         "Felton"};
        // Key text is a number from 0 to 99999, so random keys seldom clash. The pool pairs words
        // differing only in case, such as "Aptos" and "aptos" or "B" and "b", so that the case
        // rules of an index matter.
        std::string w = key ? std::to_string(pick(100000)) : words[pick(12)];
        // Cut to the field's width: a four-character field gets "Bonn" from "Bonny Doon".
        w.resize(std::min<std::size_t>(w.size(), static_cast<std::size_t>(f.size)));
        // One non-key value in nine is null; thanks to the short-circuit, key fields draw nothing
        // more from the generator here.
        return !key && pick(9) == 0 ? Value() : Value::text(w);
    }
    case FieldType::Short:
    case FieldType::Long:
        // Keys range over 0 to 29999; other numbers are null one time in nine, else from -5 to 34,
        // so they repeat often.
        if (key) return Value::integer(pick(30000));
        return pick(9) == 0 ? Value() : Value::integer(pick(40) - 5);
    case FieldType::AutoInc:
        return Value(); // the engine issues the next number
    case FieldType::Date:
        // Days stop at 28 so that every year and month pair gives a valid date.
        return Value::date(Date::fromYmd(1990 + pick(30), 1 + pick(12), 1 + pick(28)));
    case FieldType::Memo:
        // Half of the memos are null; the rest are 0 to 299 'm' characters long.
        return pick(2) ? Value()
                       : Value::text(std::string(static_cast<std::size_t>(pick(300)), 'm'));
    default:
        return Value();
    }
}

// The first keyFieldCount fields are the key fields, so they get values from the wider key ranges.
std::vector<Value> randomRow(const Table& t, std::mt19937& rng) {
    std::vector<Value> row;
    for (std::size_t i = 0; i < t.fields().size(); ++i)
        row.push_back(randomValue(t.fields()[i], static_cast<int>(i) < t.keyFieldCount(), rng));
    return row;
}

// Inserts, updates (key fields included, now and then) and deletes, from a seed.
void writeSeries(const std::filesystem::path& path, unsigned seed, int steps) {
    // The copy must be writable; an ASSERT failure here returns from writeSeries only, and the
    // caller goes on to its own checks.
    auto t = Table::open(path);
    ASSERT_TRUE(t->canModify()) << t->readOnlyReason();
    Cursor c(*t);
    std::mt19937 rng(seed);
    for (int i = 0; i < steps; ++i) {
        // Values 0 to 4 insert, 5 to 7 update and 8 to 9 delete, giving about 50, 30 and 20
        // percent; an empty table always takes an insert.
        const unsigned what = rng() % 10;
        const std::int64_t count = c.recordCount();
        try {
            if (what < 5 || count == 0) {
                c.insert(randomRow(*t, rng));
                continue;
            }
            // Record numbers start at 1, so this picks any row from 1 to count.
            c.setRecordNumber(1 + static_cast<std::int64_t>(rng() % count));
            if (what < 8) {
                std::vector<Value> row = c.row();
                // One field is changed at random. An AutoInc field is left as the engine issued
                // it, and the row is then written back unchanged.
                const std::size_t f = rng() % row.size();
                if (t->fields()[f].type != FieldType::AutoInc)
                    row[f] =
                        randomValue(t->fields()[f], static_cast<int>(f) < t->keyFieldCount(), rng);
                c.update(row);
            } else {
                c.remove();
            }
        } catch (const Error& e) {
            // Random keys can clash with an existing row, which the engine refuses with a key
            // violation; the step is skipped. Any other kind of error fails the test.
            ASSERT_EQ(e.kind(), Error::Kind::KeyViolation) << e.what();
        }
    }
}

// The index a definition describes, added to a copy of the table without its indexes.
SecondaryIndexDefinition definitionOf(const SecondaryIndexInfo& info) {
    // Rebuilds the definition addSecondaryIndex takes from what the index reports about itself.
    SecondaryIndexDefinition d;
    d.fields = info.fields;
    d.caseInsensitive = info.caseInsensitive;
    // A single-field index that minds case keeps an empty name, because addSecondaryIndex refuses
    // any name for it but its field's.
    if (d.caseInsensitive || d.fields.size() > 1) d.name = info.name;
    return d;
}

using SecondaryFixtures = PxlibTest;

} // namespace

// Each fixture is first checked, then its indexes are compared one by one with what Expected says,
// and the table's writability is checked.
TEST_F(SecondaryFixtures, EveryIndexIsReadAndChecked) {
    RAVELDA_REQUIRE_FIXTURES();
    for (const Fixture& f : fixtureTables()) {
        SCOPED_TRACE(f.table);
        TempDir dir;
        const auto path = copyFixtureTable(f.table, dir.path());
        EXPECT_EQ(problems(path), "");
        auto t = Table::open(path);
        const auto got = t->secondaryIndexes();
        ASSERT_EQ(got.size(), f.indexes.size());
        std::string reason;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const Expected& e = f.indexes[i];
            EXPECT_EQ(got[i].file, e.file);
            EXPECT_EQ(got[i].name, e.name);
            EXPECT_EQ(got[i].fields, e.fields);
            EXPECT_EQ(got[i].caseInsensitive, e.caseInsensitive) << e.file;
            EXPECT_EQ(got[i].descending, e.descending) << e.file;
            EXPECT_FALSE(got[i].unique) << e.file;
            EXPECT_EQ(got[i].maintained, e.maintained) << e.file;
            // The empty expected problem of a kept index passes whatever problem is reported.
            EXPECT_NE(got[i].problem.find(e.problem), std::string::npos) << got[i].problem;
            // reason ends as the first non-empty expected problem, so the table must be writable
            // exactly when every index is kept.
            if (reason.empty()) reason = e.problem;
        }
        EXPECT_EQ(t->canModify(), reason.empty()) << t->readOnlyReason();
        // With an empty reason, any read-only reason text is accepted.
        EXPECT_NE(t->readOnlyReason().find(reason), std::string::npos) << t->readOnlyReason();
    }
}

// Our builder makes the very rows the host application stored, hints included.
TEST_F(SecondaryFixtures, TheBuilderMakesTheStoredRows) {
    RAVELDA_REQUIRE_FIXTURES();
    for (const Fixture& f : fixtureTables()) {
        // Fixtures whose first index cannot be kept are skipped; in this list such a fixture has
        // only that one index.
        if (!f.indexes.front().problem.empty()) continue;
        SCOPED_TRACE(f.table);
        TempDir stored, rebuilt;
        const auto original = copyFixtureTable(f.table, stored.path());
        // A second copy of the table, lacking the indexes that are added back to it below.
        const auto bare = copyFixtureTable(f.table, rebuilt.path(), false);
        const auto infos = Table::open(original)->secondaryIndexes();
        // The indexes are added in the order they were read, so index i of the bare copy
        // corresponds to index i of the original.
        for (const auto& info : infos)
            Table::addSecondaryIndex(bare, definitionOf(info));
        for (std::size_t i = 0; i < infos.size(); ++i)
            EXPECT_EQ(storedIndexRows(bare, i), storedIndexRows(original, i)) << infos[i].file;
        EXPECT_EQ(problems(bare), "");
    }
}

TEST_F(SecondaryFixtures, CopiesStayExactThroughSeededWrites) {
    RAVELDA_REQUIRE_FIXTURES();
    for (const Fixture& f : fixtureTables()) {
        if (!f.indexes.front().problem.empty()) continue;
        // Two seeds give two different, repeatable series for each table.
        for (unsigned seed : {1u, 2u}) {
            SCOPED_TRACE(f.table + " seed " + std::to_string(seed));
            TempDir written, rebuilt;
            const auto path = copyFixtureTable(f.table, written.path());
            writeSeries(path, seed, 250);
            ASSERT_EQ(problems(path), "");
            // The same table, indexed from scratch by our builder.
            const auto infos = Table::open(path)->secondaryIndexes();
            const auto bare = rebuilt.path() / path.filename();
            // Everything but the secondary index files is copied, so the rebuilt folder holds the
            // written table and builds its indexes from scratch. Extensions are lowercased without
            // the dot, so "X02" and "x02" are treated alike.
            for (const auto& e : std::filesystem::directory_iterator(written.path()))
                if (!isSecondaryIndexExtension(
                        ravelda::engine::asciiLower(e.path().extension().string().substr(1))))
                    std::filesystem::copy_file(e.path(), rebuilt.path() / e.path().filename());
            for (const auto& info : infos)
                Table::addSecondaryIndex(bare, definitionOf(info));
            EXPECT_EQ(problems(bare), "");
            for (std::size_t i = 0; i < infos.size(); ++i)
                EXPECT_EQ(storedIndexRows(path, i), storedIndexRows(bare, i)) << infos[i].file;
            // pxlib must also read the indexes after the writes.
            expectPxlibReadsTheIndexes(path);
        }
    }
}
