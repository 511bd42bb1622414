#pragma once
// The exclusive window every write of a table runs in, beside the host application's engine.
//
// Our own lock bytes keep Ravelda's processes apart, but the host's engine does not look at them.
// So a write first locks the whole of every table file it may change, through the descriptors
// it then reads and writes with (over SMB these locks are enforced by the server against the
// host's reads and writes), and only then looks afresh for the host's lock files and at the
// mount. Whatever the host starts after that look runs into the locks until the window closes.
#include "engine/error.h"
#include "engine/file.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace ravelda::engine {

// Why a write of the table would be refused beside the host now (nullopt when it may go ahead):
// Error ReadOnly when the folder's mount keeps locks from the server, Error Locked while the
// host's lock files are there.
std::optional<Error> sharingRefusal(const std::filesystem::path& table);

class WriteWindow {
public:
    WriteWindow() = default;
    ~WriteWindow() { close(); }
    WriteWindow(const WriteWindow&) = delete;
    WriteWindow& operator=(const WriteWindow&) = delete;

    // Locks each file exclusively over all its bytes, never waiting: on a lock held by another
    // program everything is released and Error Locked thrown.
    void lock(const std::filesystem::path& table, const std::vector<File*>& files);
    // lock(), then the look: on a refusal of sharingRefusal everything is released and that
    // error thrown.
    void open(const std::filesystem::path& table, const std::vector<File*>& files);
    // Releases the locks (the files stay open); nothing when closed.
    void close();
    bool isOpen() const { return !locked_.empty(); }

private:
    std::vector<File*> locked_;
};

} // namespace ravelda::engine
