/*
 * Turns the raw header bytes of a table, primary index or secondary index file into a checked
 * Header, throwing Error on anything inconsistent. readHeader reads the fixed 0x58 bytes, learns
 * the full size from headerSizeOf, reads that many bytes and passes them to parseHeader with the
 * file length. parseHeader checks the fixed part against the expected kind, the version, the block
 * and record sizes and the real file length. It then walks the variable part: field descriptors,
 * pointer arrays, table name, field names and, from version 4, field numbers, sort order and index
 * label. The raw bytes stay in the Header, so its accessors and setters work on them in place.
 */
#include "engine/header.h"

#include "engine/bytes.h"
#include "engine/error.h"

namespace ravelda::engine {

namespace {

// Marked noreturn, so a check can end with it and the caller needs no return after it.
[[noreturn]] void corrupt(const std::filesystem::path& file, const std::string& what) {
    throw Error(Error::Kind::Corrupt, file, what);
}

// Size byte accepted per type: Alpha and Bytes 1..255, Bcd 0..32, the memo-like types 10..250.
// Every other type must carry exactly the size storedSize gives it with a zero size, so a fixed
// type whose stored size is 4 passes only with 4.
bool validFieldSize(FieldType type, int size) {
    switch (type) {
    case FieldType::Alpha:
    case FieldType::Bytes:
        return size >= 1 && size <= 255;
    case FieldType::Bcd:
        return size >= 0 && size <= 32;
    case FieldType::Memo:
    case FieldType::Blob:
    case FieldType::FmtMemo:
    case FieldType::Ole:
    case FieldType::Graphic:
        return size >= 10 && size <= 250;
    default:
        return size == storedSize(FieldDef{"", type, 0});
    }
}

} // namespace

// Little-endian reads and writes of raw at a byte offset. They back the counter accessors; the
// offset is not checked here.
std::uint32_t Header::u32(int off) const {
    return le32(raw.data() + off);
}
std::uint16_t Header::u16(int off) const {
    return le16(raw.data() + off);
}
void Header::setU32(int off, std::uint32_t v) {
    putLe32(raw.data() + off, v);
}
void Header::setU16(int off, std::uint32_t v) {
    putLe16(raw.data() + off, v);
}

// Version bytes 5 to 9 all read as "4.x" and 0x0A and 0x0B as "5.x". Anything else shows its
// number, so 2 gives "unknown (2)".
std::string versionName(int version) {
    switch (version) {
    case 3:
        return "3.0";
    case 4:
        return "3.5";
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        return "4.x";
    case 0x0A:
    case 0x0B:
        return "5.x";
    case 0x0C:
        return "7.x";
    default:
        return "unknown (" + std::to_string(version) + ")";
    }
}

// The declared size must reach at least the fixed part, so a declared 0x40 is Corrupt. There is no
// upper bound here; readHeader's full read catches a size beyond the end of the file.
int headerSizeOf(const std::vector<std::uint8_t>& fixedPart, const std::filesystem::path& file) {
    if (fixedPart.size() < static_cast<std::size_t>(hdr::FixedSize))
        corrupt(file, "file is too short for a Paradox header");
    const int size = le16(fixedPart.data() + hdr::HeaderSize);
    if (size < hdr::FixedSize)
        corrupt(file, "header size " + std::to_string(size) + " is too small");
    return size;
}

Header parseHeader(std::vector<std::uint8_t> raw, const std::filesystem::path& file,
                   HeaderOf expected, std::uint64_t fileSize) {
    Header h;
    h.raw = std::move(raw);
    if (h.raw.size() < static_cast<std::size_t>(hdr::FixedSize))
        corrupt(file, "file is too short for a Paradox header");
    const std::uint8_t* p = h.raw.data();
    h.headerSize = le16(p + hdr::HeaderSize);
    // Bounding headerSize by raw's length keeps every later read below headerSize inside raw.
    if (h.headerSize < hdr::FixedSize || static_cast<std::size_t>(h.headerSize) > h.raw.size())
        corrupt(file, "header size " + std::to_string(h.headerSize) + " is invalid");
    const int type = p[hdr::FileType];
    // A tree (.PX, .Ynn) holds index entries; the others hold rows with their field names.
    const bool expectIndex = expected == HeaderOf::PrimaryIndex || expected == HeaderOf::IndexTree;
    // Accepted type bytes: 1 for a primary index, 4 or 7 for a tree, and 3, 5, 6 or 8 for index
    // rows, which count as Keyed. A table takes 0 (keyed) or 2 (unkeyed); an index type opened as
    // a table gets its own message.
    switch (expected) {
    case HeaderOf::PrimaryIndex:
        if (type != 1)
            corrupt(file, "not a primary index (file type " + std::to_string(type) + ")");
        h.kind = FileKind::Index;
        break;
    case HeaderOf::IndexTree:
        if (type != 4 && type != 7)
            corrupt(file, "not a secondary index tree (file type " + std::to_string(type) + ")");
        h.kind = FileKind::Index;
        break;
    case HeaderOf::IndexRows:
        if (type != 3 && type != 5 && type != 6 && type != 8)
            corrupt(file,
                    "not the rows of a secondary index (file type " + std::to_string(type) + ")");
        h.kind = FileKind::Keyed;
        break;
    case HeaderOf::Table:
        if (type == 1 || (type >= 3 && type <= 8))
            corrupt(file, "is an index file, not a table (file type " + std::to_string(type) + ")");
        if (type != 0 && type != 2) corrupt(file, "unknown file type " + std::to_string(type));
        h.kind = type == 0 ? FileKind::Keyed : FileKind::Unkeyed;
        break;
    }
    // A version outside 3..0x0C is Unsupported rather than Corrupt.
    h.version = p[hdr::Version];
    if (h.version < 3 || h.version > 0x0C)
        throw Error(Error::Kind::Unsupported, file,
                    "unknown Paradox file version " + std::to_string(h.version));
    // The byte counts KiB, so 2 gives 2048-byte blocks.
    const int kib = p[hdr::BlockKiB];
    if (kib < 1 || kib > 32) corrupt(file, "block size " + std::to_string(kib) + " KiB is invalid");
    h.blockSize = kib * 1024;
    h.recordSize = le16(p + hdr::RecordSize);
    // A record must fit after the 6-byte block head, so with 2048-byte blocks it holds at most
    // 2042 bytes.
    if (h.recordSize < 1 || h.recordSize > h.blockSize - 6)
        corrupt(file, "record size " + std::to_string(h.recordSize) + " does not fit a block");
    // Read as signed 16-bit, so a count with the high bit set turns negative and fails the range
    // check.
    h.numFields = static_cast<std::int16_t>(le16(p + hdr::NumFields));
    h.keyFields = static_cast<std::int16_t>(le16(p + hdr::KeyFields));
    if (h.numFields < 1 || h.numFields > 255)
        corrupt(file, "field count " + std::to_string(h.numFields) + " is invalid");
    // Key-count rules apply only to files holding rows; tree and primary index headers skip them.
    if (!expectIndex && (h.keyFields < 0 || h.keyFields > h.numFields))
        corrupt(file, "key field count " + std::to_string(h.keyFields) + " is invalid");
    if (!expectIndex && h.kind == FileKind::Keyed && h.keyFields == 0)
        corrupt(file, "keyed table without key fields");
    if (expected == HeaderOf::IndexRows && h.keyFields >= h.numFields)
        corrupt(file, "secondary index rows without a field besides their key");
    if (!expectIndex && h.kind == FileKind::Unkeyed && h.keyFields != 0)
        corrupt(file, "unkeyed table with key fields");
    h.sortOrderCode = p[hdr::SortOrder];

    // Rounds the bytes after the header up to whole blocks. With a 2048-byte header, 3000 more
    // bytes and 2048-byte blocks this gives (3000 + 2047) / 2048 = 2, so a partial last block
    // counts.
    const std::uint64_t blocksInFile =
        fileSize > static_cast<std::uint64_t>(h.headerSize)
            ? (fileSize - static_cast<std::uint64_t>(h.headerSize) + h.blockSize - 1) / h.blockSize
            : 0;
    if (h.totalBlocks() > blocksInFile)
        corrupt(file, "header counts " + std::to_string(h.totalBlocks()) +
                          " blocks but the file holds " + std::to_string(blocksInFile));
    // Zero is allowed for an empty chain, but no pointer may pass totalBlocks.
    if (h.firstBlock() > h.totalBlocks() || h.lastBlock() > h.totalBlocks() ||
        h.freeBlock() > h.totalBlocks())
        corrupt(file, "block chain starts or ends outside the file");
    // With 2048-byte blocks and 100-byte records a block holds (2042 / 100) = 20 records, so 3
    // blocks allow at most 60.
    const std::uint64_t perBlock = static_cast<std::uint64_t>((h.blockSize - 6) / h.recordSize);
    if (h.numRecords() > perBlock * h.totalBlocks())
        corrupt(file, "record count " + std::to_string(h.numRecords()) +
                          " exceeds what the blocks can hold");

    // From version 5 a table header is longer: the variable part starts at 0x78 instead of 0x58,
    // and the encryption word sits at a different offset. Index headers are never checked for
    // encryption.
    const bool hasDataHeader = !expectIndex && h.version >= 5;
    if (!expectIndex) {
        if (h.version >= 5) {
            if (h.headerSize < 0x78) corrupt(file, "header too short for its version");
            h.encrypted = le32(p + hdr::Encryption2) != 0;
            h.codePage = le16(p + hdr::CodePage);
        } else {
            h.encrypted = le32(p + hdr::Encryption1) != 0;
        }
        if (h.encrypted)
            throw Error(Error::Kind::Unsupported, file,
                        "table is encrypted (password protected); encrypted tables are not "
                        "supported");
    }

    // Variable part.
    std::size_t at = hasDataHeader ? 0x78 : 0x58;
    const std::size_t end = static_cast<std::size_t>(h.headerSize);
    // Throws before any read that would run past headerSize; every step of the variable part goes
    // through it.
    auto need = [&](std::size_t n, const char* what) {
        if (at + n > end) corrupt(file, std::string("header ends inside the ") + what);
    };
    need(2 * static_cast<std::size_t>(h.numFields), "field descriptors");
    int total = 0;
    // Each descriptor is two bytes, the type code followed by the size.
    for (int i = 0; i < h.numFields; ++i) {
        const std::uint8_t code = p[at + 2 * static_cast<std::size_t>(i)];
        const int size = p[at + 2 * static_cast<std::size_t>(i) + 1];
        if (!isKnownFieldType(code))
            corrupt(file, "field " + std::to_string(i + 1) + " has unknown type code " +
                              std::to_string(code));
        FieldDef f{"", static_cast<FieldType>(code), size};
        if (!validFieldSize(f.type, size))
            corrupt(file,
                    "field " + std::to_string(i + 1) + " has invalid size " + std::to_string(size));
        total += storedSize(f);
        h.fields.push_back(f);
    }
    at += 2 * static_cast<std::size_t>(h.numFields);
    // Index entries carry 6 bytes after their key fields, so keys totalling 10 bytes make 16-byte
    // entries.
    const int expectedRecord = total + (expectIndex ? 6 : 0);
    if (expectedRecord != h.recordSize)
        corrupt(file, "record size " + std::to_string(h.recordSize) +
                          " does not match its fields (" + std::to_string(expectedRecord) + ")");
    // Pointers are only skipped; just their room is checked. Tables have one name pointer per
    // field.
    need(4, "table name pointer");
    at += 4;
    if (!expectIndex) {
        need(4 * static_cast<std::size_t>(h.numFields), "field name pointers");
        at += 4 * static_cast<std::size_t>(h.numFields);
    }
    const std::size_t nameLen = static_cast<std::size_t>(tableNameLength(h.version));
    // Some 3.0 index headers end right after a shorter name field; tolerate that.
    if (expectIndex && at + nameLen > end) return h;
    need(nameLen, "table name");
    at += nameLen;
    if (expectIndex) return h;
    // Names follow one another, each ending in a NUL; one that runs to the header's end is
    // Corrupt.
    for (int i = 0; i < h.numFields; ++i) {
        std::size_t e = at;
        while (e < end && p[e] != 0)
            ++e;
        if (e >= end) corrupt(file, "header ends inside the field names");
        h.fields[static_cast<std::size_t>(i)].name.assign(reinterpret_cast<const char*>(p + at),
                                                          e - at);
        at = e + 1;
    }
    // Field numbers are read only when all of them fit; otherwise they and the sort order stay
    // empty. The sort order name ends at a NUL or at the header's end without error.
    if (h.version >= 4) {
        if (at + 2 * static_cast<std::size_t>(h.numFields) <= end) {
            for (int i = 0; i < h.numFields; ++i)
                h.fieldNumbers.push_back(le16(p + at + 2 * static_cast<std::size_t>(i)));
            at += 2 * static_cast<std::size_t>(h.numFields);
            std::size_t e = at;
            while (e < end && p[e] != 0)
                ++e;
            h.sortOrderName.assign(reinterpret_cast<const char*>(p + at), e - at);
            if (expected == HeaderOf::IndexRows && e < end) {
                // Steps past the sort order's NUL; for index rows the next string is the index
                // label.
                std::size_t n = ++e;
                while (n < end && p[n] != 0)
                    ++n;
                h.indexName.assign(reinterpret_cast<const char*>(p + e), n - e);
            }
        }
    }
    return h;
}

// A short first read shrinks fixed, so headerSizeOf reports a file too short for a header. The
// second read must return every declared byte, and f.size() feeds the block-count checks.
Header readHeader(const File& f, HeaderOf expected) {
    std::vector<std::uint8_t> fixed(hdr::FixedSize);
    const std::size_t got = f.readAt(0, fixed.data(), fixed.size());
    fixed.resize(got);
    const int size = headerSizeOf(fixed, f.path());
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(size));
    if (f.readAt(0, raw.data(), raw.size()) != raw.size())
        throw Error(Error::Kind::Corrupt, f.path(),
                    "file ends inside its header (" + std::to_string(size) + " bytes)");
    return parseHeader(std::move(raw), f.path(), expected, f.size());
}

} // namespace ravelda::engine
