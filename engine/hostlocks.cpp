/*
 * Finds the lock files of another Paradox engine in a table's folder and turns them into a refusal
 * message. hostLockFiles lists the folder afresh on each call, keeps PDOXUSRS.NET and names ending
 * in .LCK with something before the suffix, stats each for size, time and owner, and sorts them by
 * path. lockFilesBlocking filters that list with blocksTable, leaving out the network control
 * file, and hostInUseMessage names the files and the newest change.
 */
#include "engine/hostlocks.h"

#include "engine/ascii.h"
#include "engine/error.h"

#include <algorithm>
#include <ctime>
#include <pwd.h>
#include <sys/stat.h>

namespace ravelda::engine {

namespace {

// A bare table name lies in the current folder.
std::filesystem::path folderOf(const std::filesystem::path& table) {
    return table.has_parent_path() ? table.parent_path() : std::filesystem::path(".");
}

// A failed lookup or a uid without an entry falls back to the number as text.
std::string ownerName(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[1024];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return found->pw_name;
    return std::to_string(uid);
}

} // namespace

// Upper-casing the ASCII name makes the match case-insensitive.
bool blocksEveryTable(const std::filesystem::path& lockFile) {
    const std::string name = asciiUpper(lockFile.filename().string());
    return name == "PDOXUSRS.LCK" || name == "PARADOX.LCK";
}

// stem drops the extension, so table "Keys.db" is blocked by "keys.LCK".
bool blocksTable(const std::filesystem::path& lockFile, const std::filesystem::path& table) {
    return blocksEveryTable(lockFile) ||
           asciiUpper(lockFile.filename().string()) == asciiUpper(table.stem().string()) + ".LCK";
}

std::vector<HostLockFile> hostLockFiles(const std::filesystem::path& folder) {
    std::vector<HostLockFile> found;
    std::error_code ec;
    // The error_code form does not throw while listing; a failure is reported as Io after the
    // loop. A file that cannot be stat'ed is skipped.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = asciiUpper(entry.path().filename().string());
        const bool net = name == "PDOXUSRS.NET";
        if (!net && !(name.size() > 4 && name.ends_with(".LCK"))) continue;
        struct stat st {};
        if (::stat(entry.path().c_str(), &st) != 0) continue; // went in the meantime
        found.push_back({entry.path(), static_cast<std::uint64_t>(st.st_size),
                         static_cast<std::int64_t>(st.st_mtim.tv_sec), ownerName(st.st_uid), net});
    }
    if (ec) throw Error(Error::Kind::Io, folder, "cannot list the folder: " + ec.message());
    // Sorting by path keeps the listing and message order the same from call to call.
    std::sort(found.begin(), found.end(),
              [](const HostLockFile& a, const HostLockFile& b) { return a.path < b.path; });
    return found;
}

std::vector<HostLockFile> lockFilesBlocking(const std::filesystem::path& table) {
    std::vector<HostLockFile> out;
    for (HostLockFile& f : hostLockFiles(folderOf(table)))
        if (!f.networkControl && blocksTable(f.path, table)) out.push_back(std::move(f));
    return out;
}

// The format yields 16 characters, well within the 32-byte buffer.
std::string lockFileTime(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// Names are joined with ", " and the time shown is the latest modification among them; with an
// empty list the names are empty and the time is that of second 0.
std::string hostInUseMessage(const std::filesystem::path& table,
                             const std::vector<HostLockFile>& blocking) {
    std::string names;
    std::int64_t newest = 0;
    for (const HostLockFile& f : blocking) {
        names += (names.empty() ? "" : ", ") + f.path.filename().string();
        newest = std::max(newest, f.modified);
    }
    return table.filename().string() + " is in use by the host application (" + names + " in " +
           folderOf(table).string() + ", changed " + lockFileTime(newest) +
           "). Close it on every computer and try again.";
}

} // namespace ravelda::engine
