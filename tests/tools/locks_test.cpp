// ravelda-db locks: the host application's lock files beside a table, whether a write would be
// refused, and their removal after a crash, only with the confirmation that everyone is out.
// Also what info and import say while the host has the folder in use.
#include "tests/support/tempdir.h"
#include "tests/tools/run_tool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using ravelda::test::runTool;
using ravelda::test::writeText;

namespace {

bool contains(const std::string& s, const std::string& part) {
    return s.find(part) != std::string::npos;
}

constexpr std::time_t k20261211at0914 = 1796980440; // UTC

// A Keys table in data/, an alias "ditta" for that folder, and the tool run in UTC.
class ToolLocks : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) previousTz_ = tz;
        ::setenv("TZ", "UTC", 1); // the tool inherits it
        fs::create_directories(folder);
        ASSERT_EQ(run({"alias", "add", "ditta", folder.string()}).exitCode, 0);
        ASSERT_EQ(run({"create", table.string(), "--fields",
                       "Tabella:A30,Anno:A4,Registro:S,Chiave:I", "--key", "3"})
                      .exitCode,
                  0);
    }
    void TearDown() override {
        if (previousTz_)
            ::setenv("TZ", previousTz_->c_str(), 1);
        else
            ::unsetenv("TZ");
    }
    ravelda::test::ToolResult run(const std::vector<std::string>& args) {
        return runTool(args, aliases);
    }
    // A lock file as the host leaves it: some bytes, at 2026-12-11 09:14 UTC.
    void hostFile(const std::string& name) {
        writeText(folder / name, std::string(2048, '\x01'));
        const timespec times[2] = {{k20261211at0914, 0}, {k20261211at0914, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (folder / name).c_str(), times, 0), 0);
    }

    ravelda::test::TempDir dir;
    fs::path aliases = dir / "aliases.conf";
    fs::path folder = dir / "data";
    fs::path table = folder / "Keys.DB";

private:
    std::optional<std::string> previousTz_;
};

} // namespace

TEST_F(ToolLocks, ListsTheFilesAndSaysWhetherAWriteIsRefused) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::string writes; // the last line for the table
        int exitCode;
    };
    const std::string inUse = "Writes to Keys.DB: refused: Keys.DB is in use by the host "
                              "application (";
    const std::string rest = " in " + folder.string() +
                             ", changed 2026-12-11 09:14). Close it on every computer and try "
                             "again.\n";
    const std::vector<Case> cases = {
        {"none", {}, "Writes to Keys.DB: allowed\n", 0},
        {"the folder in use",
         {"PARADOX.LCK", "PDOXUSRS.LCK"},
         inUse + "PARADOX.LCK, PDOXUSRS.LCK" + rest,
         1},
        {"the table's own, any case", {"keys.lck"}, inUse + "keys.lck" + rest, 1},
        {"another table's and the control file",
         {"FATTURE.LCK", "PDOXUSRS.NET"},
         "Writes to Keys.DB: allowed\n",
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() != ".DB" && entry.path().extension() != ".PX")
                fs::remove(entry.path());
        for (const auto& f : k.files)
            hostFile(f);
        const auto r = run({"locks", table.string()});
        EXPECT_EQ(r.exitCode, k.exitCode) << r.err;
        EXPECT_TRUE(r.out.starts_with("Folder: " + folder.string() + "\n")) << r.out;
        for (const auto& f : k.files)
            EXPECT_TRUE(contains(r.out, "  " + f)) << r.out;
        if (k.files.empty()) {
            EXPECT_TRUE(contains(r.out, "no lock files of the host application")) << r.out;
        }
        EXPECT_TRUE(r.out.ends_with(k.writes)) << r.out;
    }
}

