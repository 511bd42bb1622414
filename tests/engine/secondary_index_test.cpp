// Secondary indexes on tables of our own: added and built from the rows, kept exact through
// every kind of write (splits, freed and revived blocks, key changes, an emptied table), their
// change counts, and the indexes the engine cannot keep, which leave the table read-only.
#include "indextest.h"

#include "engine/bytes.h"
#include "engine/error.h"
#include "engine/header.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <tuple>

using namespace ravelda::engine;
using namespace ravelda::engine::test;
using ravelda::test::TempDir;

namespace {

using Bytes = std::vector<std::uint8_t>;

SecondaryIndexDefinition indexOn(std::vector<std::string> fields, std::string name = "",
                                 bool caseInsensitive = false) {
    SecondaryIndexDefinition d;
    d.fields = std::move(fields);
    d.name = std::move(name);
    d.caseInsensitive = caseInsensitive;
    return d;
}

// Id S (the key), Name A10, Tag A4, N S.
std::filesystem::path smallTable(const std::filesystem::path& dir, const std::string& sortOrder) {
    // A key of one field (Id) is what the third argument of Table::create gives.
    const auto path = dir / "T.DB";
    Table::create(path,
                  {{"Id", FieldType::Short, 0},
                   {"Name", FieldType::Alpha, 10},
                   {"Tag", FieldType::Alpha, 4},
                   {"N", FieldType::Short, 0}},
                  1, makeOptions(0x0C, 1252, 1, sortOrder));
    return path;
}

// The Id of each row of index i, in index order (Id is the last field before the hint).
std::vector<int> idsInIndexOrder(const std::filesystem::path& table, std::size_t i) {
    // The last four bytes of an index row are Id, the table's key, and then a two-byte block hint,
    // so Id starts four bytes from the end.
    std::vector<int> ids;
    for (const auto& row : storedIndexRows(table, i))
        ids.push_back(static_cast<int>(pxShort(row.data() + row.size() - 4)));
    return ids;
}

std::vector<Value> keysRowFor(int k, int variant) {
    // The variant shifts the indexed values: for k = 3, variant 0 gives year 2023, 1 and 21, while
    // variant 1 gives 2024, 1 and 22, so an update moves rows in the indexes.
    return keysRow(numberedName(k), std::to_string(2020 + (k + variant) % 5), 1 + k % 3,
                   (k * 7 + variant) % 50);
}

// A Keys table of 1 KiB blocks (25 rows each) indexed on Anno and on (Registro, Chiave).
struct IndexedKeys {
    // dir is declared before path, so the folder exists when path's initializer creates the table
    // in it.
    TempDir dir;
    std::filesystem::path path = createKeys(dir.path(), makeOptions(0x0C, 1252, 1));
    IndexedKeys() {
        // Anno is the table's second field, so its index files end in 02; the two-field index gets
        // G0 instead.
        Table::addSecondaryIndex(path, indexOn({"Anno"}));
        Table::addSecondaryIndex(path, indexOn({"Registro", "Chiave"}, "RegChiave"));
    }
    // Rows 0 .. count - 1 in one write.
    void fill(int count) {
        std::vector<std::vector<Value>> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back(keysRowFor(i, 0));
        Table::open(path)->insertRows(rows);
    }
    // Both the engine's checker and pxlib must accept the indexes; the phase names which step
    // broke them.
    void expectExact(const std::string& phase) {
        SCOPED_TRACE(phase);
        EXPECT_EQ(problems(path), "");
        expectPxlibReadsTheIndexes(path);
    }
};

using SecondaryIndexTest = PxlibTest;

} // namespace

