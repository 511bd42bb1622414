#pragma once
// A stand-in for the host application's Paradox engine: a process of its own that, on command,
// creates and removes lock files in a folder and takes and drops byte-range locks on files
// there (open-file-description locks, as Samba takes for the host's clients). Each command
// returns once the process has carried it out, so tests need no waiting.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace ravelda::engine::test {

class HostStandIn {
public:
    explicit HostStandIn(std::filesystem::path folder);
    ~HostStandIn(); // ends the process, which drops its locks; the lock files stay
    HostStandIn(const HostStandIn&) = delete;
    HostStandIn& operator=(const HostStandIn&) = delete;

    // Creates a lock file of 2 KiB with this modification time (0: now).
    void createLockFile(const std::string& name, std::time_t modified = 0);
    void removeLockFile(const std::string& name);
    // Locks bytes [offset, offset + length) of a file of the folder; false when another holder
    // conflicts (the lock is then not taken).
    bool lock(const std::string& file, std::uint64_t offset, std::uint64_t length, bool exclusive);
    void unlockAll(const std::string& file);

private:
    std::string command(const std::string& line);
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
};

} // namespace ravelda::engine::test