// One line per file: name, size, time and owner; the network control file is marked as kept.
TEST_F(ToolLocks, EachFileWithItsSizeTimeAndOwner) {
    const std::string owner = ::getpwuid(::geteuid())->pw_name;
    hostFile("PDOXUSRS.LCK");
    hostFile("PDOXUSRS.NET");
    const auto r = run({"locks", ":ditta:Keys.DB"});
    EXPECT_TRUE(
        contains(r.out, "  PDOXUSRS.LCK       2048 bytes  2026-12-11 09:14  " + owner + "\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "  PDOXUSRS.NET       2048 bytes  2026-12-11 09:14  root  (the "
                                "host's network control file, never removed)\n"))
        << r.out;
}

// :ALIAS: alone looks at the whole folder.
TEST_F(ToolLocks, TheFolderOfAnAlias) {
    struct Case {
        std::vector<std::string> files;
        std::string writes;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {{}, "Writes: allowed\n", 0},
        {{"PDOXUSRS.LCK"},
         "Writes: refused for every table (the host application has the folder in use: "
         "PDOXUSRS.LCK)\n",
         1},
        {{"BOLLE.LCK", "FATTURE.LCK"}, "Writes: refused for BOLLE.DB, FATTURE.DB\n", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.writes);
        for (const auto& f : k.files)
            hostFile(f);
        const auto r = run({"locks", ":ditta:"});
        EXPECT_EQ(r.exitCode, k.exitCode);
        EXPECT_TRUE(r.out.ends_with(k.writes)) << r.out;
        for (const auto& f : k.files)
            fs::remove(folder / f);
    }
}

// --remove deletes nothing without the confirmation; with it, every .LCK file goes (the control
// file and the table stay) and the table can be written again.
TEST_F(ToolLocks, RemovalOnlyWithTheConfirmation) {
    for (const char* f : {"PDOXUSRS.LCK", "PARADOX.LCK", "KEYS.LCK", "PDOXUSRS.NET"})
        hostFile(f);
    auto r = run({"locks", table.string(), "--remove"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, "nothing removed")) << r.err;
    EXPECT_TRUE(contains(r.err, "--everyone-is-out")) << r.err;
    for (const char* f : {"PDOXUSRS.LCK", "PARADOX.LCK", "KEYS.LCK", "PDOXUSRS.NET"})
        EXPECT_TRUE(fs::exists(folder / f)) << f;
    r = run({"locks", table.string(), "--everyone-is-out"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(contains(r.err, "--everyone-is-out only confirms --remove")) << r.err;

    r = run({"locks", table.string(), "--remove", "--everyone-is-out"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const char* f : {"KEYS.LCK", "PARADOX.LCK", "PDOXUSRS.LCK"}) {
        EXPECT_TRUE(contains(r.out, "removed " + (folder / f).string() + "\n")) << r.out;
        EXPECT_FALSE(fs::exists(folder / f)) << f;
    }
    EXPECT_TRUE(fs::exists(folder / "PDOXUSRS.NET"));
    EXPECT_TRUE(fs::exists(table));
    EXPECT_TRUE(r.out.ends_with("Writes to Keys.DB: allowed\n")) << r.out;
    writeText(dir / "rows.csv", "Tabella,Anno,Registro,Chiave\r\nBOLLE.DB,2031,0,0\r\n");
    EXPECT_EQ(run({"import", table.string(), (dir / "rows.csv").string()}).exitCode, 0);
}

// While the host has the folder in use, info says why the table is not writable, and a write by
// the tool is refused with the same words and writes nothing.
TEST_F(ToolLocks, InfoAndWritesWhileTheHostIsThere) {
    hostFile("PDOXUSRS.LCK");
    const std::string refusal = "Keys.DB is in use by the host application (PDOXUSRS.LCK in " +
                                folder.string() +
                                ", changed 2026-12-11 09:14). Close it on every computer and "
                                "try again.";
    auto r = run({"info", ":ditta:Keys.DB"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(contains(r.out, "Writable:     no (" + refusal + ")\n")) << r.out;
    writeText(dir / "rows.csv", "Tabella,Anno,Registro,Chiave\r\nBOLLE.DB,2031,0,0\r\n");
    r = run({"import", ":ditta:Keys.DB", (dir / "rows.csv").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, refusal)) << r.err;
    r = run({"year-update", "ditta", "--year", "2031"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, refusal)) << r.err;
    EXPECT_EQ(run({"dump", ":ditta:Keys.DB"}).out,
              "Tabella,Anno,Registro,Chiave\r\n"); // reads go on
}