// Four rows are written before the index exists and one after, so both the build and the
// maintenance of a write are checked. In ASCII order capitals come first: A(4), B(2), a(3), b(1),
// c(5). Without regard to case, equal names fall back to Id order: a(3), A(4), b(1), B(2), c(5).
TEST_F(SecondaryIndexTest, AnAddedIndexHoldsTheRowsInItsOrder) {
    struct Case {
        const char* what;
        std::string sortOrder;
        SecondaryIndexDefinition index;
        std::vector<int> ids; // in index order
    };
    const std::vector<Case> cases = {
        {"one field, minding case", "ascii", indexOn({"Name"}), {4, 2, 3, 1, 5}},
        {"one field, without regard to case",
         "ascii",
         indexOn({"Name"}, "NoCase", true),
         {3, 4, 1, 2, 5}},
        {"international order, minding case", "intl", indexOn({"Name"}), {4, 3, 2, 1, 5}},
        {"international order, without regard to case",
         "intl",
         indexOn({"Name"}, "NoCase", true),
         {3, 4, 1, 2, 5}},
        {"two fields", "ascii", indexOn({"Tag", "N"}, "TagN"), {3, 1, 2, 4, 5}},
        {"a number", "ascii", indexOn({"N"}), {2, 3, 5, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto path = smallTable(dir.path(), c.sortOrder);
        {
            auto t = Table::open(path);
            Cursor cur(*t);
            cur.insert({Value::integer(1), Value::text("b"), Value::text("x"), Value::integer(2)});
            cur.insert({Value::integer(2), Value::text("B"), Value::text("y"), Value::integer(1)});
            cur.insert({Value::integer(3), Value::text("a"), Value::text("x"), Value::integer(1)});
            cur.insert({Value::integer(4), Value::text("A"), Value::text("y"), Value::integer(2)});
        }
        Table::addSecondaryIndex(path, c.index);
        // One row more through a write, the rest from the build.
        Cursor(*Table::open(path))
            .insert({Value::integer(5), Value::text("c"), Value::text("z"), Value::integer(1)});
        // For "two fields", (Tag, N) sorts as x1 (3), x2 (1), y1 (2), y2 (4), z1 (5); for "a
        // number", N = 1 holds 2, 3 and 5, then N = 2 holds 1 and 4.
        EXPECT_EQ(idsInIndexOrder(path, 0), c.ids);
        EXPECT_EQ(problems(path), "");
        const auto info = Table::open(path)->secondaryIndexes().at(0);
        EXPECT_EQ(info.fields, c.index.fields);
        EXPECT_EQ(info.caseInsensitive, c.index.caseInsensitive);
        // An index added without a name reports its first field's name.
        EXPECT_EQ(info.name, c.index.name.empty() ? c.index.fields.front() : c.index.name);
        EXPECT_TRUE(info.maintained);
        EXPECT_EQ(info.problem, "");
    }
}

// A single-field index that minds case is numbered by its field's position counted from 1, so
// Registro, the third field, gets x03 and y03. Composite and case-insensitive indexes get g0, g1
// and so on in the order they are added. The extensions follow the case of the table's name.
TEST_F(SecondaryIndexTest, FilesAreNamedAfterTheTableAndTheField) {
    TempDir dir;
    Table::create(dir / "keys.db", keysFields(), 3);
    Table::addSecondaryIndex(dir / "keys.db", indexOn({"Registro"}));
    Table::addSecondaryIndex(dir / "keys.db", indexOn({"Anno", "Chiave"}, "AnnoChiave"));
    Table::addSecondaryIndex(dir / "keys.db", indexOn({"Anno"}, "anno", true));
    for (const char* f : {"keys.x03", "keys.y03", "keys.xg0", "keys.yg0", "keys.xg1", "keys.yg1"})
        EXPECT_TRUE(std::filesystem::exists(dir / f)) << f;
    const auto path = createKeys(dir.path());
    Table::addSecondaryIndex(path, indexOn({"Chiave"}, "chiave"));
    EXPECT_TRUE(std::filesystem::exists(dir / "Keys.X04"));
    EXPECT_TRUE(std::filesystem::exists(dir / "Keys.Y04"));
}

// Each case must fail with InvalidArgument, carry the message, and leave the folder's file count
// unchanged.
TEST_F(SecondaryIndexTest, BadDefinitionsAreRefused) {
    TempDir dir;
    const auto path = createKeys(dir.path());
    Table::addSecondaryIndex(path, indexOn({"Anno"}));
    Table::addSecondaryIndex(path, indexOn({"Anno", "Registro"}, "Pair"));
    // A key field and a memo field, so the memo field can be offered for indexing.
    Table::create(dir / "Memo.DB", {{"Id", FieldType::Long, 0}, {"Text", FieldType::Memo, 11}}, 1);
    // A table with no key fields, which cannot take a secondary index.
    Table::create(dir / "Loose.DB", keysFields(), 0);
    struct Case {
        std::filesystem::path table;
        SecondaryIndexDefinition index;
        const char* message;
    };
    const std::vector<Case> cases = {
        {path, indexOn({"Nope"}), "the table has no field 'Nope'"},
        {path, indexOn({}), "an index needs a field"},
        {path, indexOn({"Anno", "anno"}, "Twice"), "the field 'anno' is named twice"},
        {path, indexOn({"Tabella"}), "the first key field cannot lead a secondary index"},
        {path, indexOn({"Registro"}, "Other"), "takes the name of its field"},
        {path, indexOn({"Registro", "Chiave"}), "needs a name of 1 to 25 characters"},
        {path, indexOn({"Registro"}, std::string(26, 'n'), true), "needs a name of 1 to 25"},
        {path, indexOn({"Chiave", "Anno"}, "pair"), "the table has an index named 'pair'"},
        {path, indexOn({"Anno"}), "the field 'Anno' has a secondary index already"},
        {dir / "Memo.DB", indexOn({"Text"}), "the blob field 'Text' cannot be indexed"},
        {dir / "Loose.DB", indexOn({"Anno"}), "the table has no primary key"},
    };
    auto fileCount = [&] {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            n += e.is_regular_file();
        return n;
    };
    // Counted once, before any attempt; a refused definition must not leave a partial index file
    // behind.
    const std::size_t files = fileCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            Table::addSecondaryIndex(c.table, c.index);
            ADD_FAILURE() << "added";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::InvalidArgument);
            EXPECT_NE(e.problem().find(c.message), std::string::npos) << e.problem();
        }
        EXPECT_EQ(fileCount(), files);
    }
    // Only an exclusive open can add one.
    auto open = Table::open(path);
    EXPECT_THROW(Table::addSecondaryIndex(path, indexOn({"Chiave"})), Error);
}

