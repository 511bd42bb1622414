/*
 * Checks a table's files for structural consistency and gathers the problems found instead of
 * stopping at the first one. A Checker works on one store: checkData follows the data block chain
 * (links, key order, blobs, header counts, free list, autoincrement counter) and records each
 * block. checkIndex then walks the .PX tree and compares its leaf entries with that record, so it
 * must run after checkData, which run() ensures. checkSecondaries repeats both for each secondary
 * index and compares its rows with the table's only when the table itself showed no problem.
 * checkTable opens the table read-only under a shared lock and also checks the .VAL file.
 */
#include "engine/check.h"

#include "engine/bytes.h"
#include "engine/error.h"
#include "engine/secondary.h"
#include "engine/tablestate.h"

#include <cstring>
#include <set>

namespace ravelda::engine {

namespace {

// problem() stops adding once this many are held, so a badly broken file still yields a bounded
// list.
constexpr std::size_t kMaxProblems = 200;

// Checks one store: the table's .DB and .PX, or a secondary index's rows and tree.
struct Checker {
    Checker(Store& st, std::vector<CheckProblem>& o)
        : s(st), out(o), table(&st == &st.table ? &st.table : nullptr) {}
    Store& s;
    std::vector<CheckProblem>& out;
    Table::State* table; // when the store is the table's own: its blobs and counter too

    void problem(const std::filesystem::path& file, const std::string& what) {
        if (out.size() < kMaxProblems) out.push_back(CheckProblem{file, what});
    }

    // One entry per block in chain order. checkIndex matches leaf entries against it, and
    // checkRows rereads the blocks through it.
    struct DataBlock {
        unsigned n;
        int count;
        Bytes firstKey;
    };

    std::vector<DataBlock> chain;

    void checkData() {
        const Header& h = s.dbh;
        std::set<unsigned> seen;
        // prev starts at 0 because the first block must link back to nothing.
        unsigned n = h.firstBlock(), prev = 0;
        std::uint64_t rows = 0;
        Bytes lastRecord;
        std::int64_t maxAutoInc = 0;
        int autoIncField = -1;
        for (std::size_t i = 0; table && i < s.fields.size(); ++i)
            if (s.fields[i].type == FieldType::AutoInc) autoIncField = static_cast<int>(i);
        while (n) {
            // Block numbers run from 1 to totalBlocks, and 0 ends the chain.
            if (n > h.totalBlocks()) {
                problem(s.dbPath,
                        "block chain reaches block " + std::to_string(n) + " outside the file");
                break;
            }
            // A repeated block means a cycle; the walk stops because following it would never end.
            if (!seen.insert(n).second) {
                problem(s.dbPath, "block chain loops at block " + std::to_string(n));
                break;
            }
            const BlockPtr b = s.dbBlock(n);
            BlockHead bh;
            try {
                // If the block head cannot be read, its next link cannot be trusted either, so the
                // walk ends here.
                bh = s.dataHead(*b, n);
            } catch (const Error& e) {
                problem(s.dbPath, e.problem());
                break;
            }
            if (bh.prev != prev)
                problem(s.dbPath, "block " + std::to_string(n) + " links back to block " +
                                      std::to_string(bh.prev) + " instead of " +
                                      std::to_string(prev));
            // Empty blocks are reported only for keyed stores.
            if (bh.count == 0 && s.keyFields > 0)
                problem(s.dbPath, "block " + std::to_string(n) + " in the chain is empty");
            DataBlock db{n, bh.count, {}};
            for (int i = 0; i < bh.count; ++i) {
                const std::uint8_t* r = recordAt(*b, s.recordSize, i);
                // The block's first key is kept for checkIndex, which compares it with the leaf
                // entry's key.
                if (i == 0) db.firstKey.assign(r, r + s.keySize);
                // lastRecord carries over from the previous block, so key order is also checked
                // across block boundaries. A comparison of 0 means a duplicate key, and a positive
                // one means descending keys.
                if (s.keyFields > 0 && !lastRecord.empty()) {
                    const int c = s.compareRecords(lastRecord.data(), r);
                    if (c == 0)
                        problem(s.dbPath, "duplicate key in block " + std::to_string(n) +
                                              " (record " + std::to_string(i + 1) + ")");
                    else if (c > 0)
                        problem(s.dbPath, "records out of key order in block " + std::to_string(n) +
                                              " (record " + std::to_string(i + 1) + ")");
                }
                lastRecord.assign(r, r + s.recordSize);
                for (std::size_t f = 0; table && f < s.fields.size(); ++f) {
                    if (!isBlobType(s.fields[f].type)) continue;
                    // Each blob field is decoded only to see whether it reads. A failure is
                    // reported against the file the error names, and the scan continues.
                    try {
                        table->decodeValue(static_cast<int>(f), r);
                    } catch (const Error& e) {
                        problem(e.file(), "row " + std::to_string(rows + 1) + ": " + e.problem());
                    }
                }
                if (autoIncField >= 0) {
                    const Value v = table->decodeValue(autoIncField, r);
                    if (!v.isNull() && v.asInteger() > maxAutoInc) maxAutoInc = v.asInteger();
                }
                ++rows;
            }
            chain.push_back(std::move(db));
            prev = n;
            n = bh.next;
        }
        // After the loop, prev is the last block visited, also when the walk stopped early.
        if (prev != h.lastBlock())
            problem(s.dbPath, "header names block " + std::to_string(h.lastBlock()) +
                                  " as the last block, the chain ends at " + std::to_string(prev));
        if (rows != h.numRecords())
            problem(s.dbPath, "header counts " + std::to_string(h.numRecords()) +
                                  " records, the blocks hold " + std::to_string(rows));
        if (seen.size() != h.usedBlocks())
            problem(s.dbPath, "header counts " + std::to_string(h.usedBlocks()) +
                                  " blocks in use, the chain has " + std::to_string(seen.size()));
        std::set<unsigned> freeSeen;
        unsigned f = h.freeBlock();
        while (f) {
            // A free block must lie inside the file, must not be in use, and must not repeat.
            if (f > h.totalBlocks() || seen.count(f) || !freeSeen.insert(f).second) {
                problem(s.dbPath, "free-block list is broken at block " + std::to_string(f));
                break;
            }
            const BlockPtr b = s.dbBlock(f);
            f = le16(b->data() + blk::Next);
        }
        // Every block must be either in use or free. Example: 10 blocks with 7 in use and 2 free
        // reports "1 blocks are neither in use nor free".
        if (seen.size() + freeSeen.size() != h.totalBlocks())
            problem(s.dbPath, std::to_string(h.totalBlocks() - seen.size() - freeSeen.size()) +
                                  " blocks are neither in use nor free");
        // Only a counter below the largest stored value is reported; an equal counter passes.
        if (autoIncField >= 0 && maxAutoInc > static_cast<std::int64_t>(h.autoInc()))
            problem(s.dbPath, "autoincrement counter " + std::to_string(h.autoInc()) +
                                  " is below the stored value " + std::to_string(maxAutoInc));
    }

