// TwwTable running its Query text: SQL conditions, joins, grouping and sorting over real engine
// tables and over the Paradox fixtures, QBE, the read-only result, engine errors with their
// message, the hourglass while the statement runs, and filters over a result.
#include "data/fields.h"
#include "data/wwtable.h"
#include "engine/cursor.h"
#include "engine/table.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "tests/support/testseams.h"
#include "tests/support/dataset_helpers.h"
#include "tests/support/fixtures.h"
#include "tests/support/tempdir.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>

using ravelda::test::KeyRow;
using ravelda::test::TempAlias;
namespace engine = ravelda::engine;
namespace fs = std::filesystem;

namespace {

// Each row gives Tabella, Anno, Registro and Chiave, in the order the expected results below read
// them. Worked totals used later: the 2025 rows are 2 with Chiave 7+40=47, and the 2026 rows are 4
// with Chiave 2+9+3+0=14.
const std::vector<KeyRow> kKeys = {
    {"BOLLE.DB", "2025", 0, 7},   {"BOLLE.DB", "2026", 0, 2},   {"FATTURE.DB", "2025", 1, 40},
    {"FATTURE.DB", "2026", 1, 9}, {"FATTURE.DB", "2026", 2, 3}, {"ORDINI.DB", "2026", 0, 0},
};

// Every row of the open dataset, fields joined by "|".
QStringList Rows(TDataSet& Table) {
    // Rows walks with First/Next, so it sees rows as the dataset presents them, after any filter.
    // It leaves the cursor at Eof, so a caller that reads fields afterwards must reposition first.
    QStringList rows;
    for (Table.First(); !Table.Eof(); Table.Next()) {
        QStringList values;
        for (int i = 0; i < Table.FieldCount(); ++i)
            values << Table.Fields(i)->AsString();
        // Fields are joined by "|", so a NULL or empty column still takes its slot: a row with an
        // empty last column ends in "|", as in "ORDINI.DB|".
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// The list is local and dies when this returns, so the table must keep its own lines.
// ClosingKeepsTheQueryAndNoTableName relies on that when it reads Query() later.
void SetQuery(TwwTable& Table, const QStringList& Lines) {
    TStringList list;
    list.SetStrings(Lines);
    Table.SetQuery(&list);
}

// Every test gets a fresh temporary alias holding Keys and Descrizioni, with the table pointed at
// it. The screen cursor is reset so that state left by one test cannot leak into the next.
class Queries : public ::testing::Test {
protected:
    void SetUp() override {
        alias.createKeysTable(kKeys);
        // Descrizioni: Tabella A30 (key), Descrizione A40.
        const fs::path path = alias.folder() / "Descrizioni.DB";
        engine::Table::create(path,
                              {{"Tabella", engine::FieldType::Alpha, 30},
                               {"Descrizione", engine::FieldType::Alpha, 40}},
                              1);
        auto t = engine::Table::open(path);
        auto cursor = t->cursor();
        // Only BOLLE.DB and FATTURE.DB get a description. ORDINI.DB is left out on purpose, so the
        // inner join drops it and the LEFT JOIN … IS NULL case returns it alone.
        for (const auto& [name, text] : std::map<std::string, std::string>{
                 {"BOLLE.DB", "Bolle di consegna"}, {"FATTURE.DB", "Fatture di vendita"}})
            cursor->insert({engine::Value::text(name), engine::Value::text(text)});
        // Only the database is set here. Each test then sets Query, which leaves TableName empty.
        table.SetDatabaseName(alias.aliasName());
        // This reset lets a later check on Screen()->Cursor() prove that the table restored the
        // cursor, rather than seeing a value left by an earlier test.
        Screen()->SetCursor(crDefault);
    }

    TempAlias alias;
    // Members are destroyed in reverse order, so the table goes before the alias and its folder.
    TwwTable table{nullptr};
};

// Worked example for the join case: the 2026 rows with a description are BOLLE reg 0 and FATTURE
// reg 1 and 2; ORDINI has no description and drops out. Sorting the description descending puts
// Fatture first, and Registro ascending then gives 1 before 2.
TEST_F(Queries, SqlReturnsTheRightRows) {
    struct Case {
        QStringList lines;
        QStringList rows;
    } cases[] = {
        {{QStringLiteral("SELECT Tabella, Anno, Chiave FROM Keys WHERE Chiave > 5"),
          QStringLiteral("ORDER BY Chiave DESC")},
         {QStringLiteral("FATTURE.DB|2025|40"), QStringLiteral("FATTURE.DB|2026|9"),
          QStringLiteral("BOLLE.DB|2025|7")}},
        {{QStringLiteral("SELECT k.Anno, d.Descrizione, k.Registro"),
          QStringLiteral("FROM Keys k JOIN Descrizioni d ON d.Tabella = k.Tabella"),
          QStringLiteral("WHERE k.Anno = '2026'"),
          QStringLiteral("ORDER BY d.Descrizione DESC, k.Registro")},
         {QStringLiteral("2026|Fatture di vendita|1"), QStringLiteral("2026|Fatture di vendita|2"),
          QStringLiteral("2026|Bolle di consegna|0")}},
        {{QStringLiteral("SELECT k.Tabella, d.Descrizione FROM Keys k"),
          QStringLiteral("LEFT JOIN Descrizioni d ON d.Tabella = k.Tabella"),
          QStringLiteral("WHERE d.Descrizione IS NULL")},
         {QStringLiteral("ORDINI.DB|")}},
        {{QStringLiteral("SELECT Anno, COUNT(*) AS Righe, SUM(Chiave) AS Totale"),
          QStringLiteral("FROM \"Keys.DB\" GROUP BY Anno ORDER BY Anno")},
         {QStringLiteral("2025|2|47"), QStringLiteral("2026|4|14")}},
        {{QStringLiteral("SELECT Tabella FROM Keys WHERE Tabella LIKE 'X%'")}, {}},
        // A comment at the end of a line ends with that line, not with the statement.
        {{QStringLiteral("SELECT Tabella, Chiave -- the counter"), QStringLiteral("FROM Keys"),
          QStringLiteral("WHERE Chiave = 0 -- unused rows")},
         {QStringLiteral("ORDINI.DB|0")}},
    };
    // The same table is opened and closed once per case, so Close must leave it ready to take a
    // new query.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(QLatin1Char(' ')).toStdString());
        SetQuery(table, c.lines);
        table.Open();
        // The kind comes from the first word of the text; anything not starting with "Query" is
        // run as SQL.
        EXPECT_EQ(table.QueryKind(), QStringLiteral("SQL"));
        EXPECT_EQ(Rows(table), c.rows);
        // RecordCount must agree with the walked rows, including 0 for the LIKE case that matches
        // nothing.
        EXPECT_EQ(table.RecordCount(), c.rows.size());
        table.Close();
    }
}

TEST_F(Queries, TheResultIsReadOnly) {
    SetQuery(table, {QStringLiteral("SELECT * FROM Keys ORDER BY Chiave")});
    table.Open();
    // Even a plain SELECT * from a single table gives a result that cannot be modified.
    EXPECT_FALSE(table.CanModify());
    // ORDER BY Chiave puts the ORDINI.DB row, whose Chiave is 0, first. This shows Open leaves the
    // cursor on the first row.
    EXPECT_EQ(table.FieldByName(QStringLiteral("Chiave"))->AsInteger(), 0);
    struct Case {
        const char* what;
        void (*act)(TwwTable&);
    } cases[] = {
        {"edit", [](TwwTable& t) { t.Edit(); }},
        {"insert", [](TwwTable& t) { t.Insert(); }},
        {"append", [](TwwTable& t) { t.Append(); }},
        {"delete", [](TwwTable& t) { t.Delete(); }},
    };
    // Each refused action must raise EDatabaseError with that exact message and leave the state
    // dsBrowse. Otherwise a half-started edit or insert would carry into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.act(table);
            ADD_FAILURE() << "not refused";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Cannot modify a read-only dataset"));
        }
        EXPECT_EQ(table.State(), dsBrowse);
    }
    // The refused delete removed nothing, so all six key rows are still there.
    EXPECT_EQ(table.RecordCount(), 6);
}

