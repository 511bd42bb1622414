// Secondary indexes of an open table: finding and reading them, judging whether they can be kept
// exact, the row each table row has in them, and bringing them along with every write.
#include "engine/secondary.h"

#include "engine/ascii.h"
#include "engine/bytes.h"
#include "engine/error.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace ravelda::engine {

SecondaryIndex::SecondaryIndex(Table::State& owner, std::filesystem::path rows,
                               std::filesystem::path tree)
    : Store(owner) {
    dbPath = std::move(rows);
    pxPath = std::move(tree);
    info.file = (dbPath.empty() ? pxPath : dbPath).filename().string();
}

std::string indexLabel(const SecondaryIndex& index) {
    std::string fields;
    for (const auto& f : index.info.fields)
        fields += (fields.empty() ? "" : ", ") + f;
    return index.info.file + (fields.empty() ? "" : " (" + fields + ")");
}

void SecondaryIndex::load() {
    if (dbPath.empty() || pxPath.empty()) {
        const std::string ext = (dbPath.empty() ? pxPath : dbPath).extension().string();
        const std::string other = ext.size() > 1 ? ext.substr(2) : std::string();
        info.problem = dbPath.empty() ? "the secondary index tree " + info.file +
                                            " has no rows (.X" + other + ") beside it"
                                      : "the secondary index " + info.file + " has no tree (.Y" +
                                            other + ") beside it";
        return;
    }
    try {
        judge(readHeader(db, HeaderOf::IndexRows), readHeader(px, HeaderOf::IndexTree));
    } catch (const Error& e) {
        damage = e.problem();
        info.fields.clear();
        info.problem = "the secondary index " + info.file + " cannot be read: " + e.problem();
    }
}

namespace {

// The name of table field n (0-based), or "" when there is none.
std::string tableFieldName(const Table::State& t, int n) {
    return n >= 0 && n < static_cast<int>(t.fields.size())
               ? t.fields[static_cast<std::size_t>(n)].name
               : std::string();
}

bool sameShape(const FieldDef& a, const FieldDef& b) {
    return a.type == b.type && a.size == b.size;
}

} // namespace

void SecondaryIndex::judge(Header rows, Header tree) {
    const Table::State& t = table;
    dbh = std::move(rows);
    pxh = std::move(tree);
    damage.clear();
    info.problem.clear();
    sources.clear();
    fields = dbh.fields;
    keyFields = dbh.keyFields;
    setLayout();

    const int type = dbh.u8(hdr::FileType);
    const int flags = dbh.u8(hdr::IndexFlags);
    const int n = dbh.numFields; // the hint (maintained) or three places (not maintained) last
    info.maintained = type == 5 || type == 8;
    info.caseInsensitive = (flags & kIndexCaseInsensitive) != 0;
    info.descending = (flags & kIndexDescending) != 0;
    // Maintained rows carry the table's key fields after the indexed ones; rows of an index that
    // is rebuilt when used carry the row's number, block and offset instead.
    indexFields = info.maintained ? n - 1 - t.keyFields : n - 3;
    // Rows keyed on their indexed fields alone cannot hold one value twice.
    info.unique = info.maintained && indexFields >= 1 && keyFields == indexFields;
    // Per field, the table field it holds: stored after the field names (the first of them in
    // the header's index field byte too).
    std::vector<int> numbers = dbh.fieldNumbers;
    if (numbers.empty() && indexFields == 1) numbers = {dbh.u8(hdr::IndexField)};
    info.fields.clear();
    for (int i = 0; i < indexFields && i < static_cast<int>(numbers.size()); ++i) {
        if (numbers[static_cast<std::size_t>(i)] & 0x8000) info.descending = true;
        const int source = (numbers[static_cast<std::size_t>(i)] & 0x7FFF) - 1;
        std::string name = tableFieldName(t, source);
        info.fields.push_back(name.empty() ? fields[static_cast<std::size_t>(i)].name : name);
    }
    const bool composite = type == 6 || type == 8;
    info.name = composite || info.fields.empty() ? dbh.indexName : info.fields.front();

    auto refuse = [&](const std::string& why) {
        if (info.problem.empty()) info.problem = "the secondary index " + info.file + " " + why;
    };
    if (!info.maintained)
        refuse("is not maintained (the program that uses it rebuilds it first), which this "
               "engine cannot do");
    if (t.keyFields == 0) refuse("belongs to a table without a primary key");
    if (info.descending) refuse("is descending, which this engine does not maintain");
    if (flags & ~(kIndexCaseInsensitive | kIndexDescending)) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x", flags);
        refuse(std::string("carries index flags (") + hex + ") this engine does not know");
    }
    if (info.unique) refuse("is unique, which this engine does not maintain");
    // The layout this engine writes: indexed fields, the table's key fields, the hint.
    bool known = info.maintained && indexFields >= 1 && keyFields == n - 1 &&
                 static_cast<int>(numbers.size()) >= indexFields &&
                 fields.back().type == FieldType::Short;
    for (int i = 0; known && i < n - 1; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const int source =
            i < indexFields ? (numbers[at] & 0x7FFF) - 1 : i - indexFields; // a key field
        if (i >= indexFields && static_cast<int>(numbers.size()) == n && numbers[at] != i + 1)
            known = false;
        if (source < 0 || source >= static_cast<int>(t.fields.size()) ||
            !sameShape(fields[at], t.fields[static_cast<std::size_t>(source)]))
            known = false;
        sources.push_back(source);
    }
    if (!known) {
        sources.clear();
        refuse("does not match the table's fields");
    }
    const int treeType = pxh->u8(hdr::FileType);
    bool treeMatches = treeType == (composite ? 7 : 4) && pxh->numFields == keyFields;
    for (int i = 0; treeMatches && i < keyFields; ++i)
        treeMatches = sameShape(pxh->fields[static_cast<std::size_t>(i)],
                                fields[static_cast<std::size_t>(i)]);
    if (!treeMatches) refuse("and its tree (" + pxPath.filename().string() + ") do not match");
    collation = Collation::forSortOrder(keyHasAlpha ? dbh.sortOrderName : "ascii",
                                        keyHasAlpha ? dbh.sortOrderCode : 0, t.codePage);
    if (!collation.supported())
        refuse("is in the sort order \"" + collation.name() +
               "\", which is not supported for writing");
    caselessFields = info.caseInsensitive ? indexFields : 0;
    if (dbh.u8(0x14) != 0 || dbh.u8(0x2A) != 0 || pxh->u8(0x14) != 0 || pxh->u8(0x2A) != 0)
        refuse("is marked as needing a rebuild");
    if (!treeMatches) return; // its entries cannot be laid out
    resetCaches();
}

