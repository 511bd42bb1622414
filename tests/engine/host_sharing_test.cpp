// Writing beside the host application's engine, played by a stand-in process that creates and
// removes its lock files and holds locks on the table's files: every write runs in an exclusive
// window, is refused while the host has the folder in use, and writes nothing while the host
// holds a lock.
#include "enginetest.h"
#include "hoststandin.h"

#include "engine/durability.h"
#include "engine/error.h"
#include "engine/hostlocks.h"
#include "engine/mounts.h"
#include "engine/tablestate.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ravelda::engine;
using namespace ravelda::engine::test;
using ravelda::test::TempDir;

namespace {

// A keyed Keys table with two rows in a fresh folder, the host's stand-in beside it.
struct HostFolder {
    TempDir dir;
    std::filesystem::path path;
    HostStandIn host{dir.path()};

    HostFolder() {
        path = createKeys(dir.path(), makeOptions(0x0C, 1252, 1));
        auto t = Table::open(path);
        Cursor c(*t);
        c.insert(keysRow("BOLLE.DB", "2026", 0, 5));
        c.insert(keysRow("FATTURE.DB", "2026", 0, 9));
    }
    std::string files() const { return fileBytes(path) + fileBytes(dir / "Keys.PX"); }
};

// The error a call raised (nullopt when it raised none).
std::optional<Error> errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e;
    }
    return std::nullopt;
}

void insertRow(Table& t) {
    Cursor(t).insert(keysRow("ORDINIF.DB", "2026", 0, 1));
}

// Local time as the messages show it, in a time zone of the test's choosing for its lifetime.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* was = std::getenv("TZ")) previous_ = was;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone() {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> previous_;
};

constexpr std::time_t k20261211at0914 = 1796980440; // 2026-12-11 09:14:00 UTC

} // namespace

// A lock file of the host that appears after the table was opened refuses the next write with
// the reason, and nothing is written; lock files of other tables, and the network control file,
// do not. Once it is gone, the same table object writes again.
TEST(HostSharing, AWriteIsRefusedWhileTheHostsLockFilesExist) {
    struct Case {
        const char* file;
        bool refused;
    };
    const Case cases[] = {
        {"PDOXUSRS.LCK", true},  {"PARADOX.LCK", true},   {"pdoxusrs.lck", true},
        {"KEYS.LCK", true},      {"Keys.lck", true},      {"FATTURE.LCK", false},
        {"PDOXUSRS.NET", false}, {"KEYS.LCK.bak", false},
    };
    const TimeZone utc("UTC");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        HostFolder f;
        auto t = Table::open(f.path);
        EXPECT_TRUE(t->canModify());
        f.host.createLockFile(k.file, k20261211at0914);
        const std::string before = f.files();
        const auto e = errorOf([&] { insertRow(*t); });
        if (!k.refused) {
            EXPECT_FALSE(e) << e->what();
            continue;
        }
        ASSERT_TRUE(e);
        EXPECT_EQ(e->kind(), Error::Kind::Locked);
        EXPECT_EQ(e->problem(), std::string("Keys.DB is in use by the host application (") +
                                    k.file + " in " + f.dir.path().string() +
                                    ", changed 2026-12-11 09:14). Close it on every computer "
                                    "and try again.");
        EXPECT_EQ(f.files(), before);
        EXPECT_FALSE(std::filesystem::exists(f.dir / "Keys.DB-journal"));
        EXPECT_FALSE(t->canModify());
        EXPECT_EQ(t->readOnlyReason(), e->problem());
        EXPECT_EQ(t->sharingProblem(), e->problem());
        f.host.removeLockFile(k.file);
        insertRow(*t);
        EXPECT_TRUE(t->canModify());
        EXPECT_EQ(t->recordCount(), 3);
        EXPECT_EQ(problems(f.path), "");
    }
}

