// Several processes writing one table at once, and processes killed in the middle of writes.
#include "enginetest.h"

#include "engine/error.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace ravelda::engine;
using namespace ravelda::engine::test;
using ravelda::test::TempDir;

namespace {

// Pads to six digits so that, for values below 1000000, text order of the keys matches numeric
// order: 42 becomes "K000042". Larger values such as 1000005 give seven digits, "K1000005".
std::string keyName(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "K%06d", i);
    return buf;
}

// Runs body in a child process; returns its pid. The child exits 0 when body returns true.
template <typename F> pid_t spawn(F body) {
    // The child maps body's result to exit code 0 or 1, and any escaping exception to 2. It ends
    // through _exit, so no atexit handlers, static destructors or stdio flushes of state copied
    // from the parent run in it. In the parent, fork's -1 on failure is returned unchanged.
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 1;
        try {
            code = body() ? 0 : 1;
        } catch (...) {
            code = 2;
        }
        ::_exit(code);
    }
    return pid;
}

// Gives the child's exit code, or -1 when it did not exit normally, for example when a signal
// ended it.
int waitExit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Loops over short reads until n bytes arrive. Returns false on end of file (read gives 0) or on
// error, including when only part of a value arrived. That end of file is how callers learn the
// child is gone.
bool readAll(int fd, void* buf, size_t n) {
    auto* p = static_cast<char*>(buf);
    while (n > 0) {
        const ssize_t r = ::read(fd, p, n);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

} // namespace

// Each child runs i over 0..209. The 60 values i = 0, 3, ..., 177 are clashes on the shared keys
// 1000000..1000059, which every child tries in the same order. The other 150 go to keys c*10000+i,
// distinct per child because i stays below 10000.
TEST(ProcessTest, ConcurrentInsertsLoseNothingAndDuplicateNothing) {
    TempDir dir;
    const auto path = createKeys(dir.path(), makeOptions(0x0C, 1252, 1));
    const int children = 4, own = 150, shared = 60;
    std::vector<pid_t> pids;
    std::vector<std::filesystem::path> reports;
    for (int c = 0; c < children; ++c) {
        reports.push_back(dir / ("won" + std::to_string(c)));
        const auto report = reports.back();
        // The lambda takes c and report by value and everything else by reference. After fork, the
        // child works on its own copy of the parent's memory.
        pids.push_back(spawn([&, c, report] {
            auto t = Table::open(path);
            Cursor cur(*t);
            // Lists each clashing key this child managed to insert. The parent totals these lists
            // across children.
            std::ofstream won(report);
            for (int i = 0; i < own + shared; ++i) {
                // Interleave own keys with keys every child tries.
                const bool clash = i % 3 == 0 && i / 3 < shared;
                const int k = clash ? 1000000 + i / 3 : c * 10000 + i;
                try {
                    cur.insert(keysRow(keyName(k), "2024", 1, c));
                    if (clash) won << k << "\n";
                } catch (const Error& e) {
                    // A clashing key may fail only with a key violation. Any other error, or any
                    // error on an own key, makes the child exit 1.
                    if (!clash || e.kind() != Error::Kind::KeyViolation) return false;
                }
            }
            return true;
        }));
    }
    for (pid_t p : pids)
        EXPECT_EQ(waitExit(p), 0);
    std::multiset<int> winners;
    for (const auto& r : reports) {
        std::ifstream in(r);
        for (int k; in >> k;)
            winners.insert(k);
    }
    // Sixty entries in all, and sixty distinct values, so no child reported a key twice and no two
    // children reported the same key.
    EXPECT_EQ(winners.size(), static_cast<size_t>(shared)); // each clashing key won exactly once
    EXPECT_EQ(std::set<int>(winners.begin(), winners.end()).size(), static_cast<size_t>(shared));
    auto t = Table::open(path);
    std::set<std::string> keys;
    // insert(...).second is false for a key text already seen, so a row stored twice fails here.
    for (const auto& row : allRows(*t))
        EXPECT_TRUE(keys.insert(row[0].asText()).second) << row[0].asText();
    // Repeats the clash test from the children to list the own keys: 4 children times 150 gives
    // 600.
    int ownInserted = 0;
    for (int c = 0; c < children; ++c)
        for (int i = 0; i < own + shared; ++i)
            if (!(i % 3 == 0 && i / 3 < shared)) {
                ++ownInserted;
                EXPECT_TRUE(keys.count(keyName(c * 10000 + i))) << c << "/" << i;
            }
    // 600 own keys plus the 60 shared keys gives 660 rows.
    EXPECT_EQ(keys.size(), static_cast<size_t>(ownInserted + shared));
    // The count kept in the header must agree with the rows the scan found.
    EXPECT_EQ(t->recordCount(), static_cast<std::int64_t>(keys.size()));
    EXPECT_EQ(problems(path), "");
}

TEST(ProcessTest, KilledWriterLeavesEveryAcknowledgedRow) {
    TempDir dir;
    const auto path = createKeys(dir.path(), makeOptions(0x0C, 1252, 1));
    int next = 0;
    std::set<int> acknowledged;
    // Rounds with more and more acknowledged writes before the kill; sync on in the last.
    for (int round = 0; round < 6; ++round) {
        // Rounds 0..4 wait for 50, 200, 350, 500 and 650 acknowledgements, with sync off. Round 5
        // turns sync on and waits for only 5.
        const bool synced = round == 5;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const int from = next;
        // The child loops with no end. It stops only when killed or when a write to the pipe
        // fails. It writes i only after insert has returned, so each value read in the parent is
        // an acknowledged row.
        const pid_t pid = spawn([&] {
            ::close(fds[0]);
            setSyncToDisk(synced);
            auto t = Table::open(path);
            Cursor cur(*t);
            for (int i = from;; ++i) {
                // Spread the keys so that blocks split in the middle, not only at the end.
                const int k = (i * 7919) % 100000;
                cur.insert(keysRow(keyName(k), "2024", 1, i));
                if (::write(fds[1], &i, sizeof i) != sizeof i) return false;
            }
        });
        ::close(fds[1]);
        const int wanted = synced ? 5 : 50 + round * 150;
        int got = 0, value = 0;
        // This relies on the parent having closed its copy of the write end. Otherwise readAll
        // would never see end of file once the child dies.
        while (got < wanted && readAll(fds[0], &value, sizeof value)) {
            acknowledged.insert(value);
            ++got;
        }
        ::kill(pid, SIGKILL);
        while (readAll(fds[0], &value, sizeof value))
            acknowledged.insert(value); // written before the kill landed
        ::close(fds[0]);
        waitExit(pid);
        // Skipping one value avoids the key of the row that may be in flight. Reusing it could end
        // the next child on a key violation. For example, a largest acknowledged value of 49 makes
        // the next round start at 51.
        next = *acknowledged.rbegin() + 2; // the row in flight may or may not have landed
        auto t = Table::open(path);        // rolls back a write the kill interrupted
        EXPECT_FALSE(std::filesystem::exists(dir / "Keys.DB-journal"));
        std::set<int> stored;
        for (const auto& row : allRows(*t))
            stored.insert(static_cast<int>(row[3].asInteger()));
        for (int a : acknowledged)
            ASSERT_TRUE(stored.count(a)) << "acknowledged row " << a << " lost in round " << round;
        // Each round may add at most one unacknowledged row, the one in flight, so after round r
        // there are at most r+1 extras.
        EXPECT_LE(stored.size(), acknowledged.size() + round + 1);
        ASSERT_EQ(problems(path), "") << "round " << round;
    }
}

namespace {
// For the "partly-written" stage, leaves with code 42 through _exit. No unwinding or destructor
// runs, so the journal is left in place.
void dieMidWrite(const char* stage) {
    if (std::string(stage) == "partly-written") ::_exit(42);
}
// The same, but for the "journaled" stage.
void dieJournaled(const char* stage) {
    if (std::string(stage) == "journaled") ::_exit(42);
}
} // namespace

TEST(ProcessTest, InterruptedWriteIsRolledBackByTheNextOpener) {
    // Runs the whole scenario once for each stage, each time in a fresh folder.
    for (auto hook : {&dieMidWrite, &dieJournaled}) {
        TempDir dir;
        const auto path = createKeys(dir.path(), makeOptions(0x0C, 1252, 1));
        {
            auto t = Table::open(path);
            Cursor c(*t);
            // Stores the even keys K000000..K000998. The child's K000501 falls between K000500 and
            // K000502, well inside the table.
            for (int i = 0; i < 500; ++i)
                c.insert(keysRow(keyName(i * 2), "2024", 1, i));
        }
        const auto before = allRows(*Table::open(path));
        const auto sizeBefore = std::filesystem::file_size(path);
        // Each write in the child splits a block in the middle of the table.
        const pid_t pid = spawn([&] {
            setWriteStageHook(hook);
            auto t = Table::open(path);
            Cursor c(*t);
            c.insert(keysRow(keyName(501), "2024", 1, -1));
            return true;
        });
        // Code 42 shows the hook fired. A finished insert would have exited with 0.
        EXPECT_EQ(waitExit(pid), 42);
        // The child left its journal, so recovery falls to the next opener.
        EXPECT_TRUE(std::filesystem::exists(dir / "Keys.DB-journal"));
        auto t = Table::open(path);
        EXPECT_FALSE(std::filesystem::exists(dir / "Keys.DB-journal"));
        EXPECT_EQ(allRows(*t), before);
        // An equal size shows rollback also undid any growth of the file.
        EXPECT_EQ(std::filesystem::file_size(path), sizeBefore);
        EXPECT_EQ(problems(path), "");
        Cursor c(*t);
        // The same key goes in now, showing the interrupted insert left nothing behind.
        c.insert(keysRow(keyName(501), "2024", 1, -1)); // and the table takes writes again
        EXPECT_EQ(problems(path), "");
    }
}

TEST(ProcessTest, IncompleteJournalIsDiscarded) {
    TempDir dir;
    const auto path = createKeys(dir.path());
    {
        auto t = Table::open(path);
        Cursor(*t).insert(keysRow("A", "2024", 1, 1));
    }
    {
        // A writer that died while writing its journal never touched the table.
        std::ofstream j(dir / "Keys.DB-journal", std::ios::binary);
        // The file holds only a short prefix and some text. The opener removes it and keeps the
        // table's one row.
        j << "RAVJRNL1 half a journal";
    }
    auto t = Table::open(path);
    EXPECT_FALSE(std::filesystem::exists(dir / "Keys.DB-journal"));
    EXPECT_EQ(t->recordCount(), 1);
    EXPECT_EQ(problems(path), "");
}

// Readers recover too: right after a killed write, a read-only open, the check and a second
// reader each find the table as it was before the write, the first of them rolling it back.
TEST(ProcessTest, ReadersRollBackAnInterruptedWrite) {
    // Each case reads the table in its own way, right after the killed write, and must find the
    // row count as before.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> read;
    };
    const std::vector<Case> cases = {
        {"read-only open",
         [](const std::filesystem::path& p) {
             // A read-only open still rolls back the pending write and reports that it did.
             auto t = Table::open(p, OpenOptions{OpenMode::ReadOnly, 0});
             EXPECT_TRUE(t->recoveredInterruptedWrite());
             // 300 is the number of rows stored before the interrupted insert.
             EXPECT_EQ(t->recordCount(), 300);
         }},
        {"check",
         [](const std::filesystem::path& p) {
             bool rolledBack = false;
             // checkTable returns no findings and sets the flag through the pointer when it rolled
             // back.
             EXPECT_TRUE(checkTable(p, &rolledBack).empty());
             EXPECT_TRUE(rolledBack);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TempDir dir;
        const auto path = createKeys(dir.path(), makeOptions(0x0C, 1252, 1));
        {
            auto t = Table::open(path);
            Cursor c(*t);
            for (int i = 0; i < 300; ++i)
                c.insert(keysRow(keyName(i * 2), "2024", 1, i));
        }
        const auto before = allRows(*Table::open(path));
        const pid_t pid = spawn([&] {
            setWriteStageHook(&dieMidWrite);
            auto t = Table::open(path);
            Cursor(*t).insert(keysRow(keyName(301), "2024", 1, -1));
            return true;
        });
        EXPECT_EQ(waitExit(pid), 42);
        // Without the journal the case would test nothing, so it stops here.
        ASSERT_TRUE(std::filesystem::exists(dir / "Keys.DB-journal"));
        k.read(path);
        EXPECT_FALSE(std::filesystem::exists(dir / "Keys.DB-journal"));
        // A later read-only open, after recovery, must see exactly the rows from before.
        EXPECT_EQ(allRows(*Table::open(path, OpenOptions{OpenMode::ReadOnly, 0})), before);
        EXPECT_EQ(problems(path), "");
    }
}

// Where the folder cannot be written, a reader cannot roll back and says exactly why.
TEST(ProcessTest, AReaderThatCannotRollBackSaysWhy) {
    TempDir dir;
    const auto path = createKeys(dir.path(), makeOptions(0x0C, 1252, 1));
    {
        auto t = Table::open(path);
        Cursor c(*t);
        for (int i = 0; i < 300; ++i)
            c.insert(keysRow(keyName(i * 2), "2024", 1, i));
    }
    const pid_t pid = spawn([&] {
        setWriteStageHook(&dieMidWrite);
        auto t = Table::open(path);
        Cursor(*t).insert(keysRow(keyName(301), "2024", 1, -1));
        return true;
    });
    ASSERT_EQ(waitExit(pid), 42);
    // Clearing the folder's write bits means the journal cannot be removed and the rollback cannot
    // finish.
    std::filesystem::permissions(dir.path(),
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    try {
        Table::open(path, OpenOptions{OpenMode::ReadOnly, 0});
        // Reaching this line means the open succeeded, which the test counts as a failure.
        ADD_FAILURE() << "opened with a journal pending";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::ReadOnly);
        EXPECT_NE(e.problem().find("Keys.DB-journal"), std::string::npos) << e.problem();
        // The message names both the journal and the folder that blocks its removal.
        EXPECT_NE(e.problem().find("the folder " + dir.path().string() + " is read-only"),
                  std::string::npos)
            << e.problem();
    }
    // Without the flag pointer, checkTable reports the blocked rollback as its one finding.
    const auto found = checkTable(path);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].message.find("is read-only"), std::string::npos) << found[0].message;
    // Restoring owner write lets recovery run, and lets the TempDir remove its files afterwards.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(problems(path), ""); // rolled back now that it can be
    EXPECT_FALSE(std::filesystem::exists(dir / "Keys.DB-journal"));
}