TEST_F(SecondaryIndexTest, RowsFollowEveryKindOfWrite) {
    IndexedKeys k;
    auto t = Table::open(k.path);
    Cursor c(*t);
    const int n = 300;
    // 37 and 300 share no factor, so (i * 37) % 300 visits each of 0 to 299 once in scattered
    // order (0, 37, 74, …), and inserts land in the middle of blocks.
    for (int i = 0; i < n; ++i) // scattered keys: blocks split in the middle
        c.insert(keysRowFor((i * 37) % n, 0));
    k.expectExact("inserted");
    // Every third row is updated to variant 1, which changes its Anno and fourth field but not its
    // key.
    for (int i = 0; i < n; i += 3) { // indexed values change, rows stay in their blocks
        ASSERT_TRUE(c.locate({0}, {Value::text(numberedName(i))}));
        c.update(keysRowFor(i, 1));
    }
    k.expectExact("indexed values updated");
    // Adding 5000 to the number in the key sends these rows past all the others, into other
    // blocks.
    for (int i = 0; i < n; i += 11) { // key changes: rows move to other blocks
        ASSERT_TRUE(c.locate({0}, {Value::text(numberedName(i))}));
        auto row = c.row();
        row[0] = Value::text(numberedName(i + 5000));
        c.update(row);
    }
    k.expectExact("keys changed");
    // Removing at the cursor's position again and again empties the first blocks before row 100's
    // region is reached.
    c.first(); // the first rows: block 1 empties (the next block's rows move in), then others
    for (int i = 0; i < 80; ++i)
        c.remove();
    c.setRecordNumber(100);
    for (int i = 0; i < 60; ++i)
        c.remove();
    k.expectExact("blocks emptied");
    // Names from 300 upwards are new keys, and they fill the blocks freed above.
    for (int i = 0; i < 100; ++i) // freed blocks taken again
        c.insert(keysRowFor(n + i * 3, 2));
    k.expectExact("blocks reused");
    std::vector<std::vector<Value>> batch;
    // 13 and 200 share no factor, so this makes 200 distinct keys from 10000 to 10199, out of
    // order, in one insertRows.
    for (int i = 0; i < 200; ++i)
        batch.push_back(keysRowFor(10000 + (i * 13) % 200, 3));
    t->insertRows(batch);
    k.expectExact("many rows in one write");
}

