#pragma once
// The lock files of the host application's Paradox engine beside a table. Their contents are
// not published, so the engine never joins that protocol: it only looks whether the files are
// there, and refuses to write while they are (see docs/sharing.md).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ravelda::engine {

struct HostLockFile {
    std::filesystem::path path;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // seconds since the epoch
    std::string owner;         // the owning user's name, or its number
    // The network control file (PDOXUSRS.NET): shown, never a reason to refuse, never removed.
    bool networkControl = false;
};

// Whether a lock file keeps every table of its folder from being written: PDOXUSRS.LCK and
// PARADOX.LCK (the host has the folder in use), in any case.
bool blocksEveryTable(const std::filesystem::path& lockFile);
// Whether a lock file found beside a table keeps that table from being written: those above and
// <table>.LCK, in any case.
bool blocksTable(const std::filesystem::path& lockFile, const std::filesystem::path& table);

// Every lock file of the host's engine in a folder, looked at afresh (the folder is listed, no
// cached answer): *.LCK and PDOXUSRS.NET, sorted by name. Error Io when it cannot be listed.
std::vector<HostLockFile> hostLockFiles(const std::filesystem::path& folder);

// Those of them that keep the table from being written.
std::vector<HostLockFile> lockFilesBlocking(const std::filesystem::path& table);

// The refusal an operator reads, e.g. "Keys.DB is in use by the host application (PDOXUSRS.LCK
// in /srv/ditta, changed 2026-12-11 09:14). Close it on every computer and try again."
std::string hostInUseMessage(const std::filesystem::path& table,
                             const std::vector<HostLockFile>& blocking);

// A file time as the messages show it: "2026-12-11 09:14", local time.
std::string lockFileTime(std::int64_t seconds);

} // namespace ravelda::engine
