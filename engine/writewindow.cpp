/*
 * Guards each table write with exclusive locks over every file it may change, then checks the
 * mount and the host's lock files while those locks are held. open() runs lock() and then
 * sharingRefusal(); lock() frees anything it took when a file fails, and close() frees every lock
 * recorded in locked_.
 */
#include "engine/writewindow.h"

#include "engine/durability.h"
#include "engine/hostlocks.h"
#include "engine/mounts.h"
#include "engine/scopeguard.h"
#include "engine/tablestate.h"

namespace ravelda::engine {

namespace {
// Every byte a table file can hold, up to our own lock bytes, which other openers hold.
constexpr std::uint64_t kWholeFile = kOpenLockByte;
} // namespace

std::optional<Error> sharingRefusal(const std::filesystem::path& table) {
    // A bare file name has no parent path, so the current directory stands in as its folder.
    const auto folder = table.has_parent_path() ? table.parent_path() : std::filesystem::path(".");
    const std::string mount = unsafeLockingReason(folder);
    if (!mount.empty())
        return Error(Error::Kind::ReadOnly, table,
                     table.filename().string() + " cannot be written safely: " + mount);
    const auto blocking = lockFilesBlocking(table);
    if (!blocking.empty())
        return Error(Error::Kind::Locked, table, hostInUseMessage(table, blocking));
    return std::nullopt;
}

void WriteWindow::lock(const std::filesystem::path& table, const std::vector<File*>& files) {
    // Any locks from an earlier window are dropped first, so locked_ holds only this call's files.
    close();
    ScopeGuard release([this] { close(); });
    for (File* f : files) {
        if (!f->tryLock(0, true, kWholeFile))
            throw Error(Error::Kind::Locked, table,
                        table.filename().string() + " is in use by another program (it has " +
                            f->path().filename().string() +
                            " locked). Close it on every computer and try again.");
        locked_.push_back(f);
    }
    if (const WriteStageHook hook = writeStageHook()) hook("locked");
    // The guard is dismissed only once every file is locked; a throw above lets it release the
    // files already locked.
    release.dismiss();
}

void WriteWindow::open(const std::filesystem::path& table, const std::vector<File*>& files) {
    lock(table, files);
    // Invariant: the host's lock files are looked for only once the window's locks are held.
    if (auto refusal = sharingRefusal(table)) {
        close();
        throw *refusal;
    }
}

void WriteWindow::close() {
    for (File* f : locked_)
        f->unlock(0, kWholeFile);
    locked_.clear();
}

} // namespace ravelda::engine
