// Inserting, deleting and updating records of a store (a table, or a secondary index's rows):
// data blocks in key order, the block chain and free list, and the index over them kept valid
// (entries, counts, splits, new roots).
#include "engine/bytes.h"
#include "engine/error.h"
#include "engine/tablestate.h"

#include <cstring>

namespace ravelda::engine {

namespace {

using Entry = Bytes; // one .PX entry: key | block | count | 0

// Stores a block's row count as the byte offset of its last record, (count − 1) × recordSize, cut
// to 16 bits. For example, 3 records of 30 bytes store 60. An empty block stores −recordSize
// masked to 16 bits, which is 0xFFE2 for 30-byte records.
void setDataCount(Bytes& b, int count, int recordSize) {
    putLe16(b.data() + blk::AddDataSize,
            static_cast<std::uint32_t>((count - 1) * recordSize) & 0xFFFF);
}

// Holds no state of its own. Every change goes through the store's dbBlockForWrite and
// pxBlockForWrite, so it lands in the store's transaction and is written only when the write
// commits.
struct Writer {
    Store& s;

    // ---- data blocks -------------------------------------------------------------------
    unsigned allocDataBlock() {
        // Reuses the head of the free list when there is one, taking the new list head from that
        // block's Next field. Otherwise it appends a block past the current end of the file.
        Header& h = s.dbh;
        unsigned n = h.freeBlock();
        if (n) {
            const BlockPtr b = s.dbBlock(n);
            h.setU16(hdr::FreeBlock, le16(b->data() + blk::Next));
            // Tracks free-list changes across the write. A block freed earlier in this same write
            // and now taken again cancels out. A block that was free before the write began is
            // recorded as revived.
            if (!s.txn.freed.erase(n)) s.txn.revived.insert(n);
        } else {
            n = h.totalBlocks() + 1;
            // Block numbers are stored in 16-bit fields, so block 65535 is the last one that can
            // be addressed.
            if (n > 0xFFFF)
                throw Error(Error::Kind::Unsupported, s.dbPath, "the table is full (65535 blocks)");
            // This is called before TotalBlocks is raised, so the block is still past the end of
            // the file and comes back zeroed rather than being read from disk.
            s.dbBlockForWrite(n); // while n is past the end: a zero block, not read from disk
            h.setU16(hdr::TotalBlocks, n);
            h.setU16(hdr::MaxBlocks, n);
        }
        h.setU16(hdr::UsedBlocks, h.usedBlocks() + 1);
        // The block is zeroed whether it came from the free list or from the end of the file. Its
        // links are set only by linkDataAfter, which the caller must call next.
        Bytes& b = s.dbBlockForWrite(n);
        std::fill(b.begin(), b.end(), 0);
        setDataCount(b, 0, s.recordSize);
        return n;
    }

    // Does not unlink the block from the data chain. Callers run unlinkData first, and the zeroing
    // here then wipes the block's old links.
    void freeDataBlock(unsigned n) {
        Header& h = s.dbh;
        Bytes& b = s.dbBlockForWrite(n);
        std::fill(b.begin(), b.end(), 0);
        // Pushes the block onto the front of the free list. Its Next field now points to the
        // previous free-list head.
        putLe16(b.data() + blk::Next, h.freeBlock());
        setDataCount(b, 0, s.recordSize);
        h.setU16(hdr::FreeBlock, n);
        h.setU16(hdr::UsedBlocks, h.usedBlocks() - 1);
        // This mirrors allocDataBlock. Freeing a block that was revived in this write puts it back
        // where it started, so neither set keeps it.
        if (!s.txn.revived.erase(n)) s.txn.freed.insert(n);
    }

