// Adding a secondary index to a table: its rows built from the table's rows, packed into full
// blocks, and the tree over them, written as new files beside the table.
#include "engine/ascii.h"
#include "engine/bytes.h"
#include "engine/error.h"
#include "engine/newfiles.h"
#include "engine/secondary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ravelda::engine {

namespace {

// Every refusal of the definition goes through here. It throws InvalidArgument naming the table's
// path, before any file has been made.
[[noreturn]] void invalid(const std::filesystem::path& path, const std::string& what) {
    throw Error(Error::Kind::InvalidArgument, path, "cannot add the secondary index: " + what);
}

// Chains block n of count into a doubly linked list: next is n+1, or 0 for the last block, and
// prev is n-1, so 0 for the first. AddDataSize gets the offset of the last entry,
// (entries-1)*entrySize, kept to 16 bits; for example 3 entries of 40 bytes give 80.
void linkBlock(Bytes& file, std::size_t headerSize, int blockSize, unsigned n, unsigned count,
               int entries, int entrySize) {
    // Blocks are numbered from 1 and follow the header back to back.
    std::uint8_t* b = file.data() + headerSize + static_cast<std::size_t>(n - 1) * blockSize;
    putLe16(b + blk::Next, n < count ? n + 1 : 0);
    putLe16(b + blk::Prev, n - 1);
    putLe16(b + blk::AddDataSize, static_cast<std::uint32_t>((entries - 1) * entrySize) & 0xFFFF);
}

// Every block written is in use, so the used, total, last and max counts are all equal to blocks.
// The first block is 1 unless there are none, and no block is free.
void setCounts(Header& h, std::uint32_t records, unsigned blocks) {
    h.setU32(hdr::NumRecords, records);
    for (int off : {hdr::UsedBlocks, hdr::TotalBlocks, hdr::LastBlock, hdr::MaxBlocks})
        h.setU16(off, blocks);
    h.setU16(hdr::FirstBlock, blocks ? 1 : 0);
    h.setU16(hdr::FreeBlock, 0);
}

// The files of the index holding these rows (in index order): full data blocks in order, and
// the tree built level by level over them, its root last.
std::pair<Bytes, Bytes> packIndex(SecondaryIndex& ix, const std::vector<Bytes>& rows) {
    const auto rowsHeader = static_cast<std::size_t>(ix.dbh.headerSize);
    const auto treeHeader = static_cast<std::size_t>(ix.pxh->headerSize);
    const auto per = static_cast<std::size_t>(ix.perBlock);
    // Rounds up: 25 rows at 10 per block give 3 blocks, the last holding 5.
    const unsigned blocks = static_cast<unsigned>((rows.size() + per - 1) / per);
    Bytes data(rowsHeader + static_cast<std::size_t>(blocks) * ix.dbh.blockSize, 0);
    std::vector<Bytes> level; // the entries of the level being built
    for (unsigned n = 1; n <= blocks; ++n) {
        // For that example, block 3 starts at row 20 and count is capped by the rows left, giving
        // 5.
        const std::size_t first = (n - 1) * per, count = std::min(per, rows.size() - first);
        std::uint8_t* b =
            data.data() + rowsHeader + static_cast<std::size_t>(n - 1) * ix.dbh.blockSize;
        for (std::size_t i = 0; i < count; ++i)
            std::memcpy(b + blk::Records + i * static_cast<std::size_t>(ix.recordSize),
                        rows[first + i].data(), rows[first + i].size());
        linkBlock(data, rowsHeader, ix.dbh.blockSize, n, blocks, static_cast<int>(count),
                  ix.recordSize);
        // Each data block gets one leaf entry: the key of its first row, then the block number,
        // its row count and a zero short.
        Bytes e(static_cast<std::size_t>(ix.pxEntrySize), 0);
        // Only keySize bytes are copied, the row without its trailing hint.
        std::memcpy(e.data(), rows[first].data(), static_cast<std::size_t>(ix.keySize));
        putPxShort(e.data() + ix.keySize, static_cast<int>(n));
        putPxShort(e.data() + ix.keySize + 2, static_cast<int>(count));
        putPxShort(e.data() + ix.keySize + 4, 0);
        level.push_back(std::move(e));
    }
    // The counts go into the header before its bytes overwrite the zeroed header area of the file.
    setCounts(ix.dbh, static_cast<std::uint32_t>(rows.size()), blocks);
    std::copy(ix.dbh.raw.begin(), ix.dbh.raw.end(), data.begin());

    std::vector<Bytes> treeBlocks; // each index block's entries, in block order
    std::uint32_t entries = 0;
    int levels = 0;
    // Builds the tree one level per pass, bottom up. Each group of pxPerBlock entries becomes one
    // tree block, and its parent entry carries the first child's key, that block's number and the
    // summed counts. Example: 25 leaf entries at 10 per block give 3 blocks, then 3 parents fill
    // one root block, so levels is 2, entries is 28 and the root is block 4.
    while (!level.empty()) {
        ++levels;
        entries += static_cast<std::uint32_t>(level.size());
        std::vector<Bytes> parents;
        const auto perIndex = static_cast<std::size_t>(ix.pxPerBlock);
        for (std::size_t first = 0; first < level.size(); first += perIndex) {
            const std::size_t count = std::min(perIndex, level.size() - first);
            Bytes block;
            unsigned sum = 0;
            for (std::size_t i = 0; i < count; ++i) {
                block.insert(block.end(), level[first + i].begin(), level[first + i].end());
                // entryCount reads the count each entry holds: rows for a leaf, and the sum below
                // it for a parent.
                sum += ix.entryCount(level[first + i].data());
            }
            treeBlocks.push_back(std::move(block));
            Bytes e(level[first].begin(), level[first].end());
            putPxShort(e.data() + ix.keySize, static_cast<int>(treeBlocks.size()));
            // The parent's sum is stored in 16 bits, so it is masked.
            putPxShort(e.data() + ix.keySize + 2, static_cast<int>(sum & 0xFFFF));
            parents.push_back(std::move(e));
        }
        // A level that produced a single parent stops the loop. The block just written is the
        // root, and it is last in treeBlocks.
        level = parents.size() > 1 ? std::move(parents) : std::vector<Bytes>{};
    }
    const auto treeCount = static_cast<unsigned>(treeBlocks.size());
    Bytes tree(treeHeader + static_cast<std::size_t>(treeCount) * ix.pxh->blockSize, 0);
    for (unsigned n = 1; n <= treeCount; ++n) {
        const Bytes& entriesOf = treeBlocks[n - 1];
        std::copy(entriesOf.begin(), entriesOf.end(),
                  tree.begin() +
                      static_cast<std::ptrdiff_t>(
                          treeHeader + static_cast<std::size_t>(n - 1) * ix.pxh->blockSize +
                          blk::Records));
        linkBlock(tree, treeHeader, ix.pxh->blockSize, n, treeCount,
                  static_cast<int>(entriesOf.size()) / ix.pxEntrySize, ix.pxEntrySize);
    }
    setCounts(*ix.pxh, entries, treeCount);
    // With no rows there are no blocks and levels stays 0, yet the root field is still set to 1.
    ix.pxh->setU16(hdr::IndexRoot, treeCount ? treeCount : 1);
    ix.pxh->setU8(hdr::IndexLevels, static_cast<std::uint32_t>(levels));
    std::copy(ix.pxh->raw.begin(), ix.pxh->raw.end(), tree.begin());
    return {std::move(data), std::move(tree)};
}

// ".X06"/".x06" for field 6, ".XG0"… for a named index: the case follows the table's extension.
std::string indexExtension(const std::filesystem::path& table, char kind,
                           const std::string& suffix) {
    // ext[1] is the first letter after the dot, so "cust.db" yields ".x06" and "CUST.DB" yields
    // ".X06".
    const std::string ext = table.extension().string();
    const bool lower = ext.size() > 1 && ext[1] >= 'a' && ext[1] <= 'z';
    const std::string e = std::string(1, kind) + suffix;
    return "." + (lower ? asciiLower(e) : asciiUpper(e));
}

} // namespace

