// Key comparison and navigation through a store's index (a .PX, or a secondary index's tree).
#include "engine/bytes.h"
#include "engine/error.h"
#include "engine/tablestate.h"

#include <cstring>

namespace ravelda::engine {

namespace {
// memcmp and the collation may return any magnitude; callers only test the sign.
int sign(int r) {
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
} // namespace

// Non-Alpha fields compare as raw bytes. Alpha fields among the first caselessFields compare
// without case, the rest through the collation.
int Store::compareField(int i, const std::uint8_t* a, const std::uint8_t* b, int len) const {
    if (fields[static_cast<std::size_t>(i)].type != FieldType::Alpha)
        return sign(std::memcmp(a, b, static_cast<std::size_t>(len)));
    return i < caselessFields ? collation.compareCaseless(a, b, len) : collation.compare(a, b, len);
}

// A full probe under byte-order collation with no caseless fields compares the whole key in one
// memcmp. Otherwise fields compare one by one at record offsets; a length of 0 skips the field,
// and a shorter length compares only a prefix, so a partial probe returns 0 for every record
// sharing it.
int Store::compareKey(const std::uint8_t* record, const KeyProbe& probe) const {
    if (probe.full && collation.byteOrder() && caselessFields == 0)
        return sign(std::memcmp(record, probe.key.data(), static_cast<std::size_t>(keySize)));
    for (int i = 0; i < keyFields; ++i) {
        const int len = probe.lengths[static_cast<std::size_t>(i)];
        if (len == 0) continue;
        const int off = offsets[static_cast<std::size_t>(i)];
        const int r = compareField(i, record + off, probe.key.data() + off, len);
        if (r != 0) return r;
    }
    return 0;
}

// Both sides are whole records, so each field compares at its full stored size.
int Store::compareRecords(const std::uint8_t* a, const std::uint8_t* b) const {
    if (collation.byteOrder() && caselessFields == 0)
        return sign(std::memcmp(a, b, static_cast<std::size_t>(keySize)));
    for (int i = 0; i < keyFields; ++i) {
        const auto idx = static_cast<std::size_t>(i);
        const int off = offsets[idx];
        const int r = compareField(i, a + off, b + off, storedSize(fields[idx]));
        if (r != 0) return r;
    }
    return 0;
}

// Setting full lets compareKey take its single-memcmp path.
KeyProbe Store::fullProbe(const std::uint8_t* record) const {
    KeyProbe p;
    p.key.assign(record, record + keySize);
    for (int i = 0; i < keyFields; ++i)
        p.lengths.push_back(storedSize(fields[static_cast<std::size_t>(i)]));
    p.full = true;
    return p;
}

// An index entry is the key bytes followed by a 16-bit block number and a 16-bit row count.
unsigned Store::entryBlock(const std::uint8_t* e) const {
    return pxShort(e + keySize);
}
unsigned Store::entryCount(const std::uint8_t* e) const {
    return pxShort(e + keySize + 2);
}

// Rows a subtree of this height can hold. With 20 rows per data block and 100 entries per index
// block, height 2 gives 2000. Multiplying stops once the value passes 0xFFFFFFFF, so it cannot
// overflow.
std::uint64_t Store::maxRows(int height) const {
    std::uint64_t m = static_cast<std::uint64_t>(perBlock);
    for (int h = 1; h < height && m <= 0xFFFFFFFFull; ++h)
        m *= static_cast<std::uint64_t>(pxPerBlock);
    return m;
}

// With the numbers above, height 2 gives 2000, so the stored count is used; height 3 gives 200000,
// so the count is summed from the child block at height 2.
std::uint64_t Store::entryTrueCount(const std::uint8_t* e, int height) {
    // An entry of an index block at this height covers a subtree of height-1 levels below it;
    // its stored 16-bit count is exact only while such a subtree cannot hold 65536 rows.
    if (maxRows(height) <= 0xFFFF) return entryCount(e);
    return trueCount(entryBlock(e), height - 1);
}

// Sums the true counts of a block's entries, memoized by block number. The cache is dropped when
// the table's generation changes, and nothing is cached while writing, because blocks may change
// mid-write.
std::uint64_t Store::trueCount(unsigned block, int height) {
    if (countCacheGeneration != table.generation || table.writing) {
        countCache.clear();
        countCacheGeneration = table.generation;
    }
    auto it = countCache.find(block);
    if (it != countCache.end()) return it->second;
    if (height < 1) throw Error(Error::Kind::Corrupt, pxPath, "index deeper than its level count");
    const BlockPtr b = pxBlock(block);
    const BlockHead h = indexHead(*b, block);
    std::uint64_t sum = 0;
    for (int i = 0; i < h.count; ++i)
        sum += entryTrueCount(entryAt(*b, i), height);
    if (!table.writing) countCache[block] = sum;
    return sum;
}

// Descends to the data block where the probe belongs, taking the last entry whose key is below the
// probe (strict) or not above it. found starts at 0, so a probe below every entry goes to the
// first child. path records each level's block and entry for rowsBefore. Without an index, the
// chain is walked instead: the result is the last block whose first record qualifies, or the first
// block, and counting steps up to totalBlocks catches a looping chain.
unsigned Store::findBlock(const KeyProbe& probe, bool strict, std::vector<IndexStep>* path) {
    if (path) path->clear();
    if (!indexUsable || pxh->indexLevels() == 0) {
        // No index to follow: walk the chain (tables without a usable .PX are read-only).
        unsigned n = dbh.firstBlock(), chosen = n, steps = 0;
        while (n) {
            const BlockPtr b = dbBlock(n);
            const BlockHead h = dataHead(*b, n);
            if (h.count > 0) {
                const int c = compareKey(recordAt(*b, recordSize, 0), probe);
                if (strict ? c >= 0 : c > 0) break;
                chosen = n;
            }
            n = h.next;
            if (++steps > dbh.totalBlocks())
                throw Error(Error::Kind::Corrupt, dbPath, "the block chain loops");
        }
        return chosen;
    }
    unsigned node = pxh->indexRoot();
    for (int height = static_cast<int>(pxh->indexLevels()); height >= 1; --height) {
        const BlockPtr b = pxBlock(node);
        const BlockHead h = indexHead(*b, node);
        if (h.count <= 0)
            throw Error(Error::Kind::Corrupt, pxPath,
                        "index block " + std::to_string(node) + " is empty");
        int lo = 0, hi = h.count - 1, found = 0;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            const int c = compareKey(entryAt(*b, mid), probe);
            if (strict ? c < 0 : c <= 0) {
                found = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        if (path) path->push_back(IndexStep{node, found});
        const unsigned child = entryBlock(entryAt(*b, found));
        if (height == 1) {
            if (child < 1 || child > dbh.totalBlocks())
                throw Error(Error::Kind::Corrupt, pxPath,
                            "index entry points to data block " + std::to_string(child) +
                                " outside the table");
            return child;
        }
        if (child < 1 || child > pxh->totalBlocks())
            throw Error(Error::Kind::Corrupt, pxPath,
                        "index entry points to index block " + std::to_string(child) +
                            " outside the index");
        node = child;
    }
    return 0;
}

// Adds the true counts of the entries left of each chosen one, lowering the height level by level
// as findBlock did. The sum is the number of rows in the data blocks before the block findBlock
// returned.
std::uint64_t Store::rowsBefore(const std::vector<IndexStep>& path) {
    std::uint64_t sum = 0;
    int height = static_cast<int>(pxh->indexLevels());
    for (const IndexStep& step : path) {
        const BlockPtr b = pxBlock(step.block);
        for (int i = 0; i < step.entry; ++i)
            sum += entryTrueCount(entryAt(*b, i), height);
        --height;
    }
    return sum;
}

// n is zero-based. With blocks of 5 and 7 rows, n = 9 lands in the second block at index 4; n of
// 12 or more gives false.
bool Store::seekOrdinalByChain(std::uint64_t n, unsigned& block, int& index) {
    unsigned b = dbh.firstBlock(), steps = 0;
    while (b) {
        const BlockPtr bytes = dbBlock(b);
        const BlockHead h = dataHead(*bytes, b);
        if (n < static_cast<std::uint64_t>(h.count)) {
            block = b;
            index = static_cast<int>(n);
            return true;
        }
        n -= static_cast<std::uint64_t>(h.count);
        b = h.next;
        if (++steps > dbh.totalBlocks())
            throw Error(Error::Kind::Corrupt, dbPath, "the block chain loops");
    }
    return false;
}

// At each level, takes the first entry whose subtree holds more than n rows, subtracting the rows
// before it. At the data block, n is checked against the block's real count, so a stale index
// count is Corrupt rather than read past the records. It returns false when n is beyond the last
// row.
bool Store::seekOrdinal(std::uint64_t n, unsigned& block, int& index) {
    if (!indexUsable || pxh->indexLevels() == 0) return seekOrdinalByChain(n, block, index);
    unsigned node = pxh->indexRoot();
    for (int height = static_cast<int>(pxh->indexLevels()); height >= 1; --height) {
        const BlockPtr b = pxBlock(node);
        const BlockHead h = indexHead(*b, node);
        int chosen = -1;
        for (int i = 0; i < h.count; ++i) {
            const std::uint64_t c = entryTrueCount(entryAt(*b, i), height);
            if (n < c) {
                chosen = i;
                break;
            }
            n -= c;
        }
        if (chosen < 0) return false;
        const unsigned child = entryBlock(entryAt(*b, chosen));
        if (height == 1) {
            if (child < 1 || child > dbh.totalBlocks())
                throw Error(Error::Kind::Corrupt, pxPath,
                            "index entry to block " + std::to_string(child) +
                                ", outside the table");
            const BlockHead dh = dataHead(*dbBlock(child), child);
            if (n >= static_cast<std::uint64_t>(dh.count))
                throw Error(Error::Kind::Corrupt, pxPath,
                            "index count of data block " + std::to_string(child) +
                                " does not match the block");
            block = child;
            index = static_cast<int>(n);
            return true;
        }
        if (child < 1 || child > pxh->totalBlocks())
            throw Error(Error::Kind::Corrupt, pxPath,
                        "index entry to block " + std::to_string(child) + ", outside the index");
        node = child;
    }
    return false;
}

} // namespace ravelda::engine
