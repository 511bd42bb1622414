// The window against a real file server: Samba on the loopback address shares the table's
// folder, and smbclient plays the host application's computer. While a write holds the window,
// the server refuses the client's reads and writes of the table's files with a lock conflict;
// once it closes, they go through.
#include "enginetest.h"
#include "sambaserver.h"

#include "engine/durability.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace ravelda::engine;
using namespace ravelda::engine::test;
using ravelda::test::TempDir;

namespace {

// What the client does to each table file: read it whole, and write into it (smbclient's reput
// writes what a local copy has beyond the file's size into the open file, without truncating
// it; "put" would truncate on opening, which byte-range locks do not stop: docs/sharing.md).
struct ClientAccess {
    const SambaServer* server = nullptr;
    std::filesystem::path scratch;
    std::vector<std::string> outcomes;

    void run(const std::filesystem::path& table) {
        for (const char* name : {"Keys.DB", "Keys.PX"}) {
            const auto local = scratch / (std::string("local-") + name);
            std::ofstream(local, std::ios::binary)
                << fileBytes(table.parent_path() / name) << std::string(16, 'Z');
            const auto got = scratch / (std::string("got-") + name);
            const ProgramRun read = server->client("get " + std::string(name) + " " + got.string());
            const ProgramRun write = server->client("reput " + local.string() + " " + name);
            outcomes.push_back(std::string(name) + " read " + describe(read) + ", write " +
                               describe(write));
        }
    }
    static std::string describe(const ProgramRun& r) {
        if (r.output.find("NT_STATUS_FILE_LOCK_CONFLICT") != std::string::npos)
            return "lock conflict";
        return r.exitCode == 0 && r.output.find("NT_STATUS") == std::string::npos
                   ? "done"
                   : "failed: " + r.output;
    }
};

ClientAccess* gClient = nullptr;
std::filesystem::path gTable;

void clientInTheWindow(const char* stage) {
    if (std::string(stage) == "journaled") gClient->run(gTable);
}

} // namespace

TEST(SambaShare, TheServerKeepsClientsOutOfTheTableWhileTheWindowIsOpen) {
    TempDir share, scratch;
    const auto path = createKeys(share.path(), makeOptions(0x0C, 1252, 1));
    auto t = Table::open(path);
    Cursor(*t).insert(keysRow("BOLLE.DB", "2026", 0, 5));
    const SambaServer server(share.path());
    if (!server.unavailable().empty()) GTEST_SKIP() << server.unavailable();

    ClientAccess during{&server, scratch.path(), {}};
    gClient = &during;
    gTable = path;
    setWriteStageHook(&clientInTheWindow);
    Cursor(*t).insert(keysRow("FATTURE.DB", "2026", 0, 9));
    setWriteStageHook(nullptr);
    EXPECT_EQ(during.outcomes, (std::vector<std::string>{
                                   "Keys.DB read lock conflict, write lock conflict",
                                   "Keys.PX read lock conflict, write lock conflict",
                               }));
    EXPECT_EQ(problems(path), "");
    EXPECT_EQ(allRows(*t).size(), 2u);

    // The window closed: the client reads the table as written, and can write it.
    const std::string written = fileBytes(path);
    ClientAccess after{&server, scratch.path(), {}};
    after.run(path);
    EXPECT_EQ(after.outcomes, (std::vector<std::string>{"Keys.DB read done, write done",
                                                        "Keys.PX read done, write done"}));
    EXPECT_TRUE(fileBytes(scratch / "got-Keys.DB") == written);
    EXPECT_FALSE(fileBytes(path) == written); // the client's bytes went in
}
