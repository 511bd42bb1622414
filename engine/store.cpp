// Block access of one store (a table's .DB and .PX, or a secondary index's rows and tree): the
// caches, the copies a write changes, block heads and the layout of records and entries.
#include "engine/bytes.h"
#include "engine/error.h"
#include "engine/tablestate.h"

#include <algorithm>

namespace ravelda::engine {

namespace {

// Reads exactly one block, with no read-ahead, into a new buffer that the caller may cache or
// copy.
BlockPtr loadBlock(const File& f, std::uint64_t offset, int size) {
    auto b = std::make_shared<Bytes>(static_cast<std::size_t>(size), 0);
    f.readAt(offset, b->data(), b->size()); // a short last block reads as zeros after EOF
    return b;
}

// Releases a per-read lock taken outside a read operation.
struct ReadRelease {
    Table::State& s;
    // Holds lockForRead's result: the shared lock is dropped at scope exit only if this call took
    // it, so a lock held by an enclosing read stays held.
    bool release;
    ~ReadRelease() {
        if (release) s.unlockShared();
    }
};

constexpr unsigned kReadAhead = 16; // blocks read at once: chains mostly run in file order

// About 8 MiB of blocks per file, whatever the block size.
std::size_t cacheSlots(int blockSize) {
    // For example, 2048-byte blocks give 8388608 / 2048 = 4096 slots, 32 KiB blocks give 256, and
    // 1 KiB blocks give 8192, which is clamped to 4096.
    return std::clamp<std::size_t>((8u << 20) / static_cast<std::size_t>(blockSize), 64, 4096);
}

} // namespace

// Field offsets are running sums of storedSize in field order, so offsets[i] is where field i
// starts inside a record.
void Store::setLayout() {
    recordSize = dbh.recordSize;
    offsets.clear();
    int off = 0;
    for (const auto& f : fields) {
        offsets.push_back(off);
        off += storedSize(f);
    }
    // The key is the leading keyFields fields, so its size is where the last key field ends: key
    // fields of 4 and 10 bytes give 4 + 10 = 14.
    keySize = keyFields > 0 ? offsets[static_cast<std::size_t>(keyFields - 1)] +
                                  storedSize(fields[static_cast<std::size_t>(keyFields - 1)])
                            : 0;
    // Each block spends 6 bytes on its head: 2048-byte blocks of 50-byte records hold (2048 - 6) /
    // 50 = 40 records.
    perBlock = (dbh.blockSize - 6) / recordSize;
    keyHasAlpha = false;
    for (int i = 0; i < keyFields; ++i)
        if (fields[static_cast<std::size_t>(i)].type == FieldType::Alpha) keyHasAlpha = true;
}

void Store::resetCaches() {
    indexUsable = keyFields > 0 && pxh.has_value();
    if (pxh) {
        pxEntrySize = pxh->recordSize;
        pxPerBlock = (pxh->blockSize - 6) / pxEntrySize;
        if (pxPerBlock < 2)
            throw Error(Error::Kind::Corrupt, pxPath, "index blocks cannot hold two entries");
        // An index entry is the key followed by 6 more bytes: a 14-byte key needs 20-byte entries,
        // and a 2048-byte block then holds 102 of them.
        if (pxEntrySize != keySize + 6)
            throw Error(Error::Kind::Corrupt, pxPath, "index entry size does not match the key");
    }
    dbCache.resize(cacheSlots(dbh.blockSize));
    if (pxh) pxCache.resize(cacheSlots(pxh->blockSize));
}

// Lookup order is this transaction's changed copy (so a write reads its own changes), then the
// cache, then the file under a read lock. The cache is checked again after locking because taking
// the lock may revalidate the files. Block numbers run from 1 to totalBlocks.
BlockPtr Store::dbBlock(unsigned n) {
    if (table.writing) {
        auto it = txn.db.find(n);
        if (it != txn.db.end()) return it->second;
    }
    if (auto b = dbCache.get(n)) return b;
    ReadRelease release{table, table.lockForRead()};
    if (auto b = dbCache.get(n)) // still valid after the files were re-validated
        return b;
    if (n < 1 || n > dbh.totalBlocks())
        throw Error(Error::Kind::Corrupt, dbPath,
                    "block " + std::to_string(n) + " is outside the table (" +
                        std::to_string(dbh.totalBlocks()) + " blocks)");
    // A write reads only the one block it needs, which leaves lastLoaded, and so the read-ahead
    // pattern, unchanged.
    if (table.writing) {
        auto b = loadBlock(db, dbBlockOffset(n), dbh.blockSize);
        dbCache.put(n, b);
        return b;
    }
    const bool sequential = lastLoaded != 0 && n == lastLoaded + 1;
    // With lastLoaded 10, n 11 and 20 blocks, count is min(16, 10) = 10, so blocks 11 to 20 come
    // in one read and lastLoaded becomes 20. Any jump in block order loads a single block.
    const unsigned count = sequential ? std::min(kReadAhead, dbh.totalBlocks() - n + 1) : 1;
    lastLoaded = n + count - 1;
    const std::size_t bs = static_cast<std::size_t>(dbh.blockSize);
    Bytes run(bs * count, 0);
    db.readAt(dbBlockOffset(n), run.data(), run.size());
    BlockPtr first;
    for (unsigned i = 0; i < count; ++i) {
        // Each block gets its own buffer, so cache entries can later be evicted or replaced one at
        // a time.
        auto b = std::make_shared<Bytes>(run.begin() + static_cast<std::ptrdiff_t>(i * bs),
                                         run.begin() + static_cast<std::ptrdiff_t>((i + 1) * bs));
        if (i == 0) first = b;
        dbCache.put(n + i, std::move(b));
    }
    return first;
}

BlockPtr Store::pxBlock(unsigned n) {
    if (table.writing) {
        auto it = txn.px.find(n);
        if (it != txn.px.end()) return it->second;
    }
    if (auto b = pxCache.get(n)) return b;
    ReadRelease release{table, table.lockForRead()};
    if (auto b = pxCache.get(n)) return b;
    if (!pxh || n < 1 || n > pxh->totalBlocks())
        throw Error(Error::Kind::Corrupt, pxPath,
                    "index block " + std::to_string(n) + " is outside the index");
    auto b = loadBlock(px, pxBlockOffset(n), pxh->blockSize);
    pxCache.put(n, b);
    return b;
}

Bytes& Store::dbBlockForWrite(unsigned n) {
    auto it = txn.db.find(n);
    if (it != txn.db.end()) return *it->second;
    BlockPtr before;
    if (n <= dbh.totalBlocks()) {
        before = dbCache.get(n);
        if (!before) before = loadBlock(db, dbBlockOffset(n), dbh.blockSize);
    }
    txn.dbBefore[n] = before;
    auto copy = before ? std::make_shared<Bytes>(*before)
                       : std::make_shared<Bytes>(static_cast<std::size_t>(dbh.blockSize), 0);
    return *(txn.db[n] = copy);
}

// Works like dbBlockForWrite but keeps no before-copy. It dereferences pxh, so the store must have
// an index.
Bytes& Store::pxBlockForWrite(unsigned n) {
    auto it = txn.px.find(n);
    if (it != txn.px.end()) return *it->second;
    std::shared_ptr<Bytes> copy;
    if (n <= pxh->totalBlocks() && pxCache.get(n))
        copy = std::make_shared<Bytes>(*pxCache.get(n));
    else if (n <= pxh->totalBlocks())
        copy = std::make_shared<Bytes>(*loadBlock(px, pxBlockOffset(n), pxh->blockSize));
    else
        copy = std::make_shared<Bytes>(static_cast<std::size_t>(pxh->blockSize), 0);
    return *(txn.px[n] = copy);
}

BlockHead Store::dataHead(const Bytes& b, unsigned n) const {
    BlockHead h;
    h.next = le16(b.data() + blk::Next);
    h.prev = le16(b.data() + blk::Prev);
    // AddDataSize is a signed 16-bit value, (count - 1) × recordSize: with 50-byte records, 100
    // means 3 records and -50 means an empty block.
    const int add = static_cast<std::int16_t>(le16(b.data() + blk::AddDataSize));
    if (add < -recordSize || add % recordSize != 0 || add / recordSize + 1 > perBlock)
        throw Error(Error::Kind::Corrupt, dbPath,
                    "block " + std::to_string(n) + " has an invalid record count (" +
                        std::to_string(add) + ")");
    h.count = add / recordSize + 1;
    // A link of 0 marks the end of the chain and passes this check; any link above totalBlocks is
    // rejected.
    if (h.next > dbh.totalBlocks() || h.prev > dbh.totalBlocks())
        throw Error(Error::Kind::Corrupt, dbPath,
                    "block " + std::to_string(n) + " links to a block outside the table");
    return h;
}

BlockHead Store::indexHead(const Bytes& b, unsigned n) const {
    BlockHead h;
    h.next = le16(b.data() + blk::Next);
    h.prev = le16(b.data() + blk::Prev);
    const int add = static_cast<std::int16_t>(le16(b.data() + blk::AddDataSize));
    if (add < -pxEntrySize || add % pxEntrySize != 0 || add / pxEntrySize + 1 > pxPerBlock)
        throw Error(Error::Kind::Corrupt, pxPath,
                    "index block " + std::to_string(n) + " has an invalid entry count");
    h.count = add / pxEntrySize + 1;
    // Unlike dataHead, this does not check the next and prev links against the index's size.
    return h;
}

// Before a write into block d, checks both links of the block chain around it. A prev of 0
// requires d to be the header's first block; otherwise the previous block's next must be d. The
// same rule holds for next and the last block.
void Store::verifyNeighbours(unsigned d) {
    const BlockHead h = dataHead(*dbBlock(d), d);
    auto broken = [&](const std::string& what) {
        throw Error(Error::Kind::Corrupt, dbPath,
                    "refusing to write into a damaged table: block " + std::to_string(d) + " " +
                        what);
    };
    if (h.prev == 0 ? dbh.firstBlock() != d : dataHead(*dbBlock(h.prev), h.prev).next != d)
        broken("and the block before it do not link to each other");
    if (h.next == 0 ? dbh.lastBlock() != d : dataHead(*dbBlock(h.next), h.next).prev != d)
        broken("and the block after it do not link to each other");
}

} // namespace ravelda::engine
