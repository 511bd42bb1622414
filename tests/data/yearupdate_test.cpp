// The year-update rule (data/yearupdate.h) on a TwwTable over real key tables: the pairs, the
// year from the clock service, the rows reported, a dry run, and posts refused by a picture and
// by a row another program stored between the look-up and the insert.
#include "data/db.h"
#include "data/fields.h"
#include "data/wwtable.h"
#include "data/yearupdate.h"
#include "engine/cursor.h"
#include "engine/table.h"
#include "platform/strings.h"
#include "tests/support/testseams.h"
#include "tests/support/dataset_helpers.h"
#include "tests/support/keytable.h"

#include <gtest/gtest.h>
#include <tuple>

using ravelda::test::KeyRow;
using ravelda::test::OpenTable;
using ravelda::test::TempAlias;
namespace engine = ravelda::engine;

namespace {

using Reported = std::tuple<std::string, std::string, int>;

// The six rows the rule should add for 2031, in the order YearUpdatePairs lists them. Tests pick
// entries by index, and kSix2031[2] is FATTURE.DB register 1, so this order must stay the same as
// the order rows are reported.
const std::vector<Reported> kSix2031 = {
    {"BOLLE.DB", "2031", 0},   {"FATTURE.DB", "2031", 0},    {"FATTURE.DB", "2031", 1},
    {"ORDINIF.DB", "2031", 0}, {"PREVENTIVI.DB", "2031", 0}, {"PREVENTIVIF.DB", "2031", 0},
};

// Drops Chiave from each KeyRow so expected stored rows can be compared with Stored(), whose
// tuples hold only table, year and register.
std::vector<Reported> Rows(const std::vector<KeyRow>& rows) {
    std::vector<Reported> out;
    for (const KeyRow& r : rows)
        out.emplace_back(r.tabella, r.anno, r.registro);
    return out;
}

// Each test gets its own temporary alias holding Keys.DB. posted is filled from AfterPost and
// reported from the rule's callback, so a test can tell rows that were only reported from rows
// that really went through a post.
class YearUpdateRule : public ::testing::Test {
protected:
    // Empties the alias folder first, so a loop that calls Open again starts from exactly the
    // given rows and not from the files the previous case left behind.
    void Open(const std::vector<KeyRow>& rows) {
        for (const auto& e : std::filesystem::directory_iterator(alias.folder()))
            std::filesystem::remove(e.path());
        keysPath = alias.createKeysTable(rows);
        table.SetDatabaseName(alias.aliasName());
        table.SetTableName(QStringLiteral("Keys.DB"));
        // The hook is set before Open. It reads the current record, which after a post is the row
        // just written.
        table.AfterPost = [this](TDataSet* ds) { posted.push_back(Current(ds)); };
        table.Open();
    }
    static Reported Current(TDataSet* ds) {
        return {ds->FieldByName(QStringLiteral("Tabella"))->AsString().toStdString(),
                ds->FieldByName(QStringLiteral("Anno"))->AsString().toStdString(),
                static_cast<int>(ds->FieldByName(QStringLiteral("Registro"))->AsInteger())};
    }
    // The defaults match kSix2031: write mode and year 2031.
    int Run(TYearUpdateMode mode = TYearUpdateMode::Write, quint16 year = 2031) {
        return RunYearUpdate(
            &table, year,
            [this](const TYearUpdateRow& r) {
                reported.emplace_back(r.Tabella.toStdString(), r.Anno.toStdString(), r.Registro);
            },
            mode);
    }
    // The stored rows, as another program reads them.
    std::vector<Reported> Stored() {
        // Reads the file through the engine and not through table, so a row still pending in
        // table's insert buffer is not counted.
        auto other = engine::Table::open(keysPath);
        std::vector<Reported> rows;
        auto c = other->cursor();
        for (bool on = c->first(); on; on = c->next()) {
            auto row = c->row();
            rows.emplace_back(row[0].asText(), row[1].asText(),
                              static_cast<int>(row[2].asInteger()));
        }
        return rows;
    }
    // The refusal tests leave table in dsInsert. Cancel drops that pending row before Close.
    void TearDown() override {
        if (table.Active()) {
            table.Cancel();
            table.Close();
        }
    }

    TempAlias alias;
    std::filesystem::path keysPath;
    TwwTable table{nullptr};
    std::vector<Reported> posted, reported;
};

// Fixes both the content and the order of the pair list. Registro is compared as text here.
TEST(YearUpdatePairs, AreTheSixInOrder) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const TYearUpdatePair& p : YearUpdatePairs())
        pairs.emplace_back(p.Tabella, p.Registro);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"BOLLE.DB", "0"},   {"FATTURE.DB", "0"},    {"FATTURE.DB", "1"},
        {"ORDINIF.DB", "0"}, {"PREVENTIVI.DB", "0"}, {"PREVENTIVIF.DB", "0"}};
    EXPECT_EQ(pairs, expected);
}

TEST(YearUpdateCurrentYear, ComesFromTheClockService) {
    // TTestClock replaces the clock service while it lives. The two instants sit on either side of
    // midnight, 2031 and then 2032, so the year must be read again on each call.
    TTestClock clock(QDateTime(QDate(2031, 12, 31), QTime(23, 59)));
    EXPECT_EQ(YearUpdateCurrentYear(), 2031);
    clock.SetNow(QDateTime(QDate(2032, 1, 1), QTime(0, 0)));
    EXPECT_EQ(YearUpdateCurrentYear(), 2032);
}