    // Splices block n into the chain after the block `after`, fixing both neighbours or the
    // header's first and last fields. When `after` is 0, next is also 0, so n becomes both the
    // first and the last block. That is why this form is used only on an empty chain.
    void linkDataAfter(unsigned after, unsigned n) {
        Bytes& nb = s.dbBlockForWrite(n);
        unsigned next = 0;
        if (after) {
            Bytes& ab = s.dbBlockForWrite(after);
            next = le16(ab.data() + blk::Next);
            putLe16(ab.data() + blk::Next, n);
        }
        putLe16(nb.data() + blk::Next, next);
        putLe16(nb.data() + blk::Prev, after);
        if (next)
            putLe16(s.dbBlockForWrite(next).data() + blk::Prev, n);
        else
            s.dbh.setU16(hdr::LastBlock, n);
        if (!after) s.dbh.setU16(hdr::FirstBlock, n);
    }

    // Joins n's neighbours to each other, or moves the header's first or last block past n. Block
    // n's own links are left alone.
    void unlinkData(unsigned n) {
        const Bytes& b = s.dbBlockForWrite(n);
        const unsigned next = le16(b.data() + blk::Next), prev = le16(b.data() + blk::Prev);
        if (prev)
            putLe16(s.dbBlockForWrite(prev).data() + blk::Next, next);
        else
            s.dbh.setU16(hdr::FirstBlock, next);
        if (next)
            putLe16(s.dbBlockForWrite(next).data() + blk::Prev, prev);
        else
            s.dbh.setU16(hdr::LastBlock, prev);
    }

    // Builds the leaf index entry for data block n. It holds the key prefix of the block's first
    // record, then the block number, the row count and a zero. For an empty block, the key part is
    // copied from the zeroed first slot.
    Entry dataEntry(unsigned n) {
        const BlockPtr b = s.dbBlock(n);
        const BlockHead h = s.dataHead(*b, n);
        Entry e(static_cast<std::size_t>(s.pxEntrySize), 0);
        std::memcpy(e.data(), recordAt(*b, s.recordSize, 0), static_cast<std::size_t>(s.keySize));
        putPxShort(e.data() + s.keySize, static_cast<int>(n));
        putPxShort(e.data() + s.keySize + 2, h.count);
        putPxShort(e.data() + s.keySize + 4, 0);
        return e;
    }

    // ---- index blocks ------------------------------------------------------------------
    unsigned allocIndexBlock() {
        // Works like allocDataBlock but on the .PX. No freed or revived bookkeeping is kept for
        // index blocks.
        Header& h = *s.pxh;
        unsigned n = h.freeBlock();
        if (n) {
            const BlockPtr b = s.pxBlock(n);
            h.setU16(hdr::FreeBlock, le16(b->data() + blk::Next));
        } else {
            n = h.totalBlocks() + 1;
            if (n > 0xFFFF) throw Error(Error::Kind::Unsupported, s.pxPath, "the index is full");
            s.pxBlockForWrite(n); // while n is past the end: a zero block, not read from disk
            h.setU16(hdr::TotalBlocks, n);
            h.setU16(hdr::MaxBlocks, n);
        }
        h.setU16(hdr::UsedBlocks, h.usedBlocks() + 1);
        Bytes& b = s.pxBlockForWrite(n);
        std::fill(b.begin(), b.end(), 0);
        setDataCount(b, 0, s.pxEntrySize);
        return n;
    }

    // The same splice as linkDataAfter, done on the .PX chain and its header.
    void linkIndexAfter(unsigned after, unsigned n) {
        Header& h = *s.pxh;
        Bytes& nb = s.pxBlockForWrite(n);
        unsigned next = 0;
        if (after) {
            Bytes& ab = s.pxBlockForWrite(after);
            next = le16(ab.data() + blk::Next);
            putLe16(ab.data() + blk::Next, n);
        }
        putLe16(nb.data() + blk::Next, next);
        putLe16(nb.data() + blk::Prev, after);
        if (next)
            putLe16(s.pxBlockForWrite(next).data() + blk::Prev, n);
        else
            h.setU16(hdr::LastBlock, n);
        if (!after) h.setU16(hdr::FirstBlock, n);
    }

