// Records: values to bytes and back, blob fields through the .MB file.
#include "engine/bytes.h"
#include "engine/error.h"
#include "engine/fieldcodec.h"
#include "engine/tablestate.h"

#include <cstring>

namespace ravelda::engine {

namespace {
// Blob blocks in the .MB are this size: new blocks start on a multiple of it, and a sub-allocated
// slot's data must end within one.
constexpr std::uint32_t kMbBlock = 4096;
// Stored before a graphic's 4-byte length; readBlob drops those 8 bytes again.
constexpr char kGraphicPrefix[4] = {1, 0, 0, 1};
} // namespace

Bytes Table::State::encodeRecord(const std::vector<Value>& row, const std::uint8_t* old) {
    if (row.size() != fields.size())
        throw Error(Error::Kind::InvalidArgument, dbPath,
                    "a row needs " + std::to_string(fields.size()) + " values, not " +
                        std::to_string(row.size()));
    Bytes rec(static_cast<std::size_t>(recordSize), 0);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        std::uint8_t* out = rec.data() + offsets[i];
        try {
            Value v = coerceValue(f, row[i]);
            if (f.type == FieldType::AutoInc) {
                if (v.isNull()) {
                    // A null AutoInc takes the header counter plus one and advances the counter.
                    // An explicit larger value raises the counter: with the counter at 10, an
                    // explicit 15 makes the next null 16, while 7 leaves it at 10.
                    const std::uint32_t next = dbh.autoInc() + 1;
                    v = Value::integer(next);
                    dbh.setU32(hdr::AutoInc, next);
                } else if (v.asInteger() > static_cast<std::int64_t>(dbh.autoInc())) {
                    dbh.setU32(hdr::AutoInc, static_cast<std::uint32_t>(v.asInteger()));
                }
            }
            if (isBlobType(f.type)) {
                // An unchanged blob keeps its place in the .MB instead of being stored anew.
                bool same = false;
                if (old) {
                    try {
                        same = decodeValue(static_cast<int>(i), old) == v;
                    } catch (const Error&) {
                        same = false;
                    }
                }
                // Copies the whole field, leader and reference, so the row keeps pointing at the
                // existing .MB data.
                if (same)
                    std::memcpy(out, old + offsets[i], static_cast<std::size_t>(f.size));
                else
                    writeBlob(f, v, out);
            } else
                encodeField(f, v, out);
        } catch (const Error& e) {
            if (e.file().empty()) throw Error(e.kind(), dbPath, e.problem());
            throw;
        }
    }
    return rec;
}

std::vector<Value> Table::State::decodeRecord(const std::uint8_t* p) {
    std::vector<Value> row;
    row.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        row.push_back(decodeValue(static_cast<int>(i), p));
    return row;
}

Value Table::State::decodeValue(int i, const std::uint8_t* p) {
    const FieldDef& f = fields[static_cast<std::size_t>(i)];
    const std::uint8_t* at = p + offsets[static_cast<std::size_t>(i)];
    if (isBlobType(f.type)) return readBlob(f, at);
    return decodeField(f, at);
}

Value Table::State::readBlob(const FieldDef& f, const std::uint8_t* p) {
    const BlobRef ref = blobRefOf(f, p);
    // The last 10 bytes of a blob field are its reference; the leader before them holds the start
    // of the value, or all of it when it fits.
    const std::size_t leader = static_cast<std::size_t>(f.size - 10);
    auto make = [&](std::string bytes) {
        return f.type == FieldType::Memo ? Value::text(std::move(bytes))
                                         : Value::binary(std::move(bytes));
    };
    if (ref.length == 0) return Value();
    auto corrupt = [&](const std::string& what) -> Error {
        return Error(Error::Kind::Corrupt, mbPath.empty() ? dbPath : mbPath,
                     "blob of field '" + f.name + "': " + what);
    };
    // A zero offset with a zero index means the value lives in the leader alone.
    if (ref.offset == 0 && ref.index == 0) {
        if (ref.length > leader)
            throw corrupt("length " + std::to_string(ref.length) + " exceeds the field's leader");
        return make(std::string(reinterpret_cast<const char*>(p), ref.length));
    }
    if (!mb.isOpen()) {
        // The table then opens read-only saying so, and the other fields stay readable.
        if (blobFileMissing) return Value();
        throw Error(Error::Kind::Corrupt, dbPath,
                    "field '" + f.name + "' refers to a blob file (.MB) that is missing");
    }
    const std::uint64_t size = mb.size();
    std::uint8_t head[12] = {};
    if (ref.offset + 12 > size)
        throw corrupt("offset " + std::to_string(ref.offset) + " is beyond the end of the file");
    mb.readExact(ref.offset, head, sizeof head);
    std::string data;
    // An index of 0xFF marks a whole-block blob: byte 0 is 2, the length at byte 3 must match the
    // record's, and the data begins at byte 9.
    if (ref.index == 0xFF) {
        if (head[0] != 2)
            throw corrupt("block at " + std::to_string(ref.offset) + " is not a blob block");
        const std::uint32_t len = le32(head + 3);
        if (len != ref.length)
            throw corrupt("the record and the blob block disagree on its length");
        if (ref.offset + 9 + static_cast<std::uint64_t>(len) > size)
            throw corrupt("blob runs past the end of the file");
        data.resize(len);
        mb.readExact(ref.offset + 9, data.data(), len);
    } else {
        // Otherwise a sub-allocated block (byte 0 is 3) holds up to 64 slots of 5 bytes each,
        // starting at byte 12.
        if (head[0] != 3)
            throw corrupt("block at " + std::to_string(ref.offset) +
                          " is not a sub-allocated blob block");
        if (ref.index >= 64) throw corrupt("slot " + std::to_string(ref.index) + " does not exist");
        std::uint8_t slot[5];
        mb.readExact(ref.offset + 12 + 5 * ref.index, slot, sizeof slot);
        if (slot[0] == 0) throw corrupt("slot " + std::to_string(ref.index) + " is free");
        // Slot byte 0 gives the data's offset in 16-byte units, and the length is (byte 1 − 1) ×
        // 16 + byte 4, or zero when byte 1 is 0; byte 1 = 3 and byte 4 = 5 give 37 bytes.
        const std::uint32_t dataOff = static_cast<std::uint32_t>(slot[0]) * 16;
        const std::uint32_t len =
            slot[1] == 0 ? 0 : (static_cast<std::uint32_t>(slot[1]) - 1) * 16 + slot[4];
        if (len != ref.length) throw corrupt("the record and the blob slot disagree on its length");
        if (dataOff + len > kMbBlock || ref.offset + dataOff + len > size)
            throw corrupt("blob runs past its block");
        data.resize(len);
        mb.readExact(ref.offset + dataOff, data.data(), len);
    }
    if (f.type == FieldType::Graphic && data.size() >= 8) data.erase(0, 8);
    return make(std::move(data));
}