    // Walks the index tree; returns the first key and the (wrapped) row count of the subtree.
    std::vector<Bytes> leafKeys;
    std::vector<std::pair<unsigned, unsigned>> leafEntries; // data block, count
    std::set<unsigned> treeBlocks;
    std::uint64_t treeEntries = 0;

    // At height 1, entries point at data blocks and are collected left to right into leafKeys and
    // leafEntries. Higher levels recurse into their children. Counts are compared in their low 16
    // bits: children holding 70000 rows match a stored count of 70000 & 0xFFFF = 4464.
    bool walk(unsigned n, int height, Bytes& firstKey, unsigned& count) {
        // treeBlocks catches cycles and children reached twice. Returning false abandons the whole
        // walk.
        if (n < 1 || n > s.pxh->totalBlocks() || !treeBlocks.insert(n).second) {
            problem(s.pxPath,
                    "index tree reaches block " + std::to_string(n) + " twice or outside the file");
            return false;
        }
        const BlockPtr b = s.pxBlock(n);
        BlockHead h;
        try {
            h = s.indexHead(*b, n);
        } catch (const Error& e) {
            problem(s.pxPath, e.problem());
            return false;
        }
        if (h.count < 1) {
            problem(s.pxPath, "index block " + std::to_string(n) + " is empty");
            return false;
        }
        // Entries of every level are counted, to match the header's record count.
        treeEntries += static_cast<std::uint64_t>(h.count);
        unsigned sum = 0;
        for (int i = 0; i < h.count; ++i) {
            const std::uint8_t* e = s.entryAt(*b, i);
            // Entries within a block must rise strictly by key.
            if (i > 0 && s.compareRecords(s.entryAt(*b, i - 1), e) >= 0)
                problem(s.pxPath, "index block " + std::to_string(n) + " entries out of order");
            const unsigned child = s.entryBlock(e);
            const unsigned c = s.entryCount(e);
            if (height == 1) {
                leafKeys.emplace_back(e, e + s.keySize);
                leafEntries.emplace_back(child, c);
            } else {
                Bytes childKey;
                unsigned childCount = 0;
                if (!walk(child, height - 1, childKey, childCount)) return false;
                // A parent's entry must carry exactly the bytes of its child's first key.
                if (std::memcmp(childKey.data(), e, static_cast<std::size_t>(s.keySize)) != 0)
                    problem(s.pxPath, "index block " + std::to_string(n) +
                                          " holds a key that is not its child's first key");
                if ((childCount & 0xFFFF) != c)
                    problem(s.pxPath, "index block " + std::to_string(n) + " counts " +
                                          std::to_string(c) + " rows for block " +
                                          std::to_string(child) + ", which holds " +
                                          std::to_string(childCount & 0xFFFF));
            }
            sum += c;
        }
        firstKey.assign(s.entryAt(*b, 0), s.entryAt(*b, 0) + s.keySize);
        count = sum & 0xFFFF;
        return true;
    }

