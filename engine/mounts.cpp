/*
 * Tells whether a folder's file system is a cifs or smb3 mount with the nobrl option, by finding
 * the folder's device in a mountinfo table. The path overload stats the folder and reads the table
 * file, which setMountInfoFile can replace under a mutex. It hands the text to the string
 * overload, which returns a message, or an empty string when no matching mount is found.
 */
#include "engine/mounts.h"

#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

namespace ravelda::engine {

namespace {

std::mutex gMountInfoMutex;
std::filesystem::path gMountInfoFile; // empty: the real one

std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;)
        out.push_back(std::move(w));
    return out;
}

// Mount points and sources escape spaces, tabs, newlines and backslashes as \ooo.
std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Only a backslash followed by three characters, the first of them 0-3, is decoded: \040
        // gives 0*64 + 4*8 + 0 = 32, a space.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3') {
            out +=
                static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Options are compared whole, so "nobrl" does not match inside a longer option.
bool hasOption(const std::string& options, std::string_view wanted) {
    std::istringstream in(options);
    for (std::string o; std::getline(in, o, ',');)
        if (o == wanted) return true;
    return false;
}

} // namespace

std::string unsafeLockingReason(std::string_view mountinfo, unsigned major, unsigned minor) {
    const std::string device = std::to_string(major) + ":" + std::to_string(minor);
    std::size_t at = 0;
    while (at < mountinfo.size()) {
        std::size_t end = mountinfo.find('\n', at);
        if (end == std::string_view::npos) end = mountinfo.size();
        const auto w = words(mountinfo.substr(at, end - at));
        at = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source super-options
        std::size_t dash = 6;
        while (dash < w.size() && w[dash] != "-")
            ++dash;
        if (dash + 2 >= w.size() || w[2] != device) continue;
        const std::string& type = w[dash + 1];
        if (type != "cifs" && type != "smb3") continue;
        const std::string super = dash + 3 < w.size() ? w[dash + 3] : "";
        // nobrl counts in either the per-mount options or the super options.
        if (!hasOption(w[5], "nobrl") && !hasOption(super, "nobrl")) continue;
        return "its folder is on a " + type + " mount of " + unescape(w[dash + 2]) + " at " +
               unescape(w[4]) +
               " with nobrl, so the file server never sees its locks (mount it without nobrl)";
    }
    return {};
}

std::string unsafeLockingReason(const std::filesystem::path& folder) {
    struct stat st {};
    // A folder that cannot be stat'ed, or a mount table that cannot be read (empty text), gives an
    // empty reason.
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return {};
    std::filesystem::path file;
    {
        const std::lock_guard lock(gMountInfoMutex);
        // Only the path is copied under the lock; the file is read outside it.
        file =
            gMountInfoFile.empty() ? std::filesystem::path("/proc/self/mountinfo") : gMountInfoFile;
    }
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return unsafeLockingReason(text, major(st.st_dev), minor(st.st_dev));
}

void setMountInfoFile(const std::filesystem::path& file) {
    const std::lock_guard lock(gMountInfoMutex);
    gMountInfoFile = file;
}

} // namespace ravelda::engine
