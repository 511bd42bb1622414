// Locate with the key table's three key fields, Lookup, record numbers and bookmarks.
#include "data/fields.h"
#include "data/table.h"
#include "engine/cursor.h"
#include "engine/table.h"
#include "tests/support/dataset_helpers.h"
#include "tests/support/keytable.h"

#include <gtest/gtest.h>

using ravelda::test::OpenTable;
using ravelda::test::TempAlias;

namespace {

// Each test starts from five fixed rows whose last value is Chiave 1 to 5; rows 2 and 3 differ
// only in Registro, and rows 4 and 5 only in the case of Tabella.
class Keys : public ::testing::Test {
protected:
    void SetUp() override {
        alias.createKeysTable({{"BOLLE.DB", "2030", 0, 1},
                               {"FATTURE.DB", "2030", 0, 2},
                               {"FATTURE.DB", "2030", 1, 3},
                               {"FATTURE.DB", "2031", 0, 4},
                               {"fatture.db", "2031", 0, 5}});
        OpenTable(table);
    }
    // Reads the current row's Chiave, which each test uses to tell which of the five rows the
    // cursor is on.
    qint64 chiave() { return table.FieldByName(QStringLiteral("Chiave"))->AsInteger(); }
    TempAlias alias;
    TTable table{nullptr};
};

TEST_F(Keys, LocateConvertsValuesToFieldTypes) {
    const QString keys = QStringLiteral("Tabella;Anno;Registro");
    struct {
        QVariantList values;
        TLocateOptions options;
        // Zero means Locate must return false and leave the cursor on the first row.
        int found; // Chiave, 0: not found
    } cases[] = {
        {{QStringLiteral("FATTURE.DB"), 2030, QStringLiteral("1")}, {}, 3},
        {{QStringLiteral("FATTURE.DB"), 2031, QStringLiteral("0")}, {}, 4},
        {{QStringLiteral("fatture.db"), 2031, QStringLiteral("0")}, {}, 5},
        {{QStringLiteral("Fatture.db"), 2031, QStringLiteral("0")}, {}, 0},
        {{QStringLiteral("Fatture.db"), 2030, QStringLiteral("0")}, {loCaseInsensitive}, 2},
        {{QStringLiteral("FATT"), 2030, 1}, {loPartialKey}, 3},
        {{QStringLiteral("FATT"), 2030, 1}, {}, 0},
        {{QStringLiteral("BOLLE.DB"), 2030, 70000}, {}, 0}, // no smallint holds it
        {{QStringLiteral("ORDINI.DB"), 2030, 0}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values[0].toString().toStdString() + " " +
                     c.values[2].toString().toStdString());
        table.First(); // not found: the cursor stays here
        // The integer 2030 is read as text for the Anno column and the text "1" as a number for
        // Registro, so values need not match the columns' types.
        const bool found = table.Locate(keys, c.values, c.options);
        EXPECT_EQ(found, c.found != 0);
        EXPECT_EQ(chiave(), c.found ? c.found : 1);
    }
    // A text that cannot become a number for Registro throws, unlike 70000, which fits no smallint
    // and is simply a miss.
    EXPECT_THROW(table.Locate(keys, QVariantList{QStringLiteral("A"), 2030, QStringLiteral("x")}),
                 EConvertError);
    // A key field name the table lacks throws instead of returning false.
    EXPECT_THROW(table.Locate(QStringLiteral("Nope"), 1), EDatabaseError);
}

TEST_F(Keys, LookupDoesNotMove) {
    table.Last();
    // Only row 3 has Registro 1, so the lookup returns Chiave 3 even though the cursor is on row
    // 5.
    EXPECT_EQ(table
                  .Lookup(QStringLiteral("Tabella;Registro"),
                          QVariantList{QStringLiteral("FATTURE.DB"), 1}, QStringLiteral("Chiave"))
                  .toLongLong(),
              3);
    // A failed Lookup returns an invalid QVariant rather than throwing.
    EXPECT_FALSE(
        table.Lookup(QStringLiteral("Tabella"), QStringLiteral("X"), QStringLiteral("Chiave"))
            .isValid());
    // Neither lookup moved the cursor, and Prior still reaches row 4 next.
    EXPECT_EQ(chiave(), 5);
    table.Prior();
    EXPECT_EQ(chiave(), 4);
}

TEST_F(Keys, RecNoAndSequence) {
    EXPECT_TRUE(table.IsSequenced());
    EXPECT_EQ(table.RecordCount(), 5);
    // RecNo counts from 1, so MoveBy(3) from the first row gives RecNo 4.
    EXPECT_EQ(table.RecNo(), 1);
    table.MoveBy(3);
    EXPECT_EQ(table.RecNo(), 4);
    table.SetRecNo(2);
    EXPECT_EQ(chiave(), 2);
    EXPECT_EQ(table.RecNo(), 2);
    table.Insert();
    // A row being inserted has no record number yet, shown as -1.
    EXPECT_EQ(table.RecNo(), -1);
    table.Cancel();
}

TEST_F(Keys, Bookmarks) {
    // From the first row, MoveBy(2) lands on Chiave 3, the row b3 keeps.
    table.MoveBy(2);
    TBookmark b3 = table.GetBookmark();
    ASSERT_FALSE(b3.IsEmpty());
    EXPECT_TRUE(table.BookmarkValid(b3));
    table.Last();
    TBookmark b5 = table.GetBookmark();
    // CompareBookmarks orders bookmarks by row position: -1 when the first lies before the second,
    // 1 when after, 0 for the same row.
    EXPECT_EQ(table.CompareBookmarks(b3, b5), -1);
    EXPECT_EQ(table.CompareBookmarks(b5, b3), 1);
    EXPECT_EQ(table.CompareBookmarks(b3, b3), 0);
    table.GotoBookmark(b3);
    EXPECT_EQ(chiave(), 3);
    // An empty bookmark moves nowhere.
    table.GotoBookmark(TBookmark());
    // The cursor is still on Chiave 3 after the empty bookmark.
    EXPECT_EQ(chiave(), 3);
    // Deleting row 3 moves the cursor to the next row, Chiave 4, and leaves b3 pointing at a row
    // that is gone.
    table.Delete();
    EXPECT_FALSE(table.BookmarkValid(b3));
    // Going to a deleted row's bookmark throws and keeps the cursor on Chiave 4.
    EXPECT_THROW(table.GotoBookmark(b3), EDatabaseError);
    EXPECT_EQ(chiave(), 4);
    // FreeBookmark empties the bookmark passed to it.
    table.FreeBookmark(b5);
    EXPECT_TRUE(b5.IsEmpty());
    table.Insert();
    EXPECT_TRUE(table.GetBookmark().IsEmpty()); // a new row has none yet
    table.Cancel();
}

TEST_F(Keys, CalculatedAndLookupFields) {
    // Fields can be declared only while the table is closed; the fixture opened it, so it is
    // closed first.
    table.Close();
    TComponent form(nullptr);
    // The table's own columns, plus a calculated and a lookup field.
    for (const char* name : {"Tabella", "Anno"}) {
        auto* f = new TStringField(&form);
        f->SetFieldName(QString::fromLatin1(name));
        // Sizes 30 and 4 must equal the table's column sizes, or opening fails with a size
        // mismatch.
        f->SetSize(QByteArray(name) == "Tabella" ? 30 : 4);
        f->SetDataSet(&table);
    }
    auto* reg = new TSmallintField(&form);
    reg->SetFieldName(QStringLiteral("Registro"));
    reg->SetDataSet(&table);
    auto* chiaveField = new TIntegerField(&form);
    chiaveField->SetFieldName(QStringLiteral("Chiave"));
    chiaveField->SetDataSet(&table);
    auto* twice = new TIntegerField(&form);
    twice->SetFieldName(QStringLiteral("Twice"));
    twice->SetFieldKind(fkCalculated);
    twice->SetDataSet(&table);
    // A second open table over the same rows serves as the lookup source.
    TTable other(nullptr);
    OpenTable(other);
    auto* looked = new TIntegerField(&form);
    looked->SetFieldName(QStringLiteral("Looked"));
    looked->SetFieldKind(fkLookup);
    looked->SetLookupDataSet(&other);
    // The three key values of the current row are matched against the same three fields of other,
    // and the lookup's Chiave becomes Looked.
    looked->SetKeyFields(QStringLiteral("Tabella;Anno;Registro"));
    looked->SetLookupKeyFields(QStringLiteral("Tabella;Anno;Registro"));
    looked->SetLookupResultField(QStringLiteral("Chiave"));
    looked->SetDataSet(&table);
    // The handler derives Twice from Chiave, e.g. 3 gives 6; it runs on each row change and, while
    // editing, after a field write.
    table.OnCalcFields = [&](TDataSet*) { twice->SetAsInteger(chiaveField->AsInteger() * 2); };
    table.Open();
    table.MoveBy(2);
    EXPECT_EQ(twice->AsInteger(), 6);
    // Row 3's keys find row 3 in other, so Looked is 3.
    EXPECT_EQ(looked->AsInteger(), 3);
    EXPECT_TRUE(twice->Calculated());
    EXPECT_TRUE(looked->Lookup());
    table.Edit();
    chiaveField->SetAsInteger(10);
    EXPECT_EQ(twice->AsInteger(), 20); // recalculated on a field write
    // A calculated field cannot be written outside the calculation handler.
    EXPECT_THROW(twice->SetAsInteger(1), EDatabaseError);
    table.Cancel();
    // Cancel drops the edit, so Twice is computed again from the stored Chiave 3.
    EXPECT_EQ(twice->AsInteger(), 6);
    table.Close();
}

// A table without a key: its bookmarks follow their rows through the operator's edits, inserts
// and deletes of other rows, as a keyed table's do.
TEST(UnkeyedTable, BookmarksKeepTheirRowsThroughEditsInsertsAndDeletes) {
    namespace engine = ravelda::engine;
    TempAlias alias;
    const auto path = alias.folder() / "Loose.DB";
    // The trailing argument is 0 here and 1 for the keyed table in table_open_test.
    engine::Table::create(
        path, {{"Tabella", engine::FieldType::Alpha, 30}, {"Chiave", engine::FieldType::Long, 0}},
        0);
    {
        // The engine table lives only in this block, so its handle is destroyed before TTable
        // opens the same file.
        auto t = engine::Table::open(path);
        std::vector<std::vector<engine::Value>> rows;
        for (int i = 1; i <= 5; ++i)
            rows.push_back({engine::Value::text("Row"), engine::Value::integer(i)});
        t->insertRows(rows);
    }
    TTable table(nullptr);
    OpenTable(table, alias.aliasName(), QStringLiteral("Loose.DB"));
    auto chiave = [&] { return table.FieldByName(QStringLiteral("Chiave"))->AsInteger(); };
    // Right after opening, the cursor is on the first row, Chiave 1.
    const TBookmark first = table.GetBookmark();
    table.MoveBy(2);
    const TBookmark third = table.GetBookmark();
    table.Last();
    const TBookmark last = table.GetBookmark();
    // Records the relative order of three bookmarks so it can be checked again after the table
    // changes.
    auto order = [&] {
        return std::vector<int>{table.CompareBookmarks(first, third),
                                table.CompareBookmarks(third, last),
                                table.CompareBookmarks(last, first)};
    };
    const std::vector<int> before = order();
    // first before third, third before last, and last after first.
    EXPECT_EQ(before, (std::vector<int>{-1, -1, 1}));

    table.GotoBookmark(third);
    table.Edit();
    table.FieldByName(QStringLiteral("Tabella"))->SetAsString(QStringLiteral("Edited"));
    table.Post();
    table.First();
    table.Insert();
    table.FieldByName(QStringLiteral("Chiave"))->SetAsInteger(6);
    table.Post();
    table.First();
    // Whether the new row went before row 1 or after row 5, the fourth row from the start is
    // Chiave 4.
    table.MoveBy(3); // Chiave 4, the third row's neighbour
    // ASSERT stops the test here so that a wrong row is never deleted.
    ASSERT_EQ(chiave(), 4);
    table.Delete();

    // Deleting a neighbour and inserting another row leave the third row's bookmark valid.
    EXPECT_TRUE(table.BookmarkValid(third));
    table.GotoBookmark(third);
    EXPECT_EQ(chiave(), 3);
    EXPECT_EQ(table.FieldByName(QStringLiteral("Tabella"))->AsString(), QStringLiteral("Edited"));
    // The edited, inserted and deleted rows leave the order among the three bookmarks unchanged.
    EXPECT_EQ(order(), before);
    table.Delete();
    EXPECT_FALSE(table.BookmarkValid(third));
    EXPECT_THROW(table.GotoBookmark(third), EDatabaseError);
    // Comparison still works on the bookmark of a deleted row and gives the order it had before.
    EXPECT_EQ(order(), before);
}

} // namespace