Bytes SecondaryIndex::rowOf(const std::uint8_t* record, unsigned block) const {
    const Table::State& t = table;
    Bytes row(static_cast<std::size_t>(recordSize), 0);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const auto source = static_cast<std::size_t>(sources[i]);
        std::memcpy(row.data() + offsets[i], record + t.offsets[source],
                    static_cast<std::size_t>(storedSize(t.fields[source])));
    }
    putPxShort(row.data() + offsets.back(), static_cast<int>(block));
    return row;
}

unsigned SecondaryIndex::hintOf(const std::uint8_t* row) const {
    return pxShort(row + offsets.back());
}

void SecondaryIndex::raiseChangeCounts(int primaryRaise) {
    // The rows' change count and the tree's go together, as a table's and its .PX's do.
    if (txn.touched()) {
        dbh.setU8(hdr::ChangeCount1, dbh.u8(hdr::ChangeCount1) + 1);
        pxh->setU8(hdr::PxChange, pxh->u8(hdr::PxChange) + 1);
        txn.dbHeader = txn.pxHeader = true;
    }
    if (primaryRaise) {
        dbh.setU8(hdr::PrimaryChange, dbh.u8(hdr::PrimaryChange) + primaryRaise);
        txn.dbHeader = true;
    }
}

std::vector<Bytes> expectedRows(SecondaryIndex& index) {
    Table::State& t = index.table;
    std::vector<Bytes> rows;
    rows.reserve(t.dbh.numRecords());
    unsigned n = t.dbh.firstBlock(), steps = 0;
    while (n) {
        if (++steps > t.dbh.totalBlocks())
            throw Error(Error::Kind::Corrupt, t.dbPath, "the block chain loops");
        const BlockPtr b = t.dbBlock(n);
        const BlockHead h = t.dataHead(*b, n);
        for (int i = 0; i < h.count; ++i)
            rows.push_back(index.rowOf(recordAt(*b, t.recordSize, i), n));
        n = h.next;
    }
    std::sort(rows.begin(), rows.end(), [&](const Bytes& a, const Bytes& b) {
        return index.compareRecords(a.data(), b.data()) < 0;
    });
    return rows;
}

void Table::State::openSecondaries() {
    // Each rows file goes with the tree of the same suffix (.X06 with .Y06, .XG0 with .YG0).
    std::map<std::string, std::pair<std::filesystem::path, std::filesystem::path>> pairs;
    for (const auto& p : secondaryIndexes) {
        const std::string ext = asciiLower(p.extension().string().substr(1));
        auto& pair = pairs[ext.substr(1)];
        (ext[0] == 'x' ? pair.first : pair.second) = p;
    }
    for (auto& [suffix, pair] : pairs) {
        auto ix = std::make_unique<SecondaryIndex>(*this, pair.first, pair.second);
        if (!pair.first.empty()) ix->db = File::open(pair.first, writableFiles);
        if (!pair.second.empty()) ix->px = File::open(pair.second, writableFiles);
        secondaries.push_back(std::move(ix));
    }
}

void Table::State::loadSecondaries() {
    for (const auto& ix : secondaries)
        ix->load();
}