    // Unlinks the block and frees it in one step. The scope ends the const reference used for
    // reading the links before the block is taken again for zeroing.
    void freeIndexBlock(unsigned n) {
        Header& h = *s.pxh;
        {
            const Bytes& b = s.pxBlockForWrite(n);
            const unsigned next = le16(b.data() + blk::Next), prev = le16(b.data() + blk::Prev);
            if (prev)
                putLe16(s.pxBlockForWrite(prev).data() + blk::Next, next);
            else
                h.setU16(hdr::FirstBlock, next);
            if (next)
                putLe16(s.pxBlockForWrite(next).data() + blk::Prev, prev);
            else
                h.setU16(hdr::LastBlock, prev);
        }
        Bytes& b = s.pxBlockForWrite(n);
        std::fill(b.begin(), b.end(), 0);
        putLe16(b.data() + blk::Next, h.freeBlock());
        setDataCount(b, 0, s.pxEntrySize);
        h.setU16(hdr::FreeBlock, n);
        h.setU16(hdr::UsedBlocks, h.usedBlocks() - 1);
    }

    // Copies each entry out as its own buffer. Callers can then erase and insert entries freely
    // before writing the block back.
    std::vector<Entry> readEntries(unsigned n) {
        const BlockPtr b = s.pxBlock(n);
        const BlockHead h = s.indexHead(*b, n);
        std::vector<Entry> out;
        for (int i = 0; i < h.count; ++i) {
            const std::uint8_t* e = s.entryAt(*b, i);
            out.emplace_back(e, e + s.pxEntrySize);
        }
        return out;
    }

    // Writes only the first entries.size() slots. The count set afterwards decides how many
    // entries readers see.
    void writeEntries(unsigned n, const std::vector<Entry>& entries) {
        Bytes& b = s.pxBlockForWrite(n);
        for (std::size_t i = 0; i < entries.size(); ++i)
            std::memcpy(b.data() + blk::Records + i * static_cast<std::size_t>(s.pxEntrySize),
                        entries[i].data(), entries[i].size());
        setDataCount(b, static_cast<int>(entries.size()), s.pxEntrySize);
    }

    // Builds the parent's entry for block n from entries about to be written. Its key is the first
    // child's key, and its count is the children's counts added together and cut to 16 bits. For
    // example, 40000 and 30000 store 4464. This is the wrap that the store's trueCount and
    // countCache account for. The entries list must not be empty.
    Entry entryFor(unsigned n, const std::vector<Entry>& entries) {
        Entry e(static_cast<std::size_t>(s.pxEntrySize), 0);
        std::memcpy(e.data(), entries.front().data(), static_cast<std::size_t>(s.keySize));
        unsigned sum = 0;
        for (const Entry& c : entries)
            sum += s.entryCount(c.data());
        putPxShort(e.data() + s.keySize, static_cast<int>(n));
        putPxShort(e.data() + s.keySize + 2, static_cast<int>(sum & 0xFFFF));
        return e;
    }

    // The entry that describes index block n to its parent: its first key and its row count.
    Entry entryForBlock(unsigned n) {
        const BlockPtr b = s.pxBlock(n);
        const BlockHead h = s.indexHead(*b, n);
        Entry e(static_cast<std::size_t>(s.pxEntrySize), 0);
        std::memcpy(e.data(), s.entryAt(*b, 0), static_cast<std::size_t>(s.keySize));
        unsigned sum = 0;
        for (int i = 0; i < h.count; ++i)
            sum += s.entryCount(s.entryAt(*b, i));
        putPxShort(e.data() + s.keySize, static_cast<int>(n));
        putPxShort(e.data() + s.keySize + 2, static_cast<int>(sum & 0xFFFF));
        return e;
    }

    // The .PX header's NumRecords counts index entries across every level, not data rows.
    void addEntries(long delta) {
        s.pxh->setU32(hdr::NumRecords,
                      static_cast<std::uint32_t>(static_cast<long>(s.pxh->numRecords()) + delta));
    }

