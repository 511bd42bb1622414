// Creating empty tables: the .DB header, an empty .PX for keyed tables, an empty .MB when there
// are blob fields, and a .VAL holding the pictures.
#include "engine/newfiles.h"

#include "engine/ascii.h"
#include "engine/bytes.h"
#include "engine/codepage.h"
#include "engine/error.h"
#include "engine/file.h"
#include "engine/header.h"
#include "engine/table.h"
#include "engine/tablefiles.h"
#include "engine/tablestate.h"
#include "engine/valfile.h"
#include "engine/writewindow.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace ravelda::engine {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every argument check in create reports through this, naming the table path.
[[noreturn]] void invalid(const std::filesystem::path& path, const std::string& what) {
    throw Error(Error::Kind::InvalidArgument, path, what);
}

struct SortOrderId {
    const char* name;
    int code;
};
// The sort orders create accepts, with the code written into the header's sort-order byte. The
// match is case-insensitive, and the header stores the spelling given here.
constexpr SortOrderId kSortOrders[] = {
    {"ascii", 0x00}, {"intl", 0xB7}, {"ANSIINTL", 0x62}, {"ANSII850", 0x11}, {"DBWINUS0", 0x4C}};

// Copies at most len - 1 bytes, so the zero-filled buffer leaves a terminating NUL; longer names
// are cut short.
void putName(Bytes& raw, std::size_t at, const std::string& name, std::size_t len) {
    std::copy_n(name.begin(), std::min(name.size(), len - 1),
                raw.begin() + static_cast<std::ptrdiff_t>(at));
}

// Rounds up to a multiple of 0x800: 0x123 gives 0x800, 0x800 stays 0x800, and 0x801 gives 0x1000.
std::size_t roundHeader(std::size_t used) {
    return (used + 0x7FF) / 0x800 * 0x800;
}

} // namespace

// Lays the header out as the fixed part (0x58 bytes, or 0x78 from version 5 with the data header),
// a type/size pair per field, 4 + 4n zero bytes, the table name, the NUL-terminated field names, a
// 2-byte number per field, the sort-order name and an optional index name. used is the exact
// length; the file header is that rounded up. For example, version 4 with one field "Id", sort
// "ascii" and no index name uses 0x58 + 2 + 8 + nameLen + 3 + 2 + 6 bytes.
Bytes buildDbHeader(const std::vector<FieldDef>& fields, int keyCount, const CreateOptions& o,
                    int sortCode, const std::string& sortName, const std::string& tableName,
                    const std::vector<int>& fieldNumbers, const std::string& indexName) {
    const int version = o.version;
    const bool dataHeader = version >= 5;
    const std::size_t nameLen = static_cast<std::size_t>(tableNameLength(version));
    const std::size_t n = fields.size();
    std::size_t used = (dataHeader ? 0x78 : 0x58) + 2 * n + 4 + 4 * n + nameLen;
    for (const auto& f : fields)
        used += f.name.size() + 1;
    // Version 5 and later record this offset at 0x66, relative to 0x58.
    const std::size_t fieldNumbersAt = used;
    used += 2 * n + sortName.size() + 1 + (indexName.empty() ? 0 : indexName.size() + 1);
    const std::size_t headerSize = roundHeader(used);
    Bytes raw(headerSize, 0);
    int recordSize = 0;
    for (const auto& f : fields)
        recordSize += storedSize(f);
    putLe16(raw.data() + hdr::RecordSize, static_cast<std::uint32_t>(recordSize));
    putLe16(raw.data() + hdr::HeaderSize, static_cast<std::uint32_t>(headerSize));
    // Keyed tables get file type 0, unkeyed ones 2.
    raw[hdr::FileType] = keyCount > 0 ? 0 : 2;
    raw[hdr::BlockKiB] = static_cast<std::uint8_t>(o.blockSizeKiB);
    putLe16(raw.data() + hdr::NumFields, static_cast<std::uint32_t>(n));
    putLe16(raw.data() + hdr::KeyFields, static_cast<std::uint32_t>(keyCount));
    if (version >= 5) putLe32(raw.data() + hdr::Encryption1, 0xFF00FF00u);
    raw[hdr::SortOrder] = static_cast<std::uint8_t>(sortCode);
    // Both change counts start at 1; the .PX and .VAL written by create copy this value.
    raw[hdr::ChangeCount1] = 1;
    raw[hdr::ChangeCount2] = 1;
    raw[hdr::Version] = static_cast<std::uint8_t>(version);
    raw[0x3E] = 0x1F;
    raw[0x3F] = 0x0F;
    // The unrounded length, while HeaderSize holds the rounded one.
    putLe16(raw.data() + hdr::RealHeaderSize, static_cast<std::uint32_t>(used));
    raw[0x56] = 0x20;
    std::size_t at = 0x58;
    if (dataHeader) {
        putLe16(raw.data() + 0x58, 0x0100u + static_cast<std::uint32_t>(version));
        putLe16(raw.data() + 0x5A, 0x0100u + static_cast<std::uint32_t>(version));
        putLe16(raw.data() + 0x64, static_cast<std::uint32_t>(n + 1));
        putLe16(raw.data() + 0x66, static_cast<std::uint32_t>(fieldNumbersAt - 0x58));
        putLe16(raw.data() + hdr::CodePage, static_cast<std::uint32_t>(o.codePage));
        at = 0x78;
    }
    for (const auto& f : fields) {
        raw[at++] = static_cast<std::uint8_t>(f.type);
        raw[at++] = static_cast<std::uint8_t>(f.size);
    }
    // Skips the 4 + 4n bytes, which stay zero.
    at += 4 + 4 * n;
    putName(raw, at, tableName, nameLen);
    at += nameLen;
    for (const auto& f : fields) {
        std::copy(f.name.begin(), f.name.end(), raw.begin() + static_cast<std::ptrdiff_t>(at));
        // The + 1 steps over the NUL already present in the zeroed buffer.
        at += f.name.size() + 1;
    }
    for (std::size_t i = 0; i < n; ++i) {
        putLe16(raw.data() + at,
                static_cast<std::uint32_t>(fieldNumbers.empty() ? static_cast<int>(i) + 1
                                                                : fieldNumbers[i]));
        at += 2;
    }
    std::copy(sortName.begin(), sortName.end(), raw.begin() + static_cast<std::ptrdiff_t>(at));
    at += sortName.size() + 1;
    // An empty index name copies nothing, and used counted no bytes for it.
    std::copy(indexName.begin(), indexName.end(), raw.begin() + static_cast<std::ptrdiff_t>(at));
    return raw;
}

