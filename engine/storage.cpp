// Files, locks, change detection, block access and the write transaction of an open table.
#include "engine/bytes.h"
#include "engine/check.h"
#include "engine/durability.h"
#include "engine/error.h"
#include "engine/journal.h"
#include "engine/scopeguard.h"
#include "engine/secondary.h"
#include "engine/tablefiles.h"
#include "engine/tablestate.h"
#include "engine/valfile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace ravelda::engine {

namespace {

constexpr auto kLockTimeout = std::chrono::seconds(20);
// Seconds within which a file's modification time may not have moved past an earlier write.
constexpr std::int64_t kCoarseTimeSteps = 2;

bool hasWriteBits(const std::filesystem::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return false;
    if ((st.st_mode & 0222) == 0) return false;
    return ::access(p.c_str(), W_OK) == 0;
}

template <typename TryFn>
void pollLock(TryFn tryFn, const std::filesystem::path& file, const char* what) {
    const auto deadline = std::chrono::steady_clock::now() + kLockTimeout;
    auto pause = std::chrono::microseconds(200);
    while (!tryFn()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw Error(Error::Kind::Locked, file, what);
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
}

} // namespace

Table::State::State() : Store(*this) {}

Table::State::~State() {
    if (db.isOpen()) {
        db.unlock(kOpenLockByte);
    }
}

namespace {
// Whether a descriptor still reads the file that its path names now.
bool stillAt(const File& f, const std::filesystem::path& p) {
    struct stat open {
    }, named{};
    return ::fstat(f.fd(), &open) == 0 && ::stat(p.c_str(), &named) == 0 &&
           open.st_ino == named.st_ino && open.st_dev == named.st_dev;
}
} // namespace

bool Table::State::filesUnchangedSince(const TableFiles& now) const {
    if (!(now.px == pxPath && now.mb == mbPath && now.val == valPath &&
          now.secondaryIndexes == secondaryIndexes && stillAt(db, dbPath) &&
          (!px.isOpen() || stillAt(px, pxPath)) && (!mb.isOpen() || stillAt(mb, mbPath))))
        return false;
    for (const auto& ix : secondaries)
        if ((ix->db.isOpen() && !stillAt(ix->db, ix->dbPath)) ||
            (ix->px.isOpen() && !stillAt(ix->px, ix->pxPath)))
            return false;
    return true;
}

std::unique_ptr<Table::State> Table::State::openFiles(const std::filesystem::path& path,
                                                      const OpenOptions& options) {
    // A table replaced between listing its files and taking the open lock (a replacement holds
    // that lock while it works) is opened again, so nothing reads through removed files.
    for (int attempt = 0;; ++attempt) {
        auto s = openFilesOnce(path, options);
        if (s->filesUnchangedSince(findTableFiles(path))) {
            s->loadOpened();
            if (options.mode == OpenMode::Exclusive) {
                if (auto refusal = sharingRefusal(path)) throw *refusal;
            } else if (s->canModify && options.mode == OpenMode::ReadWrite) {
                s->lookAtSharing();
            }
            return s;
        }
        if (attempt == 3)
            throw Error(Error::Kind::Locked, path, "the table keeps being replaced while opening");
    }
}

std::unique_ptr<Table::State> Table::State::openFilesOnce(const std::filesystem::path& path,
                                                          const OpenOptions& options) {
    auto s = std::make_unique<State>();
    s->options = options;
    s->dbPath = path;
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        throw Error(Error::Kind::Io, path, "cannot reach the table: " + ec.message());
    if (!std::filesystem::is_regular_file(st))
        throw Error(Error::Kind::NotFound, path, "table not found");
    const TableFiles files = findTableFiles(path);
    s->pxPath = files.px;
    s->mbPath = files.mb;
    s->valPath = files.val;
    s->secondaryIndexes = files.secondaryIndexes;
    s->journalPath = files.journal;
    const auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");

    std::string reason;
    if (options.mode == OpenMode::ReadOnly)
        reason = "the table was opened read-only";
    else if (!hasWriteBits(path))
        reason = "the file " + path.string() + " is read-only";
    else if (!hasWriteBits(dir))
        reason = "the folder " + dir.string() + " is read-only";
    else if (!s->pxPath.empty() && !hasWriteBits(s->pxPath))
        reason = "the file " + s->pxPath.string() + " is read-only";
    else if (!s->mbPath.empty() && !hasWriteBits(s->mbPath))
        reason = "the file " + s->mbPath.string() + " is read-only";
    for (const auto& p : s->secondaryIndexes)
        if (reason.empty() && !hasWriteBits(p)) reason = "the file " + p.string() + " is read-only";
    s->writableFiles = reason.empty();
    if (s->writableFiles) {
        try {
            s->db = File::open(path, true);
        } catch (const Error& e) {
            if (e.kind() != Error::Kind::ReadOnly) throw;
            s->writableFiles = false;
            reason = "the file " + path.string() + " is read-only";
        }
    }
    if (!s->db.isOpen()) s->db = File::open(path, false);
    if (!s->pxPath.empty()) s->px = File::open(s->pxPath, s->writableFiles);
    if (!s->mbPath.empty()) s->mb = File::open(s->mbPath, s->writableFiles);
    s->openSecondaries();
    s->readOnlyReason = reason;

    if (options.mode == OpenMode::Exclusive) {
        if (!s->writableFiles)
            throw Error(Error::Kind::ReadOnly, path,
                        "cannot open exclusively: " + s->readOnlyReason);
        if (!s->db.tryLock(kOpenLockByte, true))
            throw Error(Error::Kind::Locked, path, "the table is in use by another process");
        s->exclusiveHeld = true;
    } else if (!s->db.tryLock(kOpenLockByte, false)) {
        throw Error(Error::Kind::Locked, path, "the table is open exclusively by another process");
    }
    return s;
}

void Table::State::loadOpened() {
    lockShared();
    const ScopeGuard unlock([this] { unlockShared(); });
    rollbackIfHot(false);
    loadStructure(true);
}

void Table::State::readHeaders(Header& dbOut, std::optional<Header>& pxOut) {
    dbOut = readHeader(db, HeaderOf::Table);
    pxOut.reset();
    if (px.isOpen() && dbOut.kind == FileKind::Keyed) {
        Header p = readHeader(px, HeaderOf::PrimaryIndex);
        if (p.numFields != dbOut.keyFields)
            throw Error(Error::Kind::Corrupt, pxPath,
                        "index has " + std::to_string(p.numFields) + " key fields, the table " +
                            std::to_string(dbOut.keyFields));
        for (int i = 0; i < p.numFields; ++i) {
            const auto& a = p.fields[static_cast<std::size_t>(i)];
            const auto& b = dbOut.fields[static_cast<std::size_t>(i)];
            if (a.type != b.type || a.size != b.size)
                throw Error(Error::Kind::Corrupt, pxPath,
                            "key field " + std::to_string(i + 1) +
                                " does not match the table's field");
        }
        if (p.indexLevels() > 16)
            throw Error(Error::Kind::Corrupt, pxPath,
                        "index claims " + std::to_string(p.indexLevels()) + " levels");
        if (p.indexLevels() > 0 && (p.indexRoot() < 1 || p.indexRoot() > p.totalBlocks()))
            throw Error(Error::Kind::Corrupt, pxPath, "index root block is outside the file");
        pxOut = std::move(p);
    }
}

void Table::State::loadStructure(bool initial) {
    Header d;
    std::optional<Header> p;
    readHeaders(d, p);
    if (!initial) {
        bool same = d.fields.size() == fields.size() && d.keyFields == keyFields;
        for (std::size_t i = 0; same && i < fields.size(); ++i)
            same = d.fields[i] == fields[i];
        if (!same)
            throw Error(Error::Kind::Corrupt, dbPath,
                        "the table's structure changed while it was open; reopen it");
    }
    dbh = std::move(d);
    pxh = std::move(p);
    if (initial) {
        fields = dbh.fields;
        keyFields = dbh.kind == FileKind::Keyed ? dbh.keyFields : 0;
        setLayout();
        // Tables from before code pages were recorded come from DOS.
        codePage = options.codePage
                       ? options.codePage
                       : (dbh.codePage ? dbh.codePage : (dbh.version < 5 ? 437 : 1252));
        try {
            codec = std::make_unique<TextCodec>(codePage);
        } catch (const Error&) {
            throw Error(Error::Kind::Unsupported, dbPath,
                        "code page " + std::to_string(codePage) + " is not supported");
        }
        // Without an Alpha key field every order is byte order; the code page still decides
        // case folding for case-insensitive locates.
        collation = Collation::forSortOrder(keyHasAlpha ? dbh.sortOrderName : "ascii",
                                            keyHasAlpha ? dbh.sortOrderCode : 0, codePage);
        if (!valPath.empty()) {
            try {
                File v = File::open(valPath, false);
                Bytes bytes(static_cast<std::size_t>(std::min<std::uint64_t>(v.size(), 1u << 20)));
                v.readExact(0, bytes.data(), bytes.size());
                checks = parseValFile(bytes, fields, valPath);
            } catch (const Error& e) {
                checksError = e.what();
                checks.clear();
            }
        }
        blobFileMissing =
            !mb.isOpen() && std::any_of(fields.begin(), fields.end(),
                                        [](const FieldDef& f) { return isBlobType(f.type); });
    }
    resetCaches();
    loadSecondaries();
    if (initial) {
        const auto unkept = std::find_if(secondaries.begin(), secondaries.end(),
                                         [](const auto& ix) { return !ix->maintainable(); });
        if (readOnlyReason.empty()) {
            if (blobFileMissing)
                readOnlyReason = "the blob file (.MB) of " + dbPath.string() +
                                 " is missing: blob fields stored in it read as empty";
            else if (keyFields > 0 && !px.isOpen())
                readOnlyReason = "the primary index (.PX) of " + dbPath.string() + " is missing";
            else if (unkept != secondaries.end())
                readOnlyReason = (*unkept)->info.problem;
            else if (!collation.supported())
                readOnlyReason = "the sort order \"" + collation.name() +
                                 "\" of the key is not supported for writing";
            else if (dbh.u8(0x14) != 0 || dbh.u8(0x2A) != 0)
                readOnlyReason = "the table is marked as needing a rebuild";
        }
        canModify = readOnlyReason.empty();
    }
    rememberFileState();
    ++generation;
}

std::string Table::State::currentSignature() const {
    Bytes fixed(hdr::FixedSize);
    const std::size_t n = db.readAt(0, fixed.data(), fixed.size());
    std::string s(reinterpret_cast<const char*>(fixed.data()), n);
    s += db.stamp(); // the .PX changes only together with the .DB
    return s;
}

void Table::State::rememberFileState() {
    signature = currentSignature();
    seenStamp = db.statStamp();
}

bool Table::State::mayHaveChanged() const {
    // One stat tells of any write by anyone (the host's engine too, which may leave the header
    // alone): its size or modification time moves. The time moves in coarse steps, though, so a
    // second write within the step of the last one seen leaves it as it was; while that step
    // may still be the current one, the header is read as well (every write of ours raises its
    // change count first).
    const File::Stamp now = db.statStamp();
    if (!(now == seenStamp)) return true;
    timespec clock{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &clock); // no system call: read from the vDSO
    const std::int64_t age = static_cast<std::int64_t>(clock.tv_sec) - now.seconds;
    if (age >= 0 && age > kCoarseTimeSteps) return false;
    return currentSignature() != signature;
}

void Table::State::lockShared() {
    pollLock([&] { return db.tryLock(kWriteLockByte, false); }, dbPath,
             "the table is being written by another process (timed out waiting)");
}

void Table::State::unlockShared() {
    db.unlock(kWriteLockByte);
}

void Table::State::lockExclusive() {
    pollLock([&] { return db.tryLock(kWriteLockByte, true); }, dbPath,
             "the table is locked by another process (timed out waiting)");
}

void Table::State::unlockExclusive() {
    db.unlock(kWriteLockByte);
}

std::vector<File*> Table::State::ownFiles() {
    std::vector<File*> files{&db};
    if (px.isOpen()) files.push_back(&px);
    if (mb.isOpen()) files.push_back(&mb);
    for (const auto& ix : secondaries)
        for (File* f : {&ix->db, &ix->px})
            if (f->isOpen()) files.push_back(f);
    return files;
}

std::vector<Store*> Table::State::stores() {
    std::vector<Store*> out{this};
    for (const auto& ix : secondaries)
        out.push_back(ix.get());
    return out;
}

void Table::State::lookAtSharing() {
    const auto refusal = sharingRefusal(dbPath);
    sharingProblem = refusal ? refusal->problem() : std::string();
}

std::string Table::State::whyNoRollback() const {
    const auto dir =
        journalPath.parent_path().empty() ? std::filesystem::path(".") : journalPath.parent_path();
    if (!hasWriteBits(dir)) return "the folder " + dir.string() + " is read-only";
    for (const auto* p : {&dbPath, &pxPath, &mbPath})
        if (!p->empty() && !hasWriteBits(*p)) return "the file " + p->string() + " is read-only";
    for (const auto& p : secondaryIndexes)
        if (!hasWriteBits(p)) return "the file " + p.string() + " is read-only";
    return {};
}

void Table::State::rollbackIfHot(bool haveExclusive) {
    std::error_code ec;
    if (!std::filesystem::exists(journalPath, ec)) return;
    const std::string blocked = whyNoRollback();
    if (!blocked.empty())
        throw Error(Error::Kind::ReadOnly, dbPath,
                    "an interrupted write left " + journalPath.filename().string() +
                        " to be rolled back, which needs write access, but " + blocked);
    // Invariant: a journal only ever restores the files of its own table.
    const auto rollBack = [&](const std::vector<File*>& files) {
        if (std::filesystem::exists(journalPath, ec) &&
            rollBackJournal(journalPath, dbPath.filename().string(), files))
            recovered = true;
        for (Store* st : stores()) {
            st->dbCache.clear();
            st->pxCache.clear();
        }
    };
    if (haveExclusive) { // within a write, whose window is held on the table's own descriptors
        rollBack(ownFiles());
        return;
    }
    // Any opener recovers, also a reader whose descriptors are read-only: the rollback is a
    // write, so it runs in a window of its own, through writable descriptors of its own where
    // ours are read-only. Their exclusive lock conflicts with our shared one like anyone
    // else's, so that one is released first.
    const auto inOwnWindow = [&] {
        std::vector<File> writable;
        std::vector<File*> files = ownFiles();
        if (!db.writable()) {
            writable.reserve(files.size());
            for (File*& f : files)
                f = &writable.emplace_back(File::open(f->path(), true));
        }
        File& locker = *files.front();
        pollLock([&] { return locker.tryLock(kWriteLockByte, true); }, dbPath,
                 "the table is locked by another process (timed out waiting)");
        const ScopeGuard unlock([&] { locker.unlock(kWriteLockByte); });
        WriteWindow rollbackWindow;
        try {
            rollbackWindow.open(dbPath, files);
        } catch (const Error& e) {
            throw Error(e.kind(), dbPath,
                        "an interrupted write left " + journalPath.filename().string() +
                            " to be rolled back first, but " + e.problem());
        }
        rollBack(files);
    };
    unlockShared();
    try {
        inOwnWindow();
    } catch (...) {
        lockShared();
        throw;
    }
    lockShared();
}

bool Table::State::revalidate() {
    // Any write, finished or not, changes the stamp or (ours, first of all) the header.
    if (!mayHaveChanged()) return false;
    rollbackIfHot(writing);
    loadStructure(false);
    return true;
}

void Table::State::beginRead() {
    // Invariant: every write changes the file's stamp, and every write of ours the header (its
    // change count) before any other byte, so files that look unchanged leave the cache holding
    // every commit; the look costs one stat and needs no lock.
    if (!mayHaveChanged()) return;
    lockShared();
    ScopeGuard unlock([this] { unlockShared(); });
    revalidate();
    unlock.dismiss(); // held until the read operation ends
    readLocked = true;
}

bool Table::State::lockForRead() {
    if (writing) return false;
    if (readDepth > 0) {
        if (!readLocked) {
            lockShared();
            ScopeGuard unlock([this] { unlockShared(); });
            revalidate();
            unlock.dismiss(); // held until the read operation ends
            readLocked = true;
        }
        return false;
    }
    lockShared();
    ScopeGuard unlock([this] { unlockShared(); });
    revalidate();
    unlock.dismiss(); // the caller releases it after this one read
    return true;
}

void Table::State::dropWrite() {
    for (Store* st : stores())
        st->txn = Txn{};
    writing = false;
    mbWrites.clear();
    mbSize = 0;
}

void Table::State::begin() {
    if (!canModify) throw Error(Error::Kind::ReadOnly, dbPath, "cannot modify: " + readOnlyReason);
    lockExclusive();
    ScopeGuard undo([this] {
        dropWrite();
        window.close();
        unlockExclusive();
    });
    window.lock(dbPath, ownFiles());
    // Invariant: the host's lock files are looked for only once the window's locks are held.
    if (auto refusal = sharingRefusal(dbPath)) {
        sharingProblem = refusal->problem();
        throw *refusal;
    }
    sharingProblem.clear();
    rollbackIfHot(true);
    if (currentSignature() != signature) loadStructure(false);
    dropWrite();
    writing = true;
    mbSize = mb.isOpen() ? mb.size() : 0;
    verifyBeforeWrite();
    undo.dismiss();
}

void Table::State::verifyBeforeWrite() {
    if (verifiedSignature == signature) return;
    for (Store* st : stores())
        if (st->dbh.totalBlocks() > kFullCheckBeforeWriteBlocks ||
            (st->pxh && st->pxh->totalBlocks() > kFullCheckBeforeWriteBlocks))
            return;
    const auto found = checkState(*this);
    if (!found.empty())
        throw Error(Error::Kind::Corrupt, found.front().file,
                    "refusing to write into a damaged table: " + found.front().message);
    verifiedSignature = signature;
}

void Table::State::abort() {
    dropWrite();
    const ScopeGuard unlock([this] {
        window.close();
        unlockExclusive();
    });
    loadStructure(false);
}

void Table::State::commit() {
    struct Write {
        File* file;
        int fileIndex;
        std::uint64_t offset;
        const Bytes* data;
    };
    try {
        updateSecondaries();
    } catch (...) {
        abort();
        throw;
    }
    // Counters that tell other readers (and the host application) that the table changed.
    dbh.setU8(hdr::ChangeCount1, dbh.u8(hdr::ChangeCount1) + 1);
    txn.dbHeader = true;
    int pxRaise = 0;
    if (pxh && (txn.pxHeader || !txn.px.empty())) {
        pxh->setU8(hdr::PxChange, pxh->u8(hdr::PxChange) + 1);
        txn.pxHeader = true;
        pxRaise = 1;
    }
    for (const auto& ix : secondaries)
        ix->raiseChangeCounts(pxRaise);
    std::vector<Write> writes;
    Journal j;
    auto fileIndex = [&](File& f) {
        const std::string name = f.path().filename().string();
        for (std::size_t i = 0; i < j.files.size(); ++i)
            if (j.files[i].name == name) return static_cast<int>(i);
        j.files.push_back(JournalFile{name, f.size()});
        return static_cast<int>(j.files.size() - 1);
    };
    // Invariant: the .DB header, with its change count, is the first range every commit writes.
    for (Store* st : stores()) {
        if (st->txn.dbHeader) {
            const int dbIdx = fileIndex(st->db);
            writes.push_back({&st->db, dbIdx, 0, &st->dbh.raw});
            for (auto& [n, b] : st->txn.db)
                writes.push_back({&st->db, dbIdx, st->dbBlockOffset(n), b.get()});
        }
        if (st->pxh && st->txn.pxHeader) {
            const int pxIdx = fileIndex(st->px);
            writes.push_back({&st->px, pxIdx, 0, &st->pxh->raw});
            for (auto& [n, b] : st->txn.px)
                writes.push_back({&st->px, pxIdx, st->pxBlockOffset(n), b.get()});
        }
    }
    if (!mbWrites.empty()) {
        const int mbIdx = fileIndex(mb);
        for (auto& [off, b] : mbWrites)
            writes.push_back({&mb, mbIdx, off, &b});
    }
    // A file that emptied loses every block; keep what is cut off so it can come back.
    auto keepTail = [&](File& f, std::uint64_t headerSize) {
        const int idx = fileIndex(f);
        const std::uint64_t orig = j.files[static_cast<std::size_t>(idx)].originalSize;
        if (orig <= headerSize) return;
        JournalEntry e;
        e.file = idx;
        e.offset = headerSize;
        e.old.resize(static_cast<std::size_t>(orig - headerSize));
        f.readExact(headerSize, e.old.data(), e.old.size());
        j.entries.push_back(std::move(e));
    };
    for (Store* st : stores()) {
        if (!st->txn.truncateToHeader) continue;
        keepTail(st->db, static_cast<std::uint64_t>(st->dbh.headerSize));
        if (st->pxh) keepTail(st->px, static_cast<std::uint64_t>(st->pxh->headerSize));
    }
    for (const Write& w : writes) {
        const std::uint64_t orig = j.files[static_cast<std::size_t>(w.fileIndex)].originalSize;
        if (w.offset >= orig) continue;
        const std::size_t len =
            static_cast<std::size_t>(std::min<std::uint64_t>(w.data->size(), orig - w.offset));
        JournalEntry e;
        e.file = w.fileIndex;
        e.offset = w.offset;
        e.old.resize(len);
        w.file->readExact(w.offset, e.old.data(), len);
        j.entries.push_back(std::move(e));
    }
    try {
        writeJournal(journalPath, j);
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(journalPath, ec);
        abort();
        throw;
    }
    try {
        for (Store* st : stores()) {
            if (!st->txn.truncateToHeader) continue;
            // First: blocks written by the same write (a key change of the last row) follow.
            st->db.truncate(static_cast<std::uint64_t>(st->dbh.headerSize));
            if (st->pxh) st->px.truncate(static_cast<std::uint64_t>(st->pxh->headerSize));
            st->dbCache.clear();
            st->pxCache.clear();
        }
        const WriteStageHook hook = writeStageHook();
        if (hook) hook("journaled");
        // Invariant: every table byte goes through a descriptor that holds the window.
        for (std::size_t i = 0; i < writes.size(); ++i) {
            const Write& w = writes[i];
            w.file->writeAt(w.offset, w.data->data(), w.data->size());
            if (hook && i == writes.size() / 2) hook("partly-written");
        }
        for (Store* st : stores()) {
            if (st->txn.dbHeader) st->db.sync();
            if (st->pxh && st->txn.pxHeader) st->px.sync();
        }
        if (!mbWrites.empty()) mb.sync();
        if (hook) hook("written");
        retireJournal(journalPath);
    } catch (...) {
        try {
            rollBackJournal(journalPath, dbPath.filename().string(), ownFiles());
        } catch (...) {
            // The journal stays; the next opener rolls it back.
        }
        abort();
        throw;
    }
    for (Store* st : stores()) {
        for (auto& [n, b] : st->txn.db)
            st->dbCache.put(n, b);
        for (auto& [n, b] : st->txn.px)
            st->pxCache.put(n, b);
    }
    dropWrite();
    const bool wasVerified = verifiedSignature == signature;
    rememberFileState();
    // What this write produced is as sound as what it started from.
    if (wasVerified) verifiedSignature = signature;
    ++generation;
    window.close();
    unlockExclusive();
}

} // namespace ravelda::engine