namespace {

// A keys table of 300 rows over 1 KiB blocks, indexed on Anno and on (Registro, Chiave).
std::filesystem::path indexedKeys(const std::filesystem::path& dir) {
    const auto path = createKeys(dir, makeOptions(0x0C, 1252, 1));
    // Since 37 shares no factor with 300, (i*37)%300 visits 0..299 once each. The keys are the
    // even K000000..K000598, inserted out of order: i=1 gives K000074, i=9 gives K000066.
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back(
            keysRow(keyName((i * 37) % 300 * 2), std::to_string(2020 + i % 4), 1 + i % 3, i % 50));
    Table::open(path)->insertRows(rows);
    // The indexes are added after the rows, so building them covers data already stored.
    Table::addSecondaryIndex(path, SecondaryIndexDefinition{{"Anno"}, "", false});
    Table::addSecondaryIndex(path, SecondaryIndexDefinition{{"Registro", "Chiave"}, "Pair", false});
    return path;
}

// Maps each file name in the folder to its full contents. Comparing two results checks every byte
// of every file, and also any file present in only one of them.
std::map<std::string, std::string> filesOf(const std::filesystem::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out[e.path().filename().string()] = fileBytes(e.path());
    return out;
}

// A global, because the hook is a plain function pointer and cannot capture. Only the child
// assigns it after fork, so the parent's copy stays "".
const char* gKillAt = "";
void killAtStage(const char* stage) {
    // Dies by signal rather than by exit, so the parent can tell the kill apart from a normal
    // return.
    if (std::string(stage) == gKillAt) ::raise(SIGKILL);
}

// A normal exit, such as a write that never reached the stage, gives false and fails the ASSERT.
bool killed(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace

// A SIGKILL at each stage of a write of a table with secondary indexes leaves every file as it
// was before the write (the write was never acknowledged): the table opens, passes the check,
// indexes included, and takes the write afterwards.
TEST(ProcessTest, AKillAtEveryWriteStageOfAnIndexedTableLeavesItAsBefore) {
    TempDir made;
    indexedKeys(made.path());
    struct Write {
        const char* what;
        std::function<void(Cursor&)> run;
    };
    // Positions on the key through field 0. A missing key throws, so a write on an absent row
    // cannot pass silently.
    auto at = [](Cursor& c, int key) {
        if (!c.locate({0}, {Value::text(keyName(key))})) throw Error(Error::Kind::NotFound, "", "");
    };
    const std::vector<Write> writes = {
        {"an insert that splits a block",
         [](Cursor& c) { c.insert(keysRow(keyName(301), "2024", 1, 7)); }},
        {"an indexed value changed",
         [&](Cursor& c) {
             at(c, 20);
             auto row = c.row();
             row[3] = Value::integer(-1);
             c.update(row);
         }},
        {"a key changed",
         [&](Cursor& c) {
             at(c, 20);
             auto row = c.row();
             row[0] = Value::text(keyName(999));
             c.update(row);
         }},
        {"a delete",
         [&](Cursor& c) {
             at(c, 0);
             c.remove();
         }},
    };
    // Four stages times four writes gives sixteen cases. Each write must reach every stage, or
    // killed() fails.
    for (const char* stage : {"locked", "journaled", "partly-written", "written"}) {
        for (const Write& w : writes) {
            SCOPED_TRACE(std::string(stage) + ": " + w.what);
            TempDir dir;
            // Every case starts from its own copy of the same files.
            for (const auto& [name, bytes] : filesOf(made.path()))
                std::ofstream(dir / name, std::ios::binary) << bytes;
            const auto path = dir / "Keys.DB";
            const auto before = filesOf(dir.path());
            const pid_t pid = spawn([&] {
                gKillAt = stage;
                setWriteStageHook(&killAtStage);
                auto t = Table::open(path);
                Cursor c(*t);
                w.run(c);
                return true;
            });
            ASSERT_TRUE(killed(pid));
            // Opening rolls back the write, and the byte-for-byte comparison then shows no journal
            // is left and the indexes are unchanged.
            auto t = Table::open(path); // rolls back what the kill interrupted
            EXPECT_EQ(filesOf(dir.path()), before);
            EXPECT_EQ(problems(path), "");
            Cursor c(*t);
            // Repeating the write succeeds only if the rows are as before: K000020 present,
            // K000999 and K000301 absent.
            w.run(c);
            EXPECT_EQ(problems(path), "");
        }
    }
}

// Killed at any moment while inserting, updating and deleting, a writer leaves exactly the
// rows of the writes it acknowledged (and perhaps the one in flight), every index exact.
TEST(ProcessTest, AKilledWriterOfAnIndexedTableLeavesTheAcknowledgedRows) {
    TempDir dir;
    const auto path = indexedKeys(dir.path());
    using Rows = std::map<std::string, std::pair<std::string, int>>; // key -> Anno, Chiave
    Rows rows;
    for (const auto& r : allRows(*Table::open(path)))
        rows[r[0].asText()] = {r[1].asText(), static_cast<int>(r[3].asInteger())};
    // The writes, planned here: the child makes them in order, the parent follows its model.
    struct Op {
        // For kind 1, only Chiave changes. For kind 2, both Anno and Chiave change.
        int kind; // 0 insert, 1 counter change, 2 Anno change (a key change), 3 delete
        std::string key;
        std::string anno;
        int chiave;
    };
    std::vector<Op> ops;
    {
        // The plan replays its own model so that updates and deletes always name a key that exists
        // at that point. The fixed seed makes the list the same on every run. Fork passes it to
        // the child unchanged.
        Rows model = rows;
        std::mt19937 rng(5);
        for (int i = 0; i < 4000; ++i) {
            // An empty model allows only inserts.
            const int kind = model.empty() ? 0 : static_cast<int>(rng() % 4);
            auto it = model.begin();
            std::advance(it, model.empty() ? 0 : static_cast<long>(rng() % model.size()));
            // Insert keys 1001+2*i are odd and differ for each i, so they never clash with the
            // even starting keys or with each other. The braced list evaluates its rng() calls
            // left to right, which keeps the plan deterministic.
            Op op{kind, kind == 0 ? keyName(1001 + 2 * i) : it->first,
                  std::to_string(2020 + rng() % 6), static_cast<int>(rng() % 100)};
            if (kind == 0 || kind == 2) model[op.key] = {op.anno, op.chiave};
            if (kind == 1) model[op.key].second = op.chiave;
            if (kind == 3) model.erase(op.key);
            ops.push_back(op);
        }
    }
    // The same steps as the planning loop. The parent applies one op for each acknowledgement.
    auto apply = [](Rows& model, const Op& op) {
        if (op.kind == 0 || op.kind == 2) model[op.key] = {op.anno, op.chiave};
        if (op.kind == 1) model[op.key].second = op.chiave;
        if (op.kind == 3) model.erase(op.key);
    };
    std::size_t done = 0;
    for (int round = 0; round < 4; ++round) {
        const bool synced = round == 3;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const std::size_t from = done;
        const pid_t pid = spawn([&] {
            ::close(fds[0]);
            setSyncToDisk(synced);
            auto t = Table::open(path);
            Cursor c(*t);
            // Resumes at the first op the parent has not counted as applied.
            for (std::size_t i = from; i < ops.size(); ++i) {
                const Op& op = ops[i];
                if (op.kind != 0) {
                    if (!c.locate({0}, {Value::text(op.key)})) return false;
                    if (op.kind == 3) {
                        c.remove();
                    } else {
                        auto row = c.row();
                        row[3] = Value::integer(op.chiave);
                        if (op.kind == 2) row[1] = Value::text(op.anno);
                        c.update(row);
                    }
                } else {
                    c.insert(keysRow(op.key, op.anno, 1, op.chiave));
                }
                const int n = static_cast<int>(i);
                // Sends i only after the op has returned, so each value read acknowledges ops[i].
                if (::write(fds[1], &n, sizeof n) != sizeof n) return false;
            }
            return true;
        });
        ::close(fds[1]);
        // Waits for 40, 160 and 280 acknowledgements in rounds 0..2, then only 5 with sync on.
        const std::size_t wanted = synced ? 5 : 40 + static_cast<std::size_t>(round) * 120;
        int value = 0;
        std::size_t got = 0;
        while (got < wanted && readAll(fds[0], &value, sizeof value)) {
            // Acknowledgements arrive in op order, so each one applies the next op in the list.
            apply(rows, ops[done++]);
            ++got;
        }
        ::kill(pid, SIGKILL);
        while (readAll(fds[0], &value, sizeof value)) // acknowledged before the kill landed
            apply(rows, ops[done++]);
        ::close(fds[0]);
        waitExit(pid);
        Rows stored;
        for (const auto& r : allRows(*Table::open(path)))
            stored[r[0].asText()] = {r[1].asText(), static_cast<int>(r[3].asInteger())};
        // ops[done] may have landed just before the kill. When the stored rows match it, it counts
        // as done and the next round skips it.
        Rows withNext = rows;
        apply(withNext, ops[done]);
        if (stored == withNext) { // the write in flight landed before the kill
            rows = withNext;
            ++done;
        }
        // Otherwise the stored rows must match exactly the acknowledged ops.
        ASSERT_EQ(stored, rows) << "round " << round;
        ASSERT_EQ(problems(path), "") << "round " << round;
    }
}
