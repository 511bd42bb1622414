#pragma once
// A Samba server of the test's own on the loopback address: Debian's smbd, with its whole
// configuration and state in a temporary folder and an unprivileged port, sharing one folder as
// "data" with the settings docs/sharing.md gives for a share where local programs also write.
// It stops when the object goes.
#include "tests/support/tempdir.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace ravelda::engine::test {

// What a program printed (standard output and error together) and how it ended.
struct ProgramRun {
    int exitCode = -1;
    std::string output;
};
ProgramRun runProgram(const std::vector<std::string>& args);

class SambaServer {
public:
    explicit SambaServer(const std::filesystem::path& shared);
    ~SambaServer();
    SambaServer(const SambaServer&) = delete;
    SambaServer& operator=(const SambaServer&) = delete;

    // Why no server runs ("" when it does): samba not installed, or smbd would not start.
    const std::string& unavailable() const { return unavailable_; }
    // Runs smbclient's commands (e.g. "get Keys.DB /tmp/x") on the share, as a client of
    // another computer would reach it.
    ProgramRun client(const std::string& commands) const;

private:
    ravelda::test::TempDir dir_;
    std::filesystem::path config_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::thread drain_; // reads what smbd prints, so that it never blocks on a full pipe
    std::string unavailable_;
};

} // namespace ravelda::engine::test