// Several lock files are named together, with the time of the newest.
TEST(HostSharing, TheRefusalNamesEveryLockFileAndTheNewestTime) {
    const TimeZone utc("UTC");
    HostFolder f;
    f.host.createLockFile("PDOXUSRS.LCK", k20261211at0914 - 3600);
    f.host.createLockFile("PARADOX.LCK", k20261211at0914);
    const auto e = errorOf([&] { insertRow(*Table::open(f.path)); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->problem(), "Keys.DB is in use by the host application (PARADOX.LCK, PDOXUSRS.LCK "
                            "in " +
                                f.dir.path().string() +
                                ", changed 2026-12-11 09:14). Close it on every computer and try "
                                "again.");
}

// Opened while the host is there, the table reads as usual but is read-only with the refusal as
// its reason; every kind of write is refused with it. A refresh after the host ended makes it
// writable again. An exclusive open is refused outright.
TEST(HostSharing, OpenedWhileTheHostIsThereTheTableIsReadOnly) {
    HostFolder f;
    f.host.createLockFile("PDOXUSRS.LCK");
    auto t = Table::open(f.path);
    EXPECT_FALSE(t->canModify());
    EXPECT_NE(t->readOnlyReason().find("Keys.DB is in use by the host application (PDOXUSRS.LCK"),
              std::string::npos)
        << t->readOnlyReason();
    EXPECT_EQ(allRows(*t).size(), 2u);
    const std::string before = f.files();
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"insert", [&] { insertRow(*t); }},
        {"update",
         [&] {
             Cursor c(*t);
             ASSERT_TRUE(c.first());
             auto row = c.row();
             row[3] = Value::integer(6);
             c.update(row);
         }},
        {"delete",
         [&] {
             Cursor c(*t);
             ASSERT_TRUE(c.first());
             c.remove();
         }},
        {"insertRows", [&] { t->insertRows({keysRow("X.DB", "2026", 0, 0)}); }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        const auto e = errorOf(write);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->kind(), Error::Kind::Locked);
        EXPECT_EQ(e->problem(), t->readOnlyReason());
    }
    EXPECT_EQ(f.files(), before);
    const auto exclusive = errorOf([&] { Table::open(f.path, {OpenMode::Exclusive, 0}); });
    ASSERT_TRUE(exclusive);
    EXPECT_EQ(exclusive->kind(), Error::Kind::Locked);

    f.host.removeLockFile("PDOXUSRS.LCK");
    t->refresh();
    EXPECT_TRUE(t->canModify());
    insertRow(*t);
    EXPECT_EQ(allRows(*t).size(), 3u);
}

// While the host holds any lock on the table's files, even a shared one on a single byte, a
// write cannot take its window: it is refused and writes nothing, and goes through once the
// lock is gone.
TEST(HostSharing, NothingIsWrittenWhileTheHostHoldsALock) {
    struct Case {
        const char* file;
        std::uint64_t offset, length;
        bool exclusive;
    };
    const Case cases[] = {
        {"Keys.DB", 0, 1, false},
        {"Keys.DB", 4096, 2048, true},
        {"Keys.DB", kOpenLockByte - 1, 1, true}, // the last byte of the window
        {"Keys.PX", 100, 10, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.file) + " at " + std::to_string(k.offset));
        HostFolder f;
        auto t = Table::open(f.path);
        ASSERT_TRUE(f.host.lock(k.file, k.offset, k.length, k.exclusive));
        const std::string before = f.files();
        const auto e = errorOf([&] { insertRow(*t); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->kind(), Error::Kind::Locked);
        EXPECT_EQ(e->problem(), std::string("Keys.DB is in use by another program (it has ") +
                                    k.file + " locked). Close it on every computer and try again.");
        EXPECT_EQ(f.files(), before);
        EXPECT_FALSE(std::filesystem::exists(f.dir / "Keys.DB-journal"));
        EXPECT_TRUE(t->canModify()); // a passing lock, not the host's lock files
        f.host.unlockAll(k.file);
        insertRow(*t);
        EXPECT_EQ(allRows(*t).size(), 3u);
    }
}