TEST_F(SecondaryIndexTest, AnEmptiedTableEmptiesItsIndexes) {
    IndexedKeys k;
    k.fill(60);
    auto t = Table::open(k.path);
    Cursor c(*t);
    c.first();
    while (c.hasRow())
        c.remove();
    k.expectExact("emptied");
    for (const auto& info : t->secondaryIndexes()) {
        for (char kind : {'X', 'Y'}) {
            auto file = k.dir / info.file;
            // Builds both files of the index from its name: "Keys.X02" gives Keys.X02 and
            // Keys.Y02.
            file.replace_extension(std::string(".") + kind +
                                   info.file.substr(info.file.size() - 2));
            const Bytes bytes = readBytes(file);
            ASSERT_GE(bytes.size(), 4u);
            // A file whose size equals its header size has no blocks left.
            EXPECT_EQ(bytes.size(), le16(bytes.data() + hdr::HeaderSize)) << file;
        }
    }
    c.insert(keysRowFor(7, 0));
    k.expectExact("refilled");
}

// Each index's rows and tree change counts move together when its rows change, and it follows
// the change count of the table's index, as the host application's own indexes do.
TEST_F(SecondaryIndexTest, ChangeCountsMoveWithTheRows) {
    IndexedKeys k;
    k.fill(10);
    struct Counts {
        int rows, tree, follows;
    };
    // From each index's rows file: its change count and the copy it keeps of the table index's
    // count; from the tree file, the tree's own change count.
    auto counts = [&](const char* rows, const char* tree) {
        const Bytes x = readBytes(k.dir / rows), y = readBytes(k.dir / tree);
        return Counts{x[hdr::ChangeCount1], y[hdr::PxChange], x[hdr::PrimaryChange]};
    };
    auto primary = [&] { return static_cast<int>(readBytes(k.dir / "Keys.PX")[hdr::PxChange]); };
    auto edit = [](int field, Value v) {
        return [=](Cursor& c) {
            c.first();
            auto row = c.row();
            row[static_cast<std::size_t>(field)] = v;
            c.update(row);
        };
    };
    struct Case {
        const char* what;
        std::function<void(Cursor&)> write;
        // A counter (field 3) is in the two-field index only; Anno (field 1) is a key field, so
        // changing it also moves the table's index.
        int anno, pair, primary; // how far each count is raised
    };
    const std::vector<Case> cases = {
        {"a row added", [](Cursor& c) { c.insert(keysRowFor(20, 0)); }, 1, 1, 1},
        {"a counter changed", edit(3, Value::integer(999)), 0, 1, 0},
        {"a key field changed", edit(1, Value::text("1999")), 1, 1, 1},
        {"a row deleted",
         [](Cursor& c) {
             c.last();
             c.remove();
         },
         1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Counts anno = counts("Keys.X02", "Keys.Y02"), pair = counts("Keys.XG0", "Keys.YG0");
        const int px = primary();
        auto t = Table::open(k.path);
        Cursor cur(*t);
        c.write(cur);
        const Counts annoAfter = counts("Keys.X02", "Keys.Y02");
        const Counts pairAfter = counts("Keys.XG0", "Keys.YG0");
        // The counts are single bytes that wrap, so the difference is taken modulo 256: a count
        // going from 255 to 0 reads as raised by 1.
        EXPECT_EQ((primary() - px) & 0xFF, c.primary);
        for (const auto& [before, after, raised] :
             {std::tuple{anno, annoAfter, c.anno}, std::tuple{pair, pairAfter, c.pair}}) {
            EXPECT_EQ((after.rows - before.rows) & 0xFF, raised);
            EXPECT_EQ((after.tree - before.tree) & 0xFF, raised);
            // After each write every index must have copied the table index's current count.
            EXPECT_EQ(after.follows, primary());
        }
    }
    EXPECT_EQ(problems(k.path), "");
}

TEST_F(SecondaryIndexTest, IndexesTheEngineCannotKeepLeaveTheTableReadOnly) {
    // Changes one byte of Keys.X02 in place, to make a kind of index the engine does not keep.
    auto patch = [](int offset, std::uint8_t value) {
        return [=](const std::filesystem::path& dir) {
            Bytes x = readBytes(dir / "Keys.X02");
            x[static_cast<std::size_t>(offset)] = value;
            writeBytes(dir / "Keys.X02", x);
        };
    };
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> damage;
        std::string reason;
        bool checkReportsIt; // damage to the files, not a kind of index we do not write
    };
    const std::vector<Case> cases = {
        {"its tree is missing",
         [](const std::filesystem::path& d) { std::filesystem::remove(d / "Keys.Y02"); },
         "Keys.X02 has no tree (.Y02) beside it", true},
        {"its rows are missing",
         [](const std::filesystem::path& d) { std::filesystem::remove(d / "Keys.X02"); },
         "Keys.Y02 has no rows (.X02) beside it", true},
        {"its rows end in the header",
         [](const std::filesystem::path& d) { std::filesystem::resize_file(d / "Keys.X02", 100); },
         "Keys.X02 cannot be read: file ends inside its header", true},
        {"not maintained", patch(hdr::FileType, 3), "Keys.X02 is not maintained", false},
        {"descending", patch(hdr::IndexFlags, 0x10), "Keys.X02 is descending", false},
        {"unknown flags", patch(hdr::IndexFlags, 0x04), "carries index flags (0x04)", false},
        {"unique", patch(hdr::KeyFields, 1), "Keys.X02 is unique", false},
        {"marked for a rebuild", patch(0x14, 1), "Keys.X02 is marked as needing a rebuild", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IndexedKeys k;
        k.fill(1);
        c.damage(k.dir.path());
        // A snapshot of every file, taken after the damage, so the checks below show that neither
        // the open nor the refused insert wrote anything.
        std::map<std::string, Bytes> before;
        for (const auto& e : std::filesystem::directory_iterator(k.dir.path()))
            before[e.path().filename().string()] = readBytes(e.path());
        auto t = Table::open(k.path);
        EXPECT_FALSE(t->canModify());
        EXPECT_NE(t->readOnlyReason().find(c.reason), std::string::npos) << t->readOnlyReason();
        try {
            Cursor(*t).insert(keysRowFor(2, 0));
            ADD_FAILURE() << "written";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::ReadOnly);
        }
        EXPECT_EQ(allRows(*t).size(), 1u); // the table itself reads on
        for (const auto& [name, bytes] : before)
            EXPECT_EQ(readBytes(k.dir / name), bytes) << name;
        // Damage to the files is a fault the checker reports; the patched kinds of index are
        // legitimate, so the checker stays quiet about them.
        EXPECT_EQ(problems(k.path).empty(), !c.checkReportsIt) << problems(k.path);
    }
}