    // Stores the new entries of index block n; returns the entries that now describe it to
    // its parent (none when it emptied, two when it split).
    std::vector<Entry> storeIndexBlock(unsigned n, std::vector<Entry> entries, int oldCount) {
        // The entry total changes by the difference between the new and old entry counts of this
        // block.
        addEntries(static_cast<long>(entries.size()) - oldCount);
        if (entries.empty()) {
            freeIndexBlock(n);
            return {};
        }
        if (static_cast<int>(entries.size()) <= s.pxPerBlock) {
            writeEntries(n, entries);
            return {entryFor(n, entries)};
        }
        // On overflow the block splits in half, with the upper half moved to a new block linked
        // after it. For example, with pxPerBlock 10 and 11 entries, n keeps 5 and the new block
        // gets 6.
        const std::size_t half = entries.size() / 2;
        std::vector<Entry> right(entries.begin() + static_cast<std::ptrdiff_t>(half),
                                 entries.end());
        entries.resize(half);
        const unsigned m = allocIndexBlock();
        linkIndexAfter(n, m);
        writeEntries(n, entries);
        writeEntries(m, right);
        return {entryFor(n, entries), entryFor(m, right)};
    }

    // Replaces the leaf entry the path ends at with the given entries, then fixes every level
    // above: keys, counts, splits, a new root or a shorter tree.
    void replaceInIndex(const std::vector<IndexStep>& path, std::vector<Entry> results) {
        // This is captured before the loop because the loop overwrites results at every level.
        const bool removal = results.empty();
        for (int k = static_cast<int>(path.size()) - 1; k >= 0; --k) {
            const IndexStep& step = path[static_cast<std::size_t>(k)];
            // A single replacement entry cannot add or remove entries, so it is patched in place.
            // Then the parent's entry is rebuilt, which carries a changed first key or count
            // upward.
            if (results.size() == 1) {
                // Most writes change one entry in place: no copy of the block's entries.
                Bytes& b = s.pxBlockForWrite(step.block);
                std::memcpy(b.data() + blk::Records +
                                static_cast<std::size_t>(step.entry) *
                                    static_cast<std::size_t>(s.pxEntrySize),
                            results.front().data(), results.front().size());
                results = {entryForBlock(step.block)};
                continue;
            }
            // With zero or two replacements, the block's entry list is rebuilt around the chosen
            // entry. storeIndexBlock may then free or split the block, and its result feeds the
            // next level up.
            std::vector<Entry> entries = readEntries(step.block);
            const int oldCount = static_cast<int>(entries.size());
            entries.erase(entries.begin() + step.entry);
            entries.insert(entries.begin() + step.entry, results.begin(), results.end());
            results = storeIndexBlock(step.block, std::move(entries), oldCount);
        }
        Header& h = *s.pxh;
        // The root itself emptied, so the index goes back to the empty-tree header values that
        // makeEmpty also sets.
        if (results.empty()) {
            h.setU16(hdr::IndexRoot, 1);
            h.setU8(hdr::IndexLevels, 0);
        } else if (results.size() == 2) {
            const unsigned root = allocIndexBlock();
            linkIndexAfter(path.front().block, root);
            writeEntries(root, results);
            addEntries(2);
            h.setU16(hdr::IndexRoot, root);
            h.setU8(hdr::IndexLevels, h.indexLevels() + 1);
        } else if (removal) {
            // A root left with one child is dropped, so the tree stays as low as it can.
            while (h.indexLevels() > 1) {
                const unsigned root = h.indexRoot();
                std::vector<Entry> entries = readEntries(root);
                if (entries.size() != 1) break;
                const unsigned child = s.entryBlock(entries.front().data());
                addEntries(-1);
                freeIndexBlock(root);
                h.setU16(hdr::IndexRoot, child);
                h.setU8(hdr::IndexLevels, h.indexLevels() - 1);
            }
        }
    }