namespace {
HostStandIn* gHost = nullptr;
std::vector<std::string> gSeenInWindow;

// At the point the window's locks are held: the host cannot lock any byte of the table's files,
// and it starts (creates its lock file) just before our look.
void hostStartsInTheWindow(const char* stage) {
    if (std::string(stage) != "locked") return;
    for (const char* file : {"Keys.DB", "Keys.PX"})
        gSeenInWindow.push_back(std::string(file) +
                                (gHost->lock(file, 0, 1, false) ? " lockable" : " busy"));
    gHost->createLockFile("PDOXUSRS.LCK");
}
} // namespace

// The folder is looked at only once the window's locks are held: a host that starts while we
// take them is seen, and from then on cannot lock the files until the window closes.
TEST(HostSharing, TheFolderIsLookedAtOnceTheLocksAreHeld) {
    HostFolder f;
    auto t = Table::open(f.path);
    const std::string before = f.files();
    gHost = &f.host;
    gSeenInWindow.clear();
    setWriteStageHook(&hostStartsInTheWindow);
    const auto e = errorOf([&] { insertRow(*t); });
    setWriteStageHook(nullptr);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind(), Error::Kind::Locked);
    EXPECT_EQ(gSeenInWindow, (std::vector<std::string>{"Keys.DB busy", "Keys.PX busy"}));
    EXPECT_EQ(f.files(), before);
    // Refused and closed, the window leaves the files free for the host.
    EXPECT_TRUE(f.host.lock("Keys.DB", 0, 1, false));
    EXPECT_TRUE(f.host.lock("Keys.PX", 0, 1, false));
}

namespace {
std::set<std::string> gWrittenFiles;
std::set<std::string> gChecked; // the table files whose every write must hold the window
std::vector<std::string> gUnlockedWrites;

// Every write to a table file must go through a descriptor that holds the window: its lock
// shows in the descriptor's own entry of /proc ("lock: 1: OFDLCK ADVISORY WRITE -1 dev:inode
// start end", an OFD write lock from 0 to at least kOpenLockByte - 1; our own exclusive lock
// bytes beyond may merge into it).
void checkWindowHeld(int fd, const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    if (!gChecked.count(name)) return;
    gWrittenFiles.insert(name);
    std::istringstream info(fileBytes("/proc/self/fdinfo/" + std::to_string(fd)));
    bool held = false;
    for (std::string line; std::getline(info, line);) {
        std::istringstream words(line);
        std::string label, number, kind, mode, type, pid, file;
        std::uint64_t start = 1, end = 0;
        words >> label >> number >> kind >> mode >> type >> pid >> file >> start >> end;
        held = held || (label == "lock:" && kind == "OFDLCK" && type == "WRITE" && start == 0 &&
                        end >= kOpenLockByte - 1);
    }
    if (!held) gUnlockedWrites.push_back(name);
}

void dieHalfWritten(const char* stage) {
    if (std::string(stage) == "partly-written") ::_exit(42);
}

const std::vector<FieldDef> kNotesFields = {{"Id", FieldType::Long, 0},
                                            {"Text", FieldType::Memo, 10}};
} // namespace