// Holds the fixed part, a type/size pair per key field (the first keyCount fields), 4 bytes and
// the index name.
Bytes buildPxHeader(const std::vector<FieldDef>& fields, int keyCount, const CreateOptions& o,
                    int sortCode, const std::string& indexName) {
    const std::size_t nameLen = static_cast<std::size_t>(tableNameLength(o.version));
    const std::size_t used = 0x58 + 2 * static_cast<std::size_t>(keyCount) + 4 + nameLen;
    Bytes raw(roundHeader(used), 0);
    int keySize = 0;
    for (int i = 0; i < keyCount; ++i)
        keySize += storedSize(fields[static_cast<std::size_t>(i)]);
    // Index entries are 6 bytes longer than the key: a key of a single 10-byte field gives 16.
    putLe16(raw.data() + hdr::RecordSize, static_cast<std::uint32_t>(keySize + 6));
    putLe16(raw.data() + hdr::HeaderSize, static_cast<std::uint32_t>(raw.size()));
    raw[hdr::FileType] = 1;
    // Capped at 4 KiB: for example, a 16 KiB table still gets 4 here.
    raw[hdr::BlockKiB] = static_cast<std::uint8_t>(std::min(o.blockSizeKiB, 4));
    putLe16(raw.data() + hdr::IndexRoot, 1);
    putLe16(raw.data() + hdr::NumFields, static_cast<std::uint32_t>(keyCount));
    raw[hdr::SortOrder] = static_cast<std::uint8_t>(sortCode);
    raw[hdr::PxChange] = 1; // pairs with the table's change count 1
    raw[hdr::Version] = static_cast<std::uint8_t>(o.version);
    raw[hdr::AutoInc] = 1;
    putLe16(raw.data() + hdr::RealHeaderSize, static_cast<std::uint32_t>(used));
    std::size_t at = 0x58;
    for (int i = 0; i < keyCount; ++i) {
        raw[at++] = static_cast<std::uint8_t>(fields[static_cast<std::size_t>(i)].type);
        raw[at++] = static_cast<std::uint8_t>(fields[static_cast<std::size_t>(i)].size);
    }
    at += 4;
    putName(raw, at, indexName, nameLen);
    return raw;
}