// Field definitions come from the result columns. Tabella keeps its width of 30 as a string,
// Registro comes back as a smallint, and the computed column takes its AS name with integer type.
TEST_F(Queries, FieldsComeFromTheResult) {
    SetQuery(table, {QStringLiteral("SELECT Tabella, Registro, Chiave * 2 AS Doppio FROM Keys")});
    table.Open();
    ASSERT_EQ(table.FieldCount(), 3);
    EXPECT_EQ(table.Fields(0)->FieldName(), QStringLiteral("Tabella"));
    EXPECT_EQ(table.Fields(0)->DataType(), ftString);
    EXPECT_EQ(table.Fields(0)->Size(), 30);
    EXPECT_EQ(table.Fields(1)->DataType(), ftSmallint);
    EXPECT_EQ(table.Fields(2)->FieldName(), QStringLiteral("Doppio"));
    EXPECT_EQ(table.Fields(2)->DataType(), ftInteger);
}

// The DELETE case has no message to match; only the failure and a non-empty message are checked.
// The QBE case uses the example element _x, which must be refused with a message naming it.
TEST_F(Queries, EngineErrorsAreRaisedWithTheirMessage) {
    struct Case {
        QStringList lines;
        const char* message;
    } cases[] = {
        {{QStringLiteral("SELEC * FROM Keys")}, "near \"SELEC\": syntax error"},
        {{QStringLiteral("SELECT * FROM Nope")}, "no such table: Nope"},
        {{QStringLiteral("SELECT Nope FROM Keys")}, "no such column: Nope"},
        {{QStringLiteral("DELETE FROM Keys")}, nullptr},
        {{QStringLiteral("Query"), QStringLiteral("Keys.DB | Tabella | Anno |"),
          QStringLiteral(" | Check | _x |")},
         "QBE: an example element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(QLatin1Char(' ')).toStdString());
        SetQuery(table, c.lines);
        // A fresh shell per case records only the cursors that case's Open sets, so each case must
        // show exactly one hourglass/default pair.
        TTestShell shell;
        try {
            table.Open();
            ADD_FAILURE() << "opened";
        } catch (const EDatabaseError& e) {
            if (c.message) {
                EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.message)))
                    << e.Message().toStdString();
            }
            EXPECT_FALSE(e.Message().isEmpty());
        }
        // A failed Open must not leave the table half-active.
        EXPECT_FALSE(table.Active());
        // The hourglass went back even though the statement failed.
        EXPECT_EQ(shell.Cursors(), (std::vector<int>{crHourGlass, crDefault}));
        // Besides the recorded sequence, the screen's current cursor itself must end up as the
        // default.
        EXPECT_EQ(Screen()->Cursor(), crDefault);
    }
    // The rows are untouched.
    SetQuery(table, {QStringLiteral("SELECT COUNT(*) FROM Keys")});
    table.Open();
    EXPECT_EQ(table.Fields(0)->AsInteger(), 6);
}