TEST_F(YearUpdateRule, ReportsEachRowItPosts) {
    struct Case {
        const char* name;
        std::vector<KeyRow> before;
        std::vector<Reported> added;
    };
    // Case one holds BOLLE.DB 2030 and CLIENTI.DB 2031, and neither is one of the six for 2031, so
    // all six are added. Case two already has FATTURE.DB/1 and PREVENTIVI.DB/0, which leaves
    // indices 0, 1, 3 and 5. In case three the lower-case table name does not match, so all six
    // are added again.
    const Case cases[] = {
        {"none present", {{"BOLLE.DB", "2030", 0, 412}, {"CLIENTI.DB", "2031", 0, 88}}, kSix2031},
        {"some present",
         {{"FATTURE.DB", "2031", 1, 250}, {"PREVENTIVI.DB", "2031", 0, 9}},
         {kSix2031[0], kSix2031[1], kSix2031[3], kSix2031[5]}},
        {"lower case does not count", {{"fatture.db", "2031", 0, 44}}, kSix2031},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Open binds the same table object again, so it must be closed first. On the first pass it
        // is not open yet.
        table.Close();
        posted.clear();
        reported.clear();
        Open(c.before);
        EXPECT_EQ(Run(), static_cast<int>(c.added.size()));
        EXPECT_EQ(reported, c.added);
        EXPECT_EQ(posted, c.added);
        EXPECT_EQ(table.State(), dsBrowse);
        // Everything is there now: a second run adds nothing.
        reported.clear();
        EXPECT_EQ(Run(), 0);
        EXPECT_TRUE(reported.empty());
        // For example, in case two this is 2 + 4 = 6. That shows the run neither removed nor
        // duplicated any row.
        EXPECT_EQ(Stored().size(), c.before.size() + c.added.size());
    }
}

TEST_F(YearUpdateRule, AllSixPresentChangesNothing) {
    std::vector<KeyRow> six;
    // 100 + r only makes each Chiave distinct, for example 101 for FATTURE.DB register 1.
    for (const auto& [t, a, r] : kSix2031)
        six.push_back({t, a, r, 100 + r});
    Open(six);
    const auto before = Stored();
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(Stored(), before);
}

TEST_F(YearUpdateRule, ADryRunReportsTheSameRowsAndWritesNothing) {
    Open({{"FATTURE.DB", "2031", 1, 250}});
    // Only FATTURE.DB/1 exists, so 5 of the 6 rows are missing. The dry run reports all five,
    // fires no AfterPost and leaves the file unchanged. The write run that follows must report the
    // same five rows in the same order.
    EXPECT_EQ(Run(TYearUpdateMode::DryRun), 5);
    const auto dry = reported;
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(Stored(), Rows({{"FATTURE.DB", "2031", 1, 250}}));
    reported.clear();
    EXPECT_EQ(Run(), 5);
    EXPECT_EQ(reported, dry);
}

TEST_F(YearUpdateRule, APictureRefusalStopsAtThatRowAndKeepsTheOnesBefore) {
    Open({});
    // The masks are set while the table is closed, and then the table is opened again.
    table.Close();
    // Register 0 only, as a PictureMasks line: the post of FATTURE.DB register 1 is refused.
    TStringList masks;
    // A Registro mask that accepts only 0. The first two pairs post, and the third, FATTURE.DB
    // register 1, is refused.
    masks.Add(QStringLiteral("Registro\t0\tF\tF"));
    table.SetPictureMasks(&masks);
    table.Open();
    EXPECT_THROW(Run(), EDatabaseError);
    // The refused row is not reported. The table stays in dsInsert on that row, and only the two
    // earlier rows are stored.
    EXPECT_EQ(reported, (std::vector<Reported>{kSix2031[0], kSix2031[1]}));
    EXPECT_EQ(table.State(), dsInsert);
    EXPECT_EQ(Current(&table), kSix2031[2]);
    EXPECT_EQ(Stored(), (std::vector<Reported>{kSix2031[0], kSix2031[1]}));
}

TEST_F(YearUpdateRule, ARowStoredByAnotherProgramAfterTheLookUpIsRefused) {
    Open({});
    // Another table object stores FATTURE.DB 2031/1 between our look-up and our post.
    bool raced = false;
    // The raced flag makes the hook act only once, on the first post of register 1. It stores the
    // same key through a separate TTable, so the row exists in the file after the rule found it
    // missing.
    table.BeforePost = [&](TDataSet* ds) {
        if (raced || ds->FieldByName(QStringLiteral("Registro"))->AsInteger() != 1) return;
        raced = true;
        TTable other(nullptr);
        OpenTable(other, alias.aliasName());
        other.Insert();
        other.FieldByName(QStringLiteral("Tabella"))->SetAsString(QStringLiteral("FATTURE.DB"));
        other.FieldByName(QStringLiteral("Anno"))->SetAsString(QStringLiteral("2031"));
        other.FieldByName(QStringLiteral("Registro"))->SetAsInteger(1);
        other.FieldByName(QStringLiteral("Chiave"))->SetAsInteger(77);
        other.Post();
    };
    try {
        Run();
        ADD_FAILURE() << "the post was not refused";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Key violation"));
    }
    EXPECT_EQ(reported, (std::vector<Reported>{kSix2031[0], kSix2031[1]}));
    EXPECT_EQ(table.State(), dsInsert);
    // Three rows are stored: the two from the rule and the other program's FATTURE.DB/1. Its
    // Chiave 77 does not show here, because Stored() leaves Chiave out.
    EXPECT_EQ(Stored(), (std::vector<Reported>{kSix2031[0], kSix2031[1], kSix2031[2]}));
    // Cancelled, the next run keeps the other program's row and adds the rest.
    table.Cancel();
    reported.clear();
    EXPECT_EQ(Run(), 3);
    EXPECT_EQ(reported, (std::vector<Reported>{kSix2031[3], kSix2031[4], kSix2031[5]}));
    EXPECT_EQ(Stored(), kSix2031);
}

} // namespace