    // Creates the index for a table's first data block: one root block holding one leaf entry,
    // with one level.
    void startIndex(unsigned dataBlock) {
        Header& h = *s.pxh;
        const unsigned root = allocIndexBlock();
        linkIndexAfter(0, root);
        writeEntries(root, {dataEntry(dataBlock)});
        h.setU32(hdr::NumRecords, 1);
        h.setU16(hdr::IndexRoot, root);
        h.setU8(hdr::IndexLevels, 1);
    }

    // The index entry a write is about to change must describe its data block.
    void verifyLeaf(const std::vector<IndexStep>& path, unsigned d) {
        const BlockPtr ib = s.pxBlock(path.back().block);
        const std::uint8_t* e = s.entryAt(*ib, path.back().entry);
        const BlockPtr db = s.dbBlock(d);
        const BlockHead h = s.dataHead(*db, d);
        if (s.entryCount(e) != static_cast<unsigned>(h.count) ||
            (h.count > 0 && std::memcmp(e, recordAt(*db, s.recordSize, 0),
                                        static_cast<std::size_t>(s.keySize)) != 0))
            throw Error(Error::Kind::Corrupt, s.pxPath,
                        "refusing to write into a damaged table: the index entry of block " +
                            std::to_string(d) + " does not match the block");
    }