    void checkIndex() {
        // A store without key fields has no index to check.
        if (s.keyFields == 0) return;
        if (!s.pxh) {
            problem(s.dbPath, "the primary index (.PX) is missing");
            return;
        }
        const Header& p = *s.pxh;
        // Zero levels means an empty index, which is only consistent with an empty data chain.
        if (p.indexLevels() == 0) {
            if (!chain.empty()) problem(s.pxPath, "the index is empty but the table has rows");
            if (p.numRecords() != 0) problem(s.pxPath, "an empty index counts entries");
            return;
        }
        Bytes key;
        unsigned count = 0;
        if (!walk(p.indexRoot(), static_cast<int>(p.indexLevels()), key, count)) return;
        if (treeEntries != p.numRecords())
            problem(s.pxPath, "header counts " + std::to_string(p.numRecords()) +
                                  " index entries, the tree holds " + std::to_string(treeEntries));
        // There must be one leaf entry per data block, in chain order. Otherwise the pairwise
        // comparison below is skipped.
        if (leafEntries.size() != chain.size()) {
            problem(s.pxPath, "the index has " + std::to_string(leafEntries.size()) +
                                  " entries for data blocks, the table " +
                                  std::to_string(chain.size()) + " blocks");
        } else {
            for (std::size_t i = 0; i < chain.size(); ++i) {
                const auto& d = chain[i];
                const std::string at = "index entry " + std::to_string(i + 1);
                // Only the first mismatch of each entry is reported. An empty block is exempt from
                // the key test because it recorded no first key.
                if (leafEntries[i].first != d.n)
                    problem(s.pxPath, at + " names block " + std::to_string(leafEntries[i].first) +
                                          ", the chain has block " + std::to_string(d.n));
                else if (leafEntries[i].second != static_cast<unsigned>(d.count))
                    problem(s.pxPath, at + " counts " + std::to_string(leafEntries[i].second) +
                                          " rows, block " + std::to_string(d.n) + " holds " +
                                          std::to_string(d.count));
                else if (d.count > 0 && leafKeys[i] != d.firstKey)
                    problem(s.pxPath,
                            at + " key is not the first key of block " + std::to_string(d.n));
            }
        }
        // Index blocks form their own chain. Every tree block must be in it, and its length must
        // match the header's used-block count.
        std::set<unsigned> chained;
        unsigned n = p.firstBlock(), prev = 0;
        while (n) {
            if (n > p.totalBlocks() || !chained.insert(n).second) {
                problem(s.pxPath, "index block chain is broken at block " + std::to_string(n));
                break;
            }
            const BlockPtr b = s.pxBlock(n);
            if (le16(b->data() + blk::Prev) != prev)
                problem(s.pxPath, "index block " + std::to_string(n) + " links back wrongly");
            prev = n;
            n = le16(b->data() + blk::Next);
        }
        for (unsigned t : treeBlocks)
            if (!chained.count(t))
                problem(s.pxPath, "index block " + std::to_string(t) + " is not in the chain");
        if (chained.size() != p.usedBlocks())
            problem(s.pxPath, "header counts " + std::to_string(p.usedBlocks()) +
                                  " index blocks in use, the chain has " +
                                  std::to_string(chained.size()));
    }

    void checkVal() {
        const Table::State& t = *table;
        // An empty valPath means there is no .VAL file to check.
        if (t.valPath.empty()) return;
        // An error recorded while loading the checks is reported instead of reading the file.
        if (!t.checksError.empty()) {
            problem(t.valPath, t.checksError);
            return;
        }
        try {
            File v = File::open(t.valPath, false);
            std::uint8_t b0 = 0;
            // The .VAL file's first byte must equal the header's change-count byte. A file too
            // short to read that byte is not reported.
            if (v.readAt(0, &b0, 1) == 1 && b0 != t.dbh.u8(hdr::ChangeCount2))
                problem(t.valPath, "does not belong to the table's current state (change count " +
                                       std::to_string(b0) + ", the table says " +
                                       std::to_string(t.dbh.u8(hdr::ChangeCount2)) + ")");
        } catch (const Error& e) {
            problem(t.valPath, e.problem());
        }
    }