void Table::State::writeBlob(const FieldDef& f, const Value& v, std::uint8_t* out) {
    const std::size_t leader = static_cast<std::size_t>(f.size - 10);
    std::memset(out, 0, static_cast<std::size_t>(f.size));
    // Null and empty values leave the field all zero, which readBlob reads back as null (length
    // 0).
    if (v.isNull()) return;
    const std::string& bytes = v.kind() == Value::Kind::Text ? v.asText() : v.asBinary();
    if (bytes.empty()) return;
    std::memcpy(out, bytes.data(), std::min(leader, bytes.size()));
    // The leader always receives the value's first bytes. Only a non-graphic value that fits in
    // the leader stays inline, with its length stored beside a zero reference.
    if (bytes.size() <= leader && f.type != FieldType::Graphic) {
        putLe32(out + leader + 4, static_cast<std::uint32_t>(bytes.size()));
        return;
    }
    if (!mb.isOpen())
        throw Error(Error::Kind::Unsupported, dbPath,
                    "field '" + f.name + "' needs the blob file (.MB), which is missing");
    std::string payload;
    if (f.type == FieldType::Graphic) {
        payload.assign(kGraphicPrefix, 4);
        std::uint8_t len[4];
        putLe32(len, static_cast<std::uint32_t>(bytes.size()));
        payload.append(reinterpret_cast<const char*>(len), 4);
    }
    payload += bytes;
    // The size is a 9-byte block header plus the payload, rounded up to whole blocks: a 5000-byte
    // payload needs 5009 bytes, so 8192 (two blocks). The block count must fit the 16-bit field at
    // byte 1.
    const std::uint64_t blockLen = (9 + payload.size() + kMbBlock - 1) / kMbBlock * kMbBlock;
    if (blockLen / kMbBlock > 0xFFFF)
        throw Error(Error::Kind::InvalidArgument, dbPath,
                    "blob of field '" + f.name + "' is too large");
    // The new block goes at the first block boundary at or after the current end, which also keeps
    // its low byte zero for the 0xFF index mark.
    const std::uint64_t off = (mbSize + kMbBlock - 1) / kMbBlock * kMbBlock;
    if (off > 0xFFFFFF00u) throw Error(Error::Kind::Unsupported, mbPath, "the blob file is full");
    Bytes block(static_cast<std::size_t>(blockLen), 0);
    block[0] = 2;
    putLe16(block.data() + 1, static_cast<std::uint32_t>(blockLen / kMbBlock));
    putLe32(block.data() + 3, static_cast<std::uint32_t>(payload.size()));
    putLe16(block.data() + 7, 1);
    std::memcpy(block.data() + 9, payload.data(), payload.size());
    // The block is queued, not written yet; mbSize advances so that a later blob in the same write
    // lands after it.
    mbWrites.emplace_back(off, std::move(block));
    mbSize = off + blockLen;
    putLe32(out + leader, static_cast<std::uint32_t>(off) | 0xFF);
    putLe32(out + leader + 4, static_cast<std::uint32_t>(payload.size()));
    putLe16(out + leader + 8, 1);
}

} // namespace ravelda::engine
