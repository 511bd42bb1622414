// ravelda-db locks TABLE|:ALIAS: [--remove --everyone-is-out]
#include "engine/alias.h"
#include "engine/error.h"
#include "engine/hostlocks.h"
#include "engine/mounts.h"
#include "engine/writewindow.h"
#include "tools/args.h"
#include "tools/commands.h"
#include "tools/table_arg.h"

#include <cstdio>

namespace ravelda::tools {

namespace {

namespace fs = std::filesystem;

// ":ALIAS:" alone names the alias's folder.
bool namesAFolder(const std::string& text) {
    // True only for text of the form ":NAME:" with no colon inside, e.g. ":ditta:" names a folder,
    // while ":ditta:Keys.DB" (its last colon is not the end) and "::" (size 2) do not.
    return text.size() > 2 && text.front() == ':' && text.back() == ':' &&
           text.find(':', 1) == text.size() - 1;
}

// Widths keep the columns aligned: name padded to 14, size right-aligned in 8, e.g. "
// PDOXUSRS.LCK       2048 bytes  2026-12-11 09:14  owner".
void listFiles(const fs::path& folder, const std::vector<engine::HostLockFile>& files) {
    std::printf("Folder: %s\n", folder.c_str());
    if (files.empty()) std::printf("  no lock files of the host application\n");
    for (const auto& f : files)
        std::printf("  %-14s %8llu bytes  %s  %s%s\n", f.path.filename().c_str(),
                    static_cast<unsigned long long>(f.size),
                    engine::lockFileTime(f.modified).c_str(), f.owner.c_str(),
                    f.networkControl ? "  (the host's network control file, never removed)" : "");
}

// Whether a write would be refused, said in one line; returns true when it would.
bool sayWrites(const fs::path& folder, const std::optional<fs::path>& table,
               const std::vector<engine::HostLockFile>& files) {
    // For a table, sharingRefusal alone decides and the listed files are not consulted here, so
    // another table's NAME.LCK or PDOXUSRS.NET leaves writes to this table allowed.
    if (table) {
        const auto refusal = engine::sharingRefusal(*table);
        if (refusal)
            std::printf("Writes to %s: refused: %s\n", table->filename().c_str(),
                        refusal->problem().c_str());
        else
            std::printf("Writes to %s: allowed\n", table->filename().c_str());
        return refusal.has_value();
    }
    // For a folder, an unsafe mount refuses every table before any lock file is considered.
    const std::string mount = engine::unsafeLockingReason(folder);
    if (!mount.empty()) {
        std::printf("Writes: refused for every table: %s\n", mount.c_str());
        return true;
    }
    std::string everyTable, someTables;
    for (const auto& f : files) {
        if (f.networkControl) continue;
        // Folder-wide lock files are reported by file name; any other lock file is reported as the
        // table it blocks, stem plus ".DB", e.g. FATTURE.LCK becomes FATTURE.DB.
        if (engine::blocksEveryTable(f.path))
            everyTable += (everyTable.empty() ? "" : ", ") + f.path.filename().string();
        else
            someTables += (someTables.empty() ? "" : ", ") + f.path.stem().string() + ".DB";
    }
    // When both kinds are present only the folder-wide line is printed, since it already covers
    // the named tables; either kind makes the result true.
    if (!everyTable.empty())
        std::printf("Writes: refused for every table (the host application has the folder in "
                    "use: %s)\n",
                    everyTable.c_str());
    else if (!someTables.empty())
        std::printf("Writes: refused for %s\n", someTables.c_str());
    else
        std::printf("Writes: allowed\n");
    return !everyTable.empty() || !someTables.empty();
}

} // namespace

int locksCommand(const Words& words) {
    Args args = parseArgs(words, {}, {"remove", "everyone-is-out"});
    args.expectPositional(1, "TABLE or :ALIAS:");
    // Checked before anything is listed or removed, so a lone confirmation is bad usage (exit 2)
    // rather than a refused operation.
    if (args.has("everyone-is-out") && !args.has("remove"))
        throw UsageError("--everyone-is-out only confirms --remove");
    const std::string& text = args.positional[0];
    std::optional<fs::path> table;
    fs::path folder;
    if (namesAFolder(text)) {
        folder = engine::resolveAlias(text.substr(1, text.size() - 2));
    } else {
        table = existingTable(text);
        // A bare file name such as "Keys.DB" has no parent path, so its folder is the current
        // directory.
        folder = table->has_parent_path() ? table->parent_path() : fs::path(".");
    }
    auto files = engine::hostLockFiles(folder);
    listFiles(folder, files);
    // Without --remove nothing is deleted, and the exit code is 1 exactly when a write would be
    // refused.
    if (!args.has("remove")) return sayWrites(folder, table, files) ? 1 : 0;

    if (!args.has("everyone-is-out")) {
        // stdout is flushed first so the listing comes before the refusal when both streams go to
        // the same place.
        std::fflush(stdout);
        std::fprintf(stderr,
                     "ravelda-db locks: nothing removed. Removing the host application's lock "
                     "files while it runs anywhere can lose its data. Close it on every "
                     "computer, then confirm with --remove --everyone-is-out.\n");
        return 1;
    }
    int failed = 0;
    for (const auto& f : files) {
        // The network control file is skipped here just as the listing promises it is never
        // removed.
        if (f.networkControl) continue;
        std::error_code ec;
        // fs::remove returns false with no error code when the file had already vanished, hence
        // "it is gone" for an empty code.
        if (fs::remove(f.path, ec)) {
            std::printf("removed %s\n", f.path.c_str());
        } else {
            std::fflush(stdout);
            std::fprintf(stderr, "ravelda-db: %s: cannot remove: %s\n", f.path.c_str(),
                         ec ? ec.message().c_str() : "it is gone");
            ++failed;
        }
    }
    // The folder is scanned again after removal so the verdict reflects the files that are left; a
    // failed removal or a remaining refusal gives exit 1.
    const bool refused = sayWrites(folder, table, engine::hostLockFiles(folder));
    return failed || refused ? 1 : 0;
}

} // namespace ravelda::tools