// Opens the table exclusively and checks the definition. It picks a free extension, builds both
// headers and lets a SecondaryIndex judge them. Then it packs the table's current rows and
// publishes the files under .new names followed by renames.
void Table::addSecondaryIndex(const std::filesystem::path& path,
                              const SecondaryIndexDefinition& def) {
    // The exclusive open keeps other processes from having the table open while the files appear.
    auto table = Table::open(path, OpenOptions{OpenMode::Exclusive, 0});
    State& s = table->state();
    if (!s.canModify)
        throw Error(Error::Kind::ReadOnly, path,
                    "cannot add a secondary index: " + s.readOnlyReason);
    // Every index row carries the table's key fields, so a table without a key cannot have one.
    if (s.keyFields == 0) invalid(path, "the table has no primary key");
    if (s.dbh.version < 4) invalid(path, "the table is older than Paradox 3.5");
    std::vector<int> chosen;
    for (const std::string& name : def.fields) {
        const int f = table->fieldIndex(name);
        if (f < 0) invalid(path, "the table has no field '" + name + "'");
        // A field must exist, must not be a blob and must appear only once. The order given stays
        // the index's field order.
        if (isBlobType(s.fields[static_cast<std::size_t>(f)].type))
            invalid(path, "the blob field '" + name + "' cannot be indexed");
        if (std::find(chosen.begin(), chosen.end(), f) != chosen.end())
            invalid(path, "the field '" + name + "' is named twice");
        chosen.push_back(f);
    }
    if (chosen.empty()) invalid(path, "an index needs a field");
    // Field 0 is the table's first key field.
    if (chosen.front() == 0) invalid(path, "the first key field cannot lead a secondary index");
    const FieldDef& lead = s.fields[static_cast<std::size_t>(chosen.front())];
    // Only a single-field index that minds case goes by its field's name, and only it.
    const bool named = chosen.size() > 1 || def.caseInsensitive;
    // A single-field index that minds case may omit its name, or use its field's name in any case.
    if (!named && !def.name.empty() && !equalsIgnoringAsciiCase(def.name, lead.name))
        invalid(path, "a single-field index that minds case takes the name of its field");
    // The 25-character limit and the NUL check apply only to named indexes.
    if (named &&
        (def.name.empty() || def.name.size() > 25 || def.name.find('\0') != std::string::npos))
        invalid(path, "an index of several fields, or one that ignores case, needs a name of 1 "
                      "to 25 characters");
    // Extensions are lowercased so that ".X06" and ".x06" count as the same file.
    std::vector<std::string> taken;
    for (const auto& p : s.secondaryIndexes)
        taken.push_back(asciiLower(p.extension().string()));
    // Name clashes are checked, ignoring case, only against the indexes loaded with the table.
    for (const auto& ix : s.secondaries)
        if (named && equalsIgnoringAsciiCase(ix->info.name, def.name))
            invalid(path, "the table has an index named '" + def.name + "'");
    std::string suffix;
    if (named) {
        // Takes the first of .XG0 to .XGF not already present.
        for (int g = 0; g < 16 && suffix.empty(); ++g) {
            const std::string candidate = "G" + std::string(1, "0123456789ABCDEF"[g]);
            if (std::find(taken.begin(), taken.end(), asciiLower(".x" + candidate)) == taken.end())
                suffix = candidate;
        }
        if (suffix.empty()) invalid(path, "the table has sixteen named indexes already");
    } else {
        char hex[4];
        // The field's 1-based number in two uppercase hex digits: field index 5 gives "06".
        std::snprintf(hex, sizeof hex, "%02X", chosen.front() + 1);
        suffix = hex;
        if (std::find(taken.begin(), taken.end(), asciiLower(".x" + suffix)) != taken.end())
            invalid(path, "the field '" + lead.name + "' has a secondary index already");
    }
    const auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const std::string stem = path.stem().string();
    const auto rowsPath = dir / (stem + indexExtension(path, 'X', suffix));
    const auto treePath = dir / (stem + indexExtension(path, 'Y', suffix));

    // Rows: the indexed fields, the key fields, the hint.
    std::vector<FieldDef> fields;
    // numbers holds each indexed field's table field number, then the row position of each key
    // field and of the hint. Indexing table field 6 with 2 key fields gives {6, 2, 3, 4}.
    std::vector<int> numbers;
    for (int f : chosen) {
        fields.push_back(s.fields[static_cast<std::size_t>(f)]);
        numbers.push_back(f + 1);
    }
    for (int k = 0; k < s.keyFields; ++k) {
        fields.push_back(s.fields[static_cast<std::size_t>(k)]);
        numbers.push_back(static_cast<int>(numbers.size()) + 1);
    }
    fields.push_back(FieldDef{"Blk Num", FieldType::Short, 2});
    numbers.push_back(static_cast<int>(numbers.size()) + 1);
    // The hint is excluded, so the rows are keyed on the indexed fields plus the table key.
    const int keyCount = static_cast<int>(fields.size()) - 1;
    CreateOptions o;
    o.version = s.dbh.version;
    o.codePage = s.dbh.codePage;
    // Block sizes are taken from the table's own files; the tree's block size comes from the .PX
    // at 247.
    o.blockSizeKiB = s.dbh.blockSize / 1024;
    Bytes rows = buildDbHeader(fields, keyCount, o, s.dbh.sortOrderCode, s.dbh.sortOrderName,
                               rowsPath.filename().string(), numbers, named ? def.name : "");
    rows[hdr::FileType] = named ? 8 : 5;
    rows[hdr::IndexField] = static_cast<std::uint8_t>(chosen.front() + 1);
    rows[hdr::PxChange] = 0xFF; // as every index the host application wrote
    // The new index starts with the table's ChangeCount2 and the .PX change count.
    // raiseChangeCounts then keeps it in step at each commit.
    rows[hdr::ChangeCount2] = s.dbh.u8(hdr::ChangeCount2);
    rows[hdr::PrimaryChange] = s.pxh->u8(hdr::PxChange);
    rows[hdr::IndexFlags] = def.caseInsensitive ? kIndexCaseInsensitive : 0;
    CreateOptions treeOptions = o;
    treeOptions.blockSizeKiB = s.pxh->blockSize / 1024;
    Bytes tree = buildPxHeader(fields, keyCount, treeOptions, s.dbh.sortOrderCode,
                               treePath.filename().string());
    tree[hdr::FileType] = named ? 7 : 4;
    tree[hdr::PxChange] = rows[hdr::ChangeCount1]; // pairs with the rows' change count

    // The table is held as for a write (nobody else can change it) while the files are made.
    WriteTransaction hold(s);
    SecondaryIndex ix(s, rowsPath, treePath);
    // Sizes are read before either header is moved into parseHeader, because argument evaluation
    // order is unspecified.
    const auto rowsSize = rows.size(), treeSize = tree.size();
    ix.judge(parseHeader(std::move(rows), rowsPath, HeaderOf::IndexRows, rowsSize),
             parseHeader(std::move(tree), treePath, HeaderOf::IndexTree, treeSize));
    // judge may find the index impossible to keep exact. That is refused before anything is
    // written.
    if (!ix.maintainable()) throw Error(Error::Kind::Unsupported, path, ix.info.problem);
    // expectedRows yields the rows in index order, which packIndex needs for its leaf keys.
    const auto [rowsFile, treeFile] = packIndex(ix, expectedRows(ix));
    // Both files are written under .new names first, so the real names only ever name complete
    // files.
    const auto rowsNew = dir / (rowsPath.filename().string() + ".new");
    const auto treeNew = dir / (treePath.filename().string() + ".new");
    try {
        writeFile(rowsNew, rowsFile);
        writeFile(treeNew, treeFile);
        // Invariant: a new index's files are complete before they get their names. A crash
        // between the two renames leaves a tree without rows: the table opens read-only, saying
        // so, until the stray file is removed.
        for (const auto& [from, to] :
             {std::pair{treeNew, treePath}, std::pair{rowsNew, rowsPath}}) {
            std::error_code ec;
            std::filesystem::rename(from, to, ec);
            // A failed rename throws, and the handler below removes whichever .new files are still
            // there.
            if (ec) throw Error(Error::Kind::Io, to, "cannot create: " + ec.message());
        }
        syncDirectory(dir);
    } catch (...) {
        // Removal errors are ignored so that the original exception is the one rethrown.
        std::error_code ec;
        std::filesystem::remove(rowsNew, ec);
        std::filesystem::remove(treeNew, ec);
        throw;
    }
}

} // namespace ravelda::engine