namespace {

// A table row as the write found it or left it: its data block and record.
struct Placed {
    unsigned block = 0;
    const std::uint8_t* record = nullptr;
};

// A row the write changed: before (record null when it is new) and after (null when deleted).
struct Change {
    Placed before, after;
};

// The rows of a data block as the write found it (none for a block that was free or past the
// end then) or as it leaves it.
int rowsIn(Table::State& s, const BlockPtr& b, unsigned n) {
    return b ? s.dataHead(*b, n).count : 0;
}

// Every row the write in progress inserted, deleted, changed or moved to another block, found
// by comparing each changed data block with what it held before (keys in order in both).
std::vector<Change> changedRows(Table::State& s) {
    std::vector<Change> out;
    std::unordered_map<std::string, std::size_t> open; // key -> the change of the row with it
    auto note = [&](const std::uint8_t* record, unsigned block, bool after) {
        const auto [it, fresh] = open.try_emplace(
            std::string(reinterpret_cast<const char*>(record), static_cast<std::size_t>(s.keySize)),
            out.size());
        if (fresh) out.push_back({});
        Change& c = out[it->second];
        (after ? c.after : c.before) = Placed{block, record};
    };
    for (const auto& [n, now] : s.txn.db) {
        const auto found = s.txn.dbBefore.find(n);
        const BlockPtr was =
            found == s.txn.dbBefore.end() || s.txn.revived.count(n) ? nullptr : found->second;
        const int wasCount = rowsIn(s, was, n), nowCount = rowsIn(s, now, n);
        int i = 0, j = 0;
        while (i < wasCount || j < nowCount) {
            const std::uint8_t* a = i < wasCount ? recordAt(*was, s.recordSize, i) : nullptr;
            const std::uint8_t* b = j < nowCount ? recordAt(*now, s.recordSize, j) : nullptr;
            const int c = !a ? 1 : (!b ? -1 : s.compareRecords(a, b));
            if (c == 0) {
                if (std::memcmp(a, b, static_cast<std::size_t>(s.recordSize)) != 0)
                    out.push_back({Placed{n, a}, Placed{n, b}});
                ++i;
                ++j;
            } else if (c < 0) {
                note(a, n, false);
                ++i;
            } else {
                note(b, n, true);
                ++j;
            }
        }
    }
    return out;
}

[[noreturn]] void outOfStep(const SecondaryIndex& ix, const std::string& what) {
    throw Error(Error::Kind::Corrupt, ix.dbPath,
                "refusing to write: the secondary index " + indexLabel(ix) +
                    " does not match the table (" + what + ")");
}

// The stored row with the key of `row`, which must be exactly `expected`.
std::pair<unsigned, int> storedRow(SecondaryIndex& ix, const Bytes& row, const Bytes& expected) {
    const auto at = ix.findKey(row.data());
    if (at.first == 0) outOfStep(ix, "a row of the table has none in the index");
    if (std::memcmp(recordAt(*ix.dbBlock(at.first), ix.recordSize, at.second), expected.data(),
                    expected.size()) != 0)
        outOfStep(ix, "a row of the index differs from its table row");
    return at;
}

} // namespace

void Table::State::updateSecondaries() {
    // Invariant: every secondary index changes with the rows, in the same journal, or the write
    // is refused.
    if (secondaries.empty() || (txn.db.empty() && !txn.truncateToHeader)) return;
    for (const auto& ix : secondaries)
        if (!ix->maintainable()) throw Error(Error::Kind::ReadOnly, ix->dbPath, ix->info.problem);
    const std::vector<Change> changes = changedRows(*this);
    for (const auto& ix : secondaries) {
        SecondaryIndex& x = *ix;
        if (txn.truncateToHeader) x.makeEmpty();
        std::vector<Bytes> removed, added;
        std::vector<std::pair<Bytes, Bytes>> rewritten; // same place in the index: old, new
        for (const Change& c : changes) {
            Bytes was = c.before.record ? x.rowOf(c.before.record, c.before.block) : Bytes();
            Bytes now = c.after.record ? x.rowOf(c.after.record, c.after.block) : Bytes();
            if (was == now) continue;
            if (!was.empty() && !now.empty() && x.compareRecords(was.data(), now.data()) == 0)
                rewritten.emplace_back(std::move(was), std::move(now));
            else {
                if (!was.empty()) removed.push_back(std::move(was));
                if (!now.empty()) added.push_back(std::move(now));
            }
        }
        // Removals first: a row whose indexed values went from one to another never meets
        // itself.
        for (const Bytes& row : removed) {
            const auto at = storedRow(x, row, row);
            x.deleteRecord(at.first, at.second);
        }
        for (const auto& [was, now] : rewritten) {
            const auto at = storedRow(x, now, was);
            x.updateRecord(at.first, at.second, now);
        }
        for (const Bytes& row : added) {
            try {
                x.insertRecord(row);
            } catch (const Error& e) {
                if (e.kind() != Error::Kind::KeyViolation) throw;
                outOfStep(x, "the index already holds a row for a new table row");
            }
        }
    }
}

} // namespace ravelda::engine