namespace {

Bytes buildMbHeader() {
    // The header block of an empty blob file, with the constants the format fixes.
    Bytes raw(4096, 0);
    raw[0] = 0;
    // Only these fixed bytes are set; the rest of the 4096-byte block stays zero.
    putLe16(raw.data() + 1, 1);
    putLe16(raw.data() + 3, 1);
    const std::uint8_t constants[] = {0x82, 0x73, 0x02, 0x00, 0x29, 0x00, 0x00, 0x10,
                                      0x00, 0x10, 0x00, 0x10, 0x40, 0x00, 0x00, 0x08};
    std::copy(std::begin(constants), std::end(constants), raw.begin() + 5);
    putLe16(raw.data() + 0x29, 0x02A1);
    return raw;
}

} // namespace

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    File f = File::create(path, true);
    f.writeAt(0, bytes.data(), bytes.size());
    // Synced before the directory sync in create, so contents are on disk before the names are.
    f.sync();
}

namespace {

// Rewrites a file through a descriptor already open on it (and keeping its locks).
void rewriteFile(File& f, const Bytes& bytes) {
    // Truncating first leaves none of the old bytes past the end of a shorter new header.
    f.truncate(0);
    f.writeAt(0, bytes.data(), bytes.size());
    f.sync();
}

// The files of a table besides its .DB: the companions open finds and the table's journal.
// Nothing else that merely shares the stem.
std::vector<std::filesystem::path> companionFiles(const std::filesystem::path& db) {
    const TableFiles files = findTableFiles(db);
    auto out = files.companions();
    std::error_code ec;
    // An error from exists is taken as no journal.
    if (std::filesystem::exists(files.journal, ec)) out.push_back(files.journal);
    return out;
}

// Opens an existing .DB for replacing and holds both of its locks, so that no opener, in this
// process or another, can be using it: every open holds the open byte (shared, or exclusive
// for exclusive mode) for as long as it stays open. The .DB is rewritten in place rather than
// removed, so that an opener arriving meanwhile meets these locks instead of a fresh file.
File lockForReplace(const std::filesystem::path& db) {
    File f = File::open(db, true);
    // Both bytes must be free; if the open byte fails, the write byte is not tried. The locks last
    // as long as the returned File stays open.
    if (!f.tryLock(kOpenLockByte, true) || !f.tryLock(kWriteLockByte, true))
        throw Error(Error::Kind::Locked, db, "cannot replace the table: it is in use");
    return f;
}

void removeFiles(const std::vector<std::filesystem::path>& files) {
    for (const auto& p : files) {
        std::error_code ec;
        // A file that is already gone is no error; the first real failure throws and leaves the
        // later files in place.
        std::filesystem::remove(p, ec);
        if (ec) throw Error(Error::Kind::Io, p, "cannot remove: " + ec.message());
    }
}

} // namespace