    // A secondary index against the table: the rows it holds are exactly those the table calls
    // for, in order, each naming the block of its table row.
    void checkRows(SecondaryIndex& ix) {
        const std::vector<Bytes> expected = expectedRows(ix);
        std::uint64_t at = 0;
        std::string found;
        for (const DataBlock& d : chain) {
            const BlockPtr b = s.dbBlock(d.n);
            // found ends the scan at the first discrepancy.
            for (int i = 0; i < d.count && found.empty(); ++i, ++at) {
                const std::uint8_t* r = recordAt(*b, s.recordSize, i);
                const std::string row = "row " + std::to_string(at + 1) + " of the index";
                // A row that is byte-equal to the expected one is fine. A row with an equal key
                // but different bytes is reported as naming the wrong block. Any other row is
                // reported as the wrong row.
                if (at >= expected.size())
                    found = row + " has no table row";
                else if (std::memcmp(r, expected[at].data(), expected[at].size()) == 0)
                    continue;
                else if (s.compareRecords(r, expected[at].data()) == 0)
                    found = row + " names block " + std::to_string(ix.hintOf(r)) +
                            ", its table row is in block " +
                            std::to_string(ix.hintOf(expected[at].data()));
                else
                    found = row + " is not the one the table calls for";
            }
        }
        // Also reports table rows that the index lacks.
        if (found.empty() && at != expected.size())
            found = "the index holds " + std::to_string(at) + " rows, the table " +
                    std::to_string(expected.size());
        // Each index gets at most one summary problem.
        if (!found.empty()) problem(s.dbPath, "does not match the table: " + found);
    }

    // The store's rows and its tree.
    void run() {
        try {
            // An error that the inner steps do not handle ends this store's check with a single
            // problem.
            checkData();
            checkIndex();
        } catch (const Error& e) {
            problem(e.file().empty() ? s.dbPath : e.file(), e.problem());
        }
    }
};

// Each secondary index the table has: read, and where it can be kept exact, checked as a keyed
// file of its own and, when the table itself is sound, against the table's rows.
void checkSecondaries(Table::State& t, std::vector<CheckProblem>& out) {
    // Only problems found before the secondaries count when deciding whether the table is sound.
    const bool tableSound = out.empty();
    for (const auto& ix : t.secondaries) {
        // Damage recorded when the index was loaded is reported, and the index is not read
        // further.
        if (!ix->damage.empty()) {
            out.push_back({ix->dbPath, ix->damage});
            continue;
        }
        if (ix->dbPath.empty() || ix->pxPath.empty()) {
            out.push_back({ix->dbPath.empty() ? ix->pxPath : ix->dbPath, ix->info.problem});
            continue;
        }
        if (!ix->maintainable()) continue; // a layout this engine does not know
        Checker c(*ix, out);
        c.run();
        // Stops once the cap is reached, since later problems would not be recorded.
        if (out.size() >= kMaxProblems) return;
        if (!tableSound) continue;
        try {
            c.checkRows(*ix);
        } catch (const Error& e) {
            c.problem(e.file().empty() ? ix->dbPath : e.file(), e.problem());
        }
    }
}

} // namespace

std::vector<CheckProblem> checkState(Table::State& s) {
    std::vector<CheckProblem> out;
    // Works on state that is already open, takes no lock and skips the .VAL check.
    Checker(s, out).run();
    checkSecondaries(s, out);
    return out;
}

std::vector<CheckProblem> checkTable(const std::filesystem::path& dbPath, bool* rolledBack) {
    std::vector<CheckProblem> out;
    // Stays false unless opening reports that it recovered an interrupted write.
    if (rolledBack) *rolledBack = false;
    try {
        auto table = Table::open(dbPath, OpenOptions{OpenMode::ReadOnly, 0});
        if (rolledBack) *rolledBack = table->recoveredInterruptedWrite();
        Table::State& s = table->state();
        // The shared lock is held while the files are read.
        s.lockShared();
        Checker c(s, out);
        c.run();
        checkSecondaries(s, out);
        try {
            c.checkVal();
        } catch (const Error& e) {
            c.problem(e.file().empty() ? dbPath : e.file(), e.problem());
        }
        s.unlockShared();
    } catch (const Error& e) {
        out.push_back({e.file().empty() ? dbPath : e.file(), e.problem()});
    } catch (const std::exception& e) {
        out.push_back({dbPath, e.what()});
    }
    return out;
}

} // namespace ravelda::engine