TEST_F(Queries, TheHourglassShowsWhileTheStatementRuns) {
    SetQuery(table, {QStringLiteral("SELECT * FROM Keys")});
    TTestShell shell;
    // The shell is created before Open, so it sees the whole sequence: hourglass on, then back to
    // default.
    table.Open();
    EXPECT_EQ(shell.Cursors(), (std::vector<int>{crHourGlass, crDefault}));
}

TEST_F(Queries, UnknownAliasIsAClearError) {
    // No alias of this name is registered, so Open must fail with a message that names it.
    table.SetDatabaseName(QStringLiteral("nessuno"));
    SetQuery(table, {QStringLiteral("SELECT * FROM Keys")});
    try {
        table.Open();
        ADD_FAILURE() << "opened";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("nessuno"))) << e.Message().toStdString();
    }
}

// The first word is matched without regard to case ("Query" and "query"), and a blank line after
// it is accepted. Check marks the output columns. Worked example: >5 on Chiave keeps 7, 40 and 9,
// which gives the three Tabella|Anno rows. The second case names the table without ".DB"; Registro
// 2 matches only FATTURE.DB 2026.
TEST_F(Queries, QbeRunsWithItsLinesJoined) {
    struct Case {
        QStringList lines;
        QStringList rows;
    } cases[] = {
        {{QStringLiteral("Query"), QStringLiteral(""),
          QStringLiteral("Keys.DB | Tabella    | Anno  | Chiave |"),
          QStringLiteral("        | Check      | Check | >5     |")},
         {QStringLiteral("BOLLE.DB|2025"), QStringLiteral("FATTURE.DB|2025"),
          QStringLiteral("FATTURE.DB|2026")}},
        {{QStringLiteral("query"), QStringLiteral("Keys | Tabella | Registro |"),
          QStringLiteral(" | CheckPlus | 2 |")},
         {QStringLiteral("FATTURE.DB")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(QLatin1Char(' ')).toStdString());
        SetQuery(table, c.lines);
        table.Open();
        EXPECT_EQ(table.QueryKind(), QStringLiteral("QBE"));
        EXPECT_EQ(Rows(table), c.rows);
        // A QBE result is read-only, just like an SQL one.
        EXPECT_FALSE(table.CanModify());
        table.Close();
    }
}

TEST_F(Queries, ClosingKeepsTheQueryAndNoTableName) {
    SetQuery(table, {QStringLiteral("SELECT * FROM Keys")});
    table.Open();
    table.Close();
    // Running a query leaves TableName empty, and Close does not bring it back.
    EXPECT_EQ(table.TableName(), QString());
    EXPECT_EQ(table.Query()->Count(), 1);
    // Reopening runs the kept query again and gets all six rows.
    table.Open();
    EXPECT_EQ(table.RecordCount(), 6);
    // A table name replaces the query.
    table.Close();
    // Setting a table name empties the query, and a table opened by name can be modified.
    table.SetTableName(QStringLiteral("Keys.DB"));
    EXPECT_EQ(table.Query()->Count(), 0);
    table.Open();
    EXPECT_TRUE(table.CanModify());
}

// Worked example: wwFilter Chiave >= 3 keeps 3, 7, 9 and 40. OnFilter then drops the BOLLE.DB row
// with 7, leaving FATTURE 3, 9 and 40 in ORDER BY order. RecordCount counts only rows that pass
// both filters.
TEST_F(Queries, FiltersNarrowAResult) {
    SetQuery(table, {QStringLiteral("SELECT Tabella, Chiave FROM Keys ORDER BY Chiave")});
    TStringList filter;
    filter.SetStrings({QStringLiteral("Chiave >= 3")});
    table.SetwwFilter(&filter);
    table.SetOnFilter([](TDataSet* t, bool& accept) {
        accept =
            t->FieldByName(QStringLiteral("Tabella"))->AsString() != QStringLiteral("BOLLE.DB");
    });
    table.Open();
    EXPECT_EQ(Rows(table),
              (QStringList{QStringLiteral("FATTURE.DB|3"), QStringLiteral("FATTURE.DB|9"),
                           QStringLiteral("FATTURE.DB|40")}));
    EXPECT_EQ(table.RecordCount(), 3);
}

// An alias naming a fixture folder, used in place (the engine only reads it).
class FixtureAlias {
public:
    // The previous RAVELDA_ALIAS_FILE value is saved, a one-line "Name = Folder" alias file is
    // written to a temporary folder, and the variable is pointed at that file.
    FixtureAlias(const std::string& Name, const fs::path& Folder) {
        if (const char* old = std::getenv("RAVELDA_ALIAS_FILE")) previous_ = old;
        const fs::path file = dir_.path() / "aliases.conf";
        std::ofstream(file) << Name << " = " << Folder.string() << "\n";
        setenv("RAVELDA_ALIAS_FILE", file.c_str(), 1);
    }
    // The destructor restores the earlier value, or unsets the variable if there was none, so
    // later tests see the environment as it was.
    ~FixtureAlias() {
        if (previous_)
            setenv("RAVELDA_ALIAS_FILE", previous_->c_str(), 1);
        else
            unsetenv("RAVELDA_ALIAS_FILE");
    }

private:
    ravelda::test::TempDir dir_;
    std::optional<std::string> previous_;
};

// The rows of a fixture table read through TTable, for results worked out by hand.
std::vector<std::map<QString, QString>> ReadAll(const QString& Alias, const QString& Name) {
    // ReadAll opens read-only because the fixture folder is used in place.
    TTable t(nullptr);
    t.SetDatabaseName(Alias);
    t.SetTableName(Name);
    t.SetReadOnly(true);
    t.Open();
    std::vector<std::map<QString, QString>> rows;
    for (t.First(); !t.Eof(); t.Next()) {
        std::map<QString, QString> row;
        for (int i = 0; i < t.FieldCount(); ++i)
            row[t.Fields(i)->FieldName()] = t.Fields(i)->AsString();
        rows.push_back(row);
    }
    return rows;
}

TEST(WwTableFixtureQueries, JoinOfRentalsAndCustomersMatchesTheTables) {
    RAVELDA_REQUIRE_FIXTURES();
    const fs::path customers =
        ravelda::test::paradoxFixture("leonhad__paradoxdriver/mtdemo/CUSTOMER.DB");
    // An empty path means the fixture was not found. The test stops here rather than opening a
    // bogus alias.
    ASSERT_FALSE(customers.empty());
    FixtureAlias alias("mtdemo", customers.parent_path());
    const auto customerRows = ReadAll(QStringLiteral("mtdemo"), QStringLiteral("CUSTOMER.DB"));
    const auto rentalRows = ReadAll(QStringLiteral("mtdemo"), QStringLiteral("KRENTAL.DB"));

    // Rentals per customer of one state, by hand.
    std::map<QString, int> expected;
    for (const auto& c : customerRows) {
        // Customers sharing a Last Name add into one entry, which matches GROUP BY on the name
        // alone.
        if (c.at(QStringLiteral("Customer State")) != QStringLiteral("CA")) continue;
        int n = 0;
        for (const auto& r : rentalRows)
            if (r.at(QStringLiteral("Customer #")) == c.at(QStringLiteral("Customer #"))) ++n;
        // Customers with no rentals are skipped, which matches the inner join dropping them.
        if (n > 0) expected[c.at(QStringLiteral("Last Name"))] += n;
    }
    // This guards against a vacuous pass where both sides are empty.
    ASSERT_FALSE(expected.empty());
    QStringList wanted;
    // std::map yields names in ascending QString order, and ORDER BY is expected to give the same
    // order.
    for (const auto& [name, n] : expected)
        wanted << name + QLatin1Char('|') + QString::number(n);

    TwwTable table(nullptr);
    table.SetDatabaseName(QStringLiteral("mtdemo"));
    // Names containing spaces or "#" are double-quoted, and the table names are given without
    // ".DB".
    SetQuery(table, {QStringLiteral("SELECT c.\"Last Name\", COUNT(*) AS Noleggi"),
                     QStringLiteral(
                         "FROM KRENTAL r JOIN CUSTOMER c ON c.\"Customer #\" = r.\"Customer #\""),
                     QStringLiteral("WHERE c.\"Customer State\" = 'CA'"),
                     QStringLiteral("GROUP BY c.\"Last Name\" ORDER BY c.\"Last Name\"")});
    table.Open();
    EXPECT_EQ(Rows(table), wanted);
    EXPECT_FALSE(table.CanModify());
}

TEST(WwTableFixtureQueries, ExpressionFilterOnAFixtureTableMatchesAScan) {
    RAVELDA_REQUIRE_FIXTURES();
    const fs::path customers =
        ravelda::test::paradoxFixture("leonhad__paradoxdriver/mtdemo/CUSTOMER.DB");
    ASSERT_FALSE(customers.empty());
    FixtureAlias alias("mtdemo", customers.parent_path());
    QStringList expected;
    for (const auto& c : ReadAll(QStringLiteral("mtdemo"), QStringLiteral("CUSTOMER.DB")))
        if (c.at(QStringLiteral("Customer State")) == QStringLiteral("CA") &&
            c.at(QStringLiteral("Customer #")) > QStringLiteral("1"))
            expected << c.at(QStringLiteral("Customer #"));
    // This guards against both sides being empty.
    ASSERT_FALSE(expected.isEmpty());

    TwwTable table(nullptr);
    table.SetDatabaseName(QStringLiteral("mtdemo"));
    table.SetTableName(QStringLiteral("CUSTOMER.DB"));
    table.SetReadOnly(true);
    TStringList filter;
    // Names with spaces and "#" are field names.
    filter.SetStrings(
        {QStringLiteral("Customer State = \"CA\""), QStringLiteral("Customer # > \"1\"")});
    // Both filter lines must hold for a row, as the hand scan above requires.
    table.SetwwFilter(&filter);
    table.Open();
    QStringList got;
    for (table.First(); !table.Eof(); table.Next())
        got << table.FieldByName(QStringLiteral("Customer #"))->AsString();
    EXPECT_EQ(got, expected);
    // RecordCount counts only rows that pass the filter.
    EXPECT_EQ(table.RecordCount(), expected.size());
}

} // namespace