void Table::create(const std::filesystem::path& path, const std::vector<FieldDef>& input,
                   int keyFieldCount, const CreateOptions& o) {
    // Every check comes before any file is touched, so a refused call leaves an existing table as
    // it was.
    if (input.empty() || input.size() > 255) invalid(path, "a table needs 1 to 255 fields");
    if (keyFieldCount < 0 || keyFieldCount > static_cast<int>(input.size()))
        invalid(path, "key field count " + std::to_string(keyFieldCount) + " is out of range");
    const int v = o.version;
    // Accepts version 4 and 5 through 12; for example, 3 and 13 are refused.
    if (!(v == 4 || (v >= 5 && v <= 0x0C)))
        invalid(path, "cannot create tables of version ID " + std::to_string(v) +
                          " (use 4, 9, 11 or 12)");
    if (o.blockSizeKiB < 1 || o.blockSizeKiB > 32) invalid(path, "block size must be 1 to 32 KiB");
    TextCodec codec(o.codePage); // refuses a code page iconv does not know
    (void)codec;
    // Copied so that default sizes can be filled in.
    std::vector<FieldDef> fields = input;
    std::set<std::string> names;
    int recordSize = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        FieldDef& f = fields[i];
        const std::string label = "field " + std::to_string(i + 1) + " ('" + f.name + "')";
        if (f.name.empty() || f.name.size() > 25 || f.name.find('\0') != std::string::npos)
            invalid(path, label + ": a field name has 1 to 25 characters");
        // Names clash regardless of case: "ID" and "id" are the same name.
        if (!names.insert(asciiLower(f.name)).second)
            invalid(path, label + ": the name is used twice");
        if (!isKnownFieldType(static_cast<std::uint8_t>(f.type)))
            invalid(path, label + ": unknown type");
        // Size 0 makes storedSize give the type's fixed size.
        const int natural = storedSize(FieldDef{"", f.type, 0});
        switch (f.type) {
        case FieldType::Alpha:
        case FieldType::Bytes:
            if (f.size < 1 || f.size > 255) invalid(path, label + ": size must be 1 to 255");
            break;
        case FieldType::Bcd:
            // For BCD, size holds the number of decimals.
            if (f.size < 0 || f.size > 32) invalid(path, label + ": BCD decimals must be 0 to 32");
            break;
        case FieldType::Memo:
        case FieldType::Blob:
        case FieldType::FmtMemo:
        case FieldType::Ole:
        case FieldType::Graphic:
            // Size 0 means the minimum, 10. Key fields are the first keyFieldCount fields, so a
            // blob field there is refused.
            if (f.size == 0) f.size = 10;
            if (f.size < 10 || f.size > 250)
                invalid(path, label + ": blob size (leader + 10) must be 10 to 250");
            if (static_cast<int>(i) < keyFieldCount)
                invalid(path, label + ": a blob field cannot be part of the key");
            break;
        default:
            // Fixed-size types take 0 as their own size and refuse any other value.
            if (f.size == 0) f.size = natural;
            if (f.size != natural)
                invalid(path, label + ": a " + std::string(fieldTypeName(f.type)) +
                                  " field has size " + std::to_string(natural));
        }
        recordSize += storedSize(f);
    }
    // A record must fit a block less 6 bytes: a 2 KiB block allows at most 2042.
    if (recordSize > o.blockSizeKiB * 1024 - 6)
        invalid(path, "records of " + std::to_string(recordSize) + " bytes do not fit a " +
                          std::to_string(o.blockSizeKiB) + " KiB block");
    int sortCode = -1;
    std::string sortName;
    // For example, "ansiintl" matches and is stored as "ANSIINTL".
    for (const auto& so : kSortOrders)
        if (asciiLower(so.name) == asciiLower(o.sortOrder)) {
            sortCode = so.code;
            sortName = so.name;
        }
    if (sortCode < 0) invalid(path, "unknown sort order \"" + o.sortOrder + "\"");
    std::vector<FieldCheck> checks;
    for (const FieldPicture& p : o.pictures) {
        // Field numbers count from 1; an out-of-range number is refused even with an empty
        // picture.
        if (p.fieldNumber < 1 || p.fieldNumber > static_cast<int>(fields.size()))
            invalid(path, "picture for field number " + std::to_string(p.fieldNumber) +
                              ", which does not exist");
        // Empty pictures are dropped; what remains goes to the .VAL in field order.
        if (p.picture.empty()) continue;
        FieldCheck c;
        c.fieldNumber = p.fieldNumber;
        c.picture = p.picture;
        checks.push_back(c);
    }
    std::sort(checks.begin(), checks.end(), [](const FieldCheck& a, const FieldCheck& b) {
        return a.fieldNumber < b.fieldNumber;
    });

    std::error_code ec;
    // A bare file name means the current directory.
    const auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    File replaced; // the old .DB, locked until the new table is complete
    WriteWindow window;
    // An error from exists is taken as no table.
    if (std::filesystem::exists(path, ec)) {
        if (!o.overwrite) invalid(path, "a table of that name already exists");
        replaced = lockForReplace(path);
        // Replacing is a write like any other: never while the host application has it in use.
        window.open(path, {&replaced});
        // The old .DB stays locked and is rewritten in place, while its companions and journal are
        // removed before any new file is written.
        removeFiles(companionFiles(path));
    }
    const std::string stem = path.stem().string();
    const bool hasBlobs = std::any_of(fields.begin(), fields.end(),
                                      [](const FieldDef& f) { return isBlobType(f.type); });
    // Each companion is named after the stem, in the same directory, with an upper-case extension.
    auto sibling = [&](const char* ext) { return dir / (stem + ext); };
    std::vector<std::filesystem::path> created;
    try {
        const Bytes db =
            buildDbHeader(fields, keyFieldCount, o, sortCode, sortName, path.filename().string());
        // Listed before writing, so a failure also removes a partly written file, the replaced .DB
        // included.
        created.push_back(path);
        if (replaced.isOpen())
            rewriteFile(replaced, db);
        else
            writeFile(path, db);
        if (keyFieldCount > 0) {
            created.push_back(sibling(".PX"));
            writeFile(created.back(),
                      buildPxHeader(fields, keyFieldCount, o, sortCode, stem + ".PX"));
        }
        if (hasBlobs) {
            created.push_back(sibling(".MB"));
            writeFile(created.back(), buildMbHeader());
        }
        if (!checks.empty()) {
            created.push_back(sibling(".VAL"));
            // Takes the change count from the new header so that the .VAL matches it.
            writeFile(created.back(), buildValFile(checks, fields, v, db[hdr::ChangeCount2]));
        }
        // Syncs once after all files, so that their directory entries persist.
        syncDirectory(dir);
    } catch (...) {
        // Removal errors are ignored; the original exception is rethrown.
        for (const auto& p : created)
            std::filesystem::remove(p, ec);
        throw;
    }
}

} // namespace ravelda::engine