// A small table is checked in full before it is written; in a large one the rows a write
// touches are checked in each index. Either way an index that is out of step refuses the write
// and nothing is written.
TEST_F(SecondaryIndexTest, AnIndexOutOfStepRefusesTheWrite) {
    // 60 rows are few enough to check the whole table before a write; 7000 are enough that only
    // the rows a write touches are checked.
    for (const int rows : {60, 7000}) {
        SCOPED_TRACE(rows);
        IndexedKeys k;
        k.fill(rows);
        // The hint of the first row of Anno's index names a wrong block.
        Bytes x = readBytes(k.dir / "Keys.X02");
        const std::size_t headerSize = le16(x.data() + hdr::HeaderSize);
        const std::size_t recordSize = le16(x.data() + hdr::RecordSize);
        // The hint is the last two bytes of the first row in the first block after the header.
        const std::size_t hint = headerSize + blk::Records + recordSize - 2;
        // Adding 1 makes the hint name the wrong block while the row's values stay right.
        putPxShort(x.data() + hint, static_cast<int>(pxShort(x.data() + hint)) + 1);
        writeBytes(k.dir / "Keys.X02", x);
        std::map<std::string, Bytes> before;
        for (const auto& e : std::filesystem::directory_iterator(k.dir.path()))
            before[e.path().filename().string()] = readBytes(e.path());
        // The table row of that index row: its key follows the indexed Anno.
        const auto indexRow = storedIndexRows(k.path, 0).front();
        // Anno's four characters come first in the index row, so Tabella starts at byte 4; strnlen
        // stops at the first zero byte or after 30 bytes.
        const auto* tabella = reinterpret_cast<const char*>(indexRow.data() + 4);
        auto t = Table::open(k.path);
        Cursor c(*t);
        ASSERT_TRUE(c.locate({0}, {Value::text(std::string(tabella, ::strnlen(tabella, 30)))}));
        try {
            // Deleting the row touches that index row, so the write must find the bad hint and be
            // refused with Corrupt, naming Keys.X02.
            c.remove();
            ADD_FAILURE() << "written";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::Corrupt);
            EXPECT_NE(std::string(e.what()).find("Keys.X02"), std::string::npos) << e.what();
        }
        for (const auto& [name, bytes] : before)
            EXPECT_EQ(readBytes(k.dir / name), bytes) << name;
        // The checker must also report the hint, as a row that names a block.
        EXPECT_NE(problems(k.path).find("names block"), std::string::npos) << problems(k.path);
    }
}