    // Follows the index by the record's full key. The path must end at the block the record was
    // read from. Otherwise the index and the data disagree and the write is refused.
    std::vector<IndexStep> pathTo(unsigned block, const std::uint8_t* record) {
        std::vector<IndexStep> path;
        const unsigned found = s.findBlock(s.fullProbe(record), false, &path);
        if (found != block)
            throw Error(Error::Kind::Corrupt, s.pxPath,
                        "the index leads to block " + std::to_string(found) + " instead of block " +
                            std::to_string(block));
        return path;
    }
};

} // namespace

// Empties the store at once instead of deleting row by row. The file is cut back to its header at
// commit, so no block of this write survives. The dirty blocks, their before-images and the
// free-list bookkeeping are dropped with them.
void Store::makeEmpty() {
    Header& h = dbh;
    for (int off : {hdr::UsedBlocks, hdr::TotalBlocks, hdr::FirstBlock, hdr::LastBlock,
                    hdr::MaxBlocks, hdr::FreeBlock})
        h.setU16(off, 0);
    h.setU32(hdr::NumRecords, 0);
    txn.db.clear();
    txn.dbBefore.clear();
    txn.freed.clear();
    txn.revived.clear();
    if (pxh) {
        Header& p = *pxh;
        for (int off : {hdr::UsedBlocks, hdr::TotalBlocks, hdr::FirstBlock, hdr::LastBlock,
                        hdr::MaxBlocks, hdr::FreeBlock})
            p.setU16(off, 0);
        p.setU32(hdr::NumRecords, 0);
        // Root 1 at level 0 marks an empty tree, the same values replaceInIndex sets when its root
        // empties.
        p.setU16(hdr::IndexRoot, 1);
        p.setU8(hdr::IndexLevels, 0);
        txn.px.clear();
        txn.pxHeader = true;
    }
    txn.dbHeader = true;
    txn.truncateToHeader = true;
}

// Looks for an exact key match. It searches the one block findBlock chooses, the last block whose
// first key is not greater than the key, because a match can only be there. It returns {0, 0} for
// an empty table or a key that is not present.
std::pair<unsigned, int> Store::findKey(const std::uint8_t* record) {
    if (dbh.firstBlock() == 0) return {0, 0};
    const KeyProbe probe = fullProbe(record);
    const unsigned d = findBlock(probe, false, nullptr);
    const BlockPtr b = dbBlock(d);
    const BlockHead h = dataHead(*b, d);
    int lo = 0, hi = h.count - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = compareKey(recordAt(*b, recordSize, mid), probe);
        if (c == 0) return {d, mid};
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return {0, 0};
}

// On an empty table, the record becomes the only row of a new first block. A keyed table also
// starts its index with that block's entry.
std::pair<unsigned, int> Store::insertRecord(const Bytes& record) {
    Writer w{*this};
    const bool keyed = keyFields > 0;
    if (dbh.firstBlock() == 0) {
        const unsigned d = w.allocDataBlock();
        w.linkDataAfter(0, d);
        Bytes& b = dbBlockForWrite(d);
        std::memcpy(b.data() + blk::Records, record.data(), record.size());
        setDataCount(b, 1, recordSize);
        dbh.setU32(hdr::NumRecords, dbh.numRecords() + 1);
        if (keyed) {
            txn.pxHeader = true;
            w.startIndex(d);
        }
        return {d, 0};
    }
    std::vector<IndexStep> path;
    unsigned d;
    int pos;
    BlockHead head;
    // A lower-bound binary search for the insert position, which refuses an equal key. For
    // example, with keys 10, 20, 30 and a new 25: mid 1 (20 < 25) gives lo 2, then mid 2 (30 > 25)
    // gives hi 2, so pos is 2.
    if (keyed) {
        const KeyProbe probe = fullProbe(record.data());
        d = findBlock(probe, false, &path);
        const BlockPtr b = dbBlock(d);
        head = dataHead(*b, d);
        int lo = 0, hi = head.count;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            const int c = compareKey(recordAt(*b, recordSize, mid), probe);
            if (c == 0) throw Error(Error::Kind::KeyViolation, dbPath, kKeyViolation);
            if (c < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        pos = lo;
    } else {
        // Unkeyed rows are always appended after the last row of the last block.
        d = dbh.lastBlock();
        head = dataHead(*dbBlock(d), d);
        pos = head.count;
    }
    // Both checks run before any block of this insert is changed, so damage found here stops the
    // write cleanly.
    verifyNeighbours(d);
    if (keyed) w.verifyLeaf(path, d);
    std::pair<unsigned, int> at{d, pos};
    std::vector<Bytes> results; // replacement index entries for block d
    // There is room in the block, so the rows from pos onward move up one slot and the record goes
    // into the gap. For keyed tables, only this block's leaf entry changes.
    if (head.count < perBlock) {
        Bytes& b = dbBlockForWrite(d);
        std::uint8_t* base = b.data() + blk::Records;
        const std::size_t rs = static_cast<std::size_t>(recordSize);
        std::memmove(base + (static_cast<std::size_t>(pos) + 1) * rs,
                     base + static_cast<std::size_t>(pos) * rs,
                     static_cast<std::size_t>(head.count - pos) * rs);
        std::memcpy(base + static_cast<std::size_t>(pos) * rs, record.data(), rs);
        setDataCount(b, head.count + 1, recordSize);
        if (keyed) results = {w.dataEntry(d)};
    } else if (head.next == 0 && pos == head.count) {
        const unsigned n = w.allocDataBlock();
        w.linkDataAfter(d, n);
        Bytes& nb = dbBlockForWrite(n);
        std::memcpy(nb.data() + blk::Records, record.data(), record.size());
        setDataCount(nb, 1, recordSize);
        at = {n, 0};
        if (keyed) results = {w.dataEntry(d), w.dataEntry(n)};
    } else {
        // Split: the lower half stays, the upper half moves to a new block linked after it.
        // (Unkeyed rows are appended to the last block and never get here in a sound chain;
        // should they, their bookmarks fall back to looking for their rows.)
        if (!keyed) table.rowLog.stage(RowLog::Step{});
        const BlockPtr old = dbBlock(d);
        // Lists the count + 1 rows in order, with the new record at pos. The left half gets size/2
        // of them. For example, with 4 rows, pos 3 gives 5 rows: d keeps 2, and the record lands
        // in n at index 1.
        std::vector<const std::uint8_t*> rows;
        for (int i = 0; i < head.count; ++i) {
            if (i == pos) rows.push_back(record.data());
            rows.push_back(recordAt(*old, recordSize, i));
        }
        if (pos == head.count) rows.push_back(record.data());
        const int left = static_cast<int>(rows.size()) / 2;
        const unsigned n = w.allocDataBlock();
        // The row pointers refer to block d's current bytes, so both halves are built in scratch
        // buffers before block d is overwritten.
        Bytes leftBytes(static_cast<std::size_t>(dbh.blockSize), 0), rightBytes = leftBytes;
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            Bytes& target = i < left ? leftBytes : rightBytes;
            const int j = i < left ? i : i - left;
            std::memcpy(target.data() + blk::Records + static_cast<std::size_t>(j * recordSize),
                        rows[static_cast<std::size_t>(i)], static_cast<std::size_t>(recordSize));
        }
        Bytes& lb = dbBlockForWrite(d);
        // Only the record area is copied, so block d keeps its chain links. The zeroed tail of the
        // scratch buffer clears the slots d no longer uses.
        std::memcpy(lb.data() + blk::Records, leftBytes.data() + blk::Records,
                    lb.size() - blk::Records);
        setDataCount(lb, left, recordSize);
        w.linkDataAfter(d, n);
        Bytes& rb = dbBlockForWrite(n);
        std::memcpy(rb.data() + blk::Records, rightBytes.data() + blk::Records,
                    rb.size() - blk::Records);
        setDataCount(rb, static_cast<int>(rows.size()) - left, recordSize);
        at =
            pos < left ? std::pair<unsigned, int>{d, pos} : std::pair<unsigned, int>{n, pos - left};
        if (keyed) results = {w.dataEntry(d), w.dataEntry(n)};
    }
    dbh.setU32(hdr::NumRecords, dbh.numRecords() + 1);
    if (keyed) {
        txn.pxHeader = true;
        // Block d's single leaf entry is replaced by its updated entry, or by two entries when a
        // block was added.
        w.replaceInIndex(path, std::move(results));
    }
    return at;
}

void Store::deleteRecord(unsigned d, int index) {
    Writer w{*this};
    const bool keyed = keyFields > 0;
    const BlockPtr before = dbBlock(d);
    const BlockHead head = dataHead(*before, d);
    // The position may be stale, for example after another write, so it is checked against the
    // block's current count.
    if (index < 0 || index >= head.count)
        throw Error(Error::Kind::NotFound, dbPath, "the record to delete is no longer there");
    std::vector<IndexStep> path;
    verifyNeighbours(d);
    if (keyed) {
        path = w.pathTo(d, recordAt(*before, recordSize, index));
        w.verifyLeaf(path, d);
    }
    // How the rows of an unkeyed table move, for their bookmarks.
    RowLog::Step moved;
    moved.block = d;
    moved.index = index;
    if (!keyed)
        moved.digest =
            rowDigest(recordAt(*before, recordSize, index), static_cast<std::size_t>(recordSize));
    auto log = [&](RowLog::Step::Kind kind) {
        if (keyed) return;
        moved.kind = kind;
        table.rowLog.stage(moved);
    };
    // Deleting the last row of the table, or the only row of the only block, empties the whole
    // store.
    if (dbh.numRecords() <= 1 || (head.count == 1 && head.next == 0 && head.prev == 0)) {
        log(RowLog::Step::Emptied);
        makeEmpty();
        return;
    }
    dbh.setU32(hdr::NumRecords, dbh.numRecords() - 1);
    if (keyed) txn.pxHeader = true;
    // The later rows move down one slot and the freed last slot is zeroed. For example, with 4
    // rows and index 1, rows 2 and 3 move to 1 and 2, and slot 3 is cleared.
    if (head.count > 1) {
        Bytes& b = dbBlockForWrite(d);
        std::uint8_t* base = b.data() + blk::Records;
        const std::size_t rs = static_cast<std::size_t>(recordSize);
        std::memmove(base + static_cast<std::size_t>(index) * rs,
                     base + static_cast<std::size_t>(index + 1) * rs,
                     static_cast<std::size_t>(head.count - index - 1) * rs);
        std::memset(base + static_cast<std::size_t>(head.count - 1) * rs, 0, rs);
        setDataCount(b, head.count - 1, recordSize);
        if (keyed) w.replaceInIndex(path, {w.dataEntry(d)});
        log(RowLog::Step::Shift);
        return;
    }
    // The block empties.
    if (d == 1 && head.next != 0) {
        // Block 1 stays in use: the next block's records move into it and that block is freed.
        const unsigned n = head.next;
        const BlockPtr nb = dbBlock(n);
        const BlockHead nh = dataHead(*nb, n);
        // The next block's leaf entry is repointed to block 1 before block 1's own entry is
        // removed. A single-entry replacement never adds or removes index entries, so the path
        // found earlier for block 1 stays valid.
        if (keyed && nh.count > 0) {
            std::vector<IndexStep> nPath = w.pathTo(n, recordAt(*nb, recordSize, 0));
            Bytes moved = w.dataEntry(n);
            putPxShort(moved.data() + keySize, 1);
            w.replaceInIndex(nPath, {moved});
        }
        Bytes& b1 = dbBlockForWrite(1);
        const Bytes copy = *nb;
        // The block keeps its own chain links; the count and records come from the moved block.
        std::memcpy(b1.data() + blk::AddDataSize, copy.data() + blk::AddDataSize,
                    b1.size() - blk::AddDataSize);
        w.unlinkData(n);
        w.freeDataBlock(n);
        if (keyed) w.replaceInIndex(path, {});
        moved.next = n;
        log(RowLog::Step::Absorbed);
        return;
    }
    // The neighbours, and the row count of the block before, let bookmarks work out where rows now
    // sit once this block leaves the chain.
    moved.next = head.next;
    moved.prev = head.prev;
    if (!keyed && head.prev) moved.prevCount = dataHead(*dbBlock(head.prev), head.prev).count;
    log(RowLog::Step::Freed);
    // Unlinks the block before freeing it, because freeing rewrites its Next field as a free-list
    // link.
    w.unlinkData(d);
    w.freeDataBlock(d);
    if (keyed) w.replaceInIndex(path, {});
}

std::pair<unsigned, int> Store::updateRecord(unsigned d, int index, const Bytes& record) {
    const BlockPtr b = dbBlock(d);
    const BlockHead head = dataHead(*b, d);
    if (index < 0 || index >= head.count)
        throw Error(Error::Kind::NotFound, dbPath, "the record to update is no longer there");
    const std::uint8_t* old = recordAt(*b, recordSize, index);
    // An unkeyed table, or an unchanged key prefix, keeps the row in its place, so it is
    // overwritten where it is.
    if (keyFields == 0 || std::memcmp(old, record.data(), static_cast<std::size_t>(keySize)) == 0) {
        if (keyFields == 0) {
            RowLog::Step changed;
            changed.kind = RowLog::Step::Updated;
            changed.block = d;
            changed.index = index;
            changed.digest = rowDigest(old, static_cast<std::size_t>(recordSize));
            changed.newDigest = rowDigest(record.data(), record.size());
            table.rowLog.stage(changed);
        }
        Bytes& wb = dbBlockForWrite(d);
        std::memcpy(wb.data() + blk::Records + static_cast<std::size_t>(index * recordSize),
                    record.data(), record.size());
        return {d, index};
    }
    // With caseless key fields, the new key can differ in bytes yet compare equal to the old one.
    // findKey may then return this very row, and that does not count as a clash.
    const auto clash = findKey(record.data());
    if (clash.first != 0 && !(clash.first == d && clash.second == index))
        throw Error(Error::Kind::KeyViolation, dbPath, kKeyViolation);
    // A changed key can belong in another block, so the row is deleted and reinserted. The clash
    // check above ensures the insert will not hit a duplicate key. The returned place is wherever
    // the insert puts the row.
    deleteRecord(d, index);
    return insertRecord(record);
}

} // namespace ravelda::engine