// Every byte of the table is written through the descriptors that hold the window: inserts,
// updates, deletes (down to an empty table, which truncates), blobs, a replaced table and the
// rollback of a write killed in the middle.
TEST(HostSharing, WritesGoThroughTheWindowsDescriptorsOnly) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&dir)> setUp, write;
        std::set<std::string> written; // each of them, and only through the window
    };
    const auto keys = [](const std::filesystem::path& dir) { createKeys(dir); };
    const std::vector<Case> cases = {
        {"insert, update, delete to empty",
         keys,
         [](const std::filesystem::path& dir) {
             auto t = Table::open(dir / "Keys.DB");
             Cursor c(*t);
             c.insert(keysRow("A", "2026", 0, 1));
             ASSERT_TRUE(c.first());
             auto row = c.row();
             row[3] = Value::integer(2);
             c.update(row);
             c.remove();
             t->insertRows({keysRow("B", "2026", 0, 1), keysRow("C", "2026", 0, 1)});
         },
         {"Keys.DB", "Keys.PX"}},
        {"blobs",
         [](const std::filesystem::path& dir) { Table::create(dir / "Notes.DB", kNotesFields, 1); },
         [](const std::filesystem::path& dir) {
             auto t = Table::open(dir / "Notes.DB");
             Cursor(*t).insert({Value::integer(1), Value::text(std::string(500, 'x'))});
         },
         {"Notes.DB", "Notes.PX", "Notes.MB"}},
        {"a table replaced",
         keys,
         [](const std::filesystem::path& dir) {
             auto o = makeOptions();
             o.overwrite = true;
             createKeys(dir, o);
         },
         {"Keys.DB"}}, // its .PX goes and a new file, nobody else's yet, takes its place
        {"the rollback of a killed write, by a reader",
         [](const std::filesystem::path& dir) {
             createKeys(dir);
             const pid_t pid = ::fork();
             if (pid == 0) {
                 setWriteStageHook(&dieHalfWritten);
                 insertRow(*Table::open(dir / "Keys.DB"));
                 ::_exit(0);
             }
             int status = 0;
             ::waitpid(pid, &status, 0);
             ASSERT_EQ(WEXITSTATUS(status), 42);
         },
         [](const std::filesystem::path& dir) {
             auto t = Table::open(dir / "Keys.DB", {OpenMode::ReadOnly, 0});
             EXPECT_TRUE(t->recoveredInterruptedWrite());
         },
         {"Keys.DB", "Keys.PX"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TempDir dir;
        k.setUp(dir.path());
        gChecked = k.written;
        gWrittenFiles.clear();
        gUnlockedWrites.clear();
        setFileWriteHook(&checkWindowHeld);
        k.write(dir.path());
        setFileWriteHook(nullptr);
        EXPECT_EQ(gWrittenFiles, k.written);
        EXPECT_EQ(gUnlockedWrites, std::vector<std::string>{});
    }
}

// A writer killed inside its window leaves its journal. While the host's lock files are there
// nobody rolls it back or writes (the host may have written since); once they are gone, the
// next write, by a table object opened before the crash, first rolls it back.
TEST(HostSharing, AWriteKilledInItsWindowIsRolledBackBeforeAnythingElseWrites) {
    HostFolder f;
    auto early = Table::open(f.path);
    const auto rowsBefore = allRows(*early);
    const pid_t pid = ::fork();
    if (pid == 0) {
        setWriteStageHook(&dieHalfWritten);
        Cursor(*Table::open(f.path)).insert(keysRow("PREVENTIVI.DB", "2026", 0, -1));
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 42);
    ASSERT_TRUE(std::filesystem::exists(f.dir / "Keys.DB-journal"));
    const std::string torn = f.files();

    f.host.createLockFile("PARADOX.LCK");
    const auto opening = errorOf([&] { Table::open(f.path); });
    ASSERT_TRUE(opening);
    EXPECT_EQ(opening->kind(), Error::Kind::Locked);
    EXPECT_NE(opening->problem().find("an interrupted write left Keys.DB-journal to be rolled "
                                      "back first, but Keys.DB is in use by the host application"),
              std::string::npos)
        << opening->problem();
    const auto writing = errorOf([&] { insertRow(*early); });
    ASSERT_TRUE(writing);
    EXPECT_EQ(writing->kind(), Error::Kind::Locked);
    EXPECT_EQ(f.files(), torn);
    EXPECT_TRUE(std::filesystem::exists(f.dir / "Keys.DB-journal"));

    f.host.removeLockFile("PARADOX.LCK");
    insertRow(*early);
    EXPECT_FALSE(std::filesystem::exists(f.dir / "Keys.DB-journal"));
    auto expected = rowsBefore;
    expected.push_back(keysRow("ORDINIF.DB", "2026", 0, 1));
    EXPECT_EQ(allRows(*Table::open(f.path)), expected);
    EXPECT_EQ(problems(f.path), "");
}

// A table is not replaced while the host has its folder in use.
TEST(HostSharing, ATableIsNotReplacedWhileTheHostIsThere) {
    HostFolder f;
    f.host.createLockFile("PDOXUSRS.LCK");
    const std::string before = f.files();
    auto o = makeOptions();
    o.overwrite = true;
    const auto e = errorOf([&] { createKeys(f.dir.path(), o); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind(), Error::Kind::Locked);
    EXPECT_EQ(f.files(), before);
}

// The mount table tells a cifs mount whose byte-range locks stay on this computer (nobrl).
TEST(HostSharing, ACifsMountWithNobrlIsFound) {
    const std::string other = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
    struct Case {
        const char* name;
        std::string line; // for device 0:52
        std::string reason;
    };
    const std::string said = " with nobrl, so the file server never sees its locks (mount it "
                             "without nobrl)";
    const std::vector<Case> cases = {
        {"cifs, nobrl among its options",
         "97 22 0:52 / /mnt/ditta rw,relatime shared:50 - cifs //server/ditta "
         "rw,vers=3.1.1,cache=strict,uid=0,nobrl,actimeo=1\n",
         "its folder is on a cifs mount of //server/ditta at /mnt/ditta" + said},
        {"smb3, nobrl last", "97 22 0:52 / /mnt/x rw - smb3 //srv/x rw,vers=3.0,nobrl\n",
         "its folder is on a smb3 mount of //srv/x at /mnt/x" + said},
        {"spaces in the names",
         "97 22 0:52 / /mnt/dati\\040ditta rw - cifs //server/dati\\040ditta rw,nobrl\n",
         "its folder is on a cifs mount of //server/dati ditta at /mnt/dati ditta" + said},
        {"cifs that passes locks on",
         "97 22 0:52 / /mnt/ditta rw - cifs //server/ditta rw,vers=3.1.1,cache=strict\n", ""},
        {"an option that only contains the word",
         "97 22 0:52 / /mnt/ditta rw - cifs //server/ditta rw,nobrlx,xnobrl\n", ""},
        {"nobrl on another device", "97 22 0:53 / /mnt/other rw - cifs //server/other rw,nobrl\n",
         ""},
        {"nfs", "97 22 0:52 / /mnt/n rw - nfs4 server:/n rw,nobrl\n", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(unsafeLockingReason(other + k.line, 0, 52), k.reason);
    }
}

// A table in a folder on such a mount opens read-only with the reason, and a write is refused.
TEST(HostSharing, NoWritesOnAMountThatKeepsLocksFromTheServer) {
    HostFolder f;
    TempDir mounts;
    struct stat st {};
    ASSERT_EQ(::stat(f.dir.path().c_str(), &st), 0);
    std::ofstream(mounts / "mountinfo")
        << "97 22 " << major(st.st_dev) << ":" << minor(st.st_dev) << " / " << f.dir.path().string()
        << " rw - cifs //server/ditta rw,nobrl\n";
    auto t = Table::open(f.path);
    setMountInfoFile(mounts / "mountinfo");
    const auto e = errorOf([&] { insertRow(*t); });
    auto reopened = Table::open(f.path);
    setMountInfoFile("");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind(), Error::Kind::ReadOnly);
    EXPECT_EQ(e->problem(), "Keys.DB cannot be written safely: its folder is on a cifs mount of "
                            "//server/ditta at " +
                                f.dir.path().string() +
                                " with nobrl, so the file server never sees its locks (mount it "
                                "without nobrl)");
    EXPECT_FALSE(reopened->canModify());
    EXPECT_EQ(reopened->readOnlyReason(), e->problem());
    EXPECT_EQ(allRows(*t).size(), 2u);
}
