#pragma once
// Whether byte-range locks on a folder's files reach the file server. On a cifs mount with
// nobrl they stay inside this computer, so the window a write runs in would not keep the host
// application out: such folders are not written.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ravelda::engine {

// Why locks on the folder's files would not reach the server, e.g. "its folder is on a cifs
// mount of //server/ditta at /mnt/ditta with nobrl, so the server never sees its locks"; ""
// when they would (a local folder, or a network mount that passes them on).
std::string unsafeLockingReason(const std::filesystem::path& folder);

// The same from the text of a mountinfo file, for the file system of device major:minor.
std::string unsafeLockingReason(std::string_view mountinfo, unsigned major, unsigned minor);

// Test seam: the mount table is read from this file instead of /proc/self/mountinfo ("" puts
// the real one back).
void setMountInfoFile(const std::filesystem::path& file);

} // namespace ravelda::engine
