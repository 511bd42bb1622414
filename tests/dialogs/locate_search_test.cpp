// The locate and search dialogs on a real key table: what they find, where the cursor ends, and
// what they say when nothing matches.
#include "tests/support/testseams.h"
#include "tests/dialogs/dialog_support.h"

#include <QLabel>

using namespace ravelda::test;

namespace {

// The dialog reaches the table through source. set fills in the four search options without
// opening the window.
class Locate : public KeysTable {
protected:
    void SetUp() override {
        // The base set-up runs first so that the table and source exist before the dialog is bound
        // to them.
        KeysTable::SetUp();
        dialog.SetDataSource(&source);
    }
    void set(const char* field, const QString& value, bool caseSensitive,
             TwwLocateMatchType match) {
        dialog.SetSearchField(QString::fromLatin1(field));
        dialog.SetFieldValue(value);
        dialog.SetCaseSensitive(caseSensitive);
        dialog.SetMatchType(match);
    }
    TwwLocateDialog dialog{nullptr};
};

TEST_F(Locate, FindFirstMatchesByTheChosenRule) {
    struct {
        const char* field;
        const char* value;
        bool caseSensitive;
        TwwLocateMatchType match;
        // FindFirst searches from the top and not from the cursor. For example, "fatture.db" finds
        // Chiave 2 even though the cursor starts on 3. An exact match needs the whole value, so
        // "FATT" fails. Numeric fields compare by value, so "05" finds 5. An empty partial-any
        // value matches the very first row.
        int found; // Chiave of the row found; 0: none, the cursor stays
    } cases[] = {
        {"Tabella", "fatture.db", false, mtExactMatch, 2},
        {"Tabella", "fatture.db", true, mtExactMatch, 0},
        {"Tabella", "FATTURE.DB", true, mtExactMatch, 2},
        {"Tabella", "FATT", false, mtExactMatch, 0},
        {"Tabella", "fatt", false, mtPartialMatchStart, 2},
        {"Tabella", "fatt", true, mtPartialMatchStart, 0},
        {"Tabella", "ORD", true, mtPartialMatchStart, 5},
        {"Tabella", "ivi", false, mtPartialMatchAny, 6},
        {"Tabella", "ivi", true, mtPartialMatchAny, 0},
        {"Tabella", "TURE", true, mtPartialMatchAny, 2},
        {"Anno", "2031", false, mtExactMatch, 4},
        {"Registro", "1", false, mtExactMatch, 3},
        {"Chiave", "05", false, mtExactMatch, 5}, // by value, not by text
        {"Chiave", "9", false, mtExactMatch, 0},
        {"Chiave", "6", false, mtPartialMatchStart, 6},
        {"Chiave", "", false, mtPartialMatchAny, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        // The cursor is reset before each case, so a failed search can be seen by the cursor
        // staying on 3.
        moveTo(3);
        set(c.field, QString::fromLatin1(c.value), c.caseSensitive, c.match);
        EXPECT_EQ(dialog.FindFirst(), c.found != 0);
        EXPECT_EQ(chiave(), c.found ? c.found : 3);
    }
}

TEST_F(Locate, FindNextGoesOnFromTheCurrentRowAndStopsAtTheLast) {
    set("Tabella", QStringLiteral("fatture"), false, mtPartialMatchStart);
    // From Chiave 1, FindNext yields 2, 3 and 4. In the second half, starting on 5 gives 6 and not
    // 5, so FindNext skips the current row. On the last row it returns false.
    table.First();
    std::vector<int> seen;
    while (dialog.FindNext())
        seen.push_back(static_cast<int>(chiave()));
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(chiave(), 4); // no more: the cursor stays on the last match

    set("Tabella", QStringLiteral(".db"), false, mtPartialMatchAny);
    moveTo(5);
    EXPECT_TRUE(dialog.FindNext());
    EXPECT_EQ(chiave(), 6);
    EXPECT_FALSE(dialog.FindNext()); // on the last row
    EXPECT_EQ(chiave(), 6);
}

TEST_F(Locate, SettlesAPendingEditBeforeSearching) {
    for (TwwLocateMatchType match : {mtExactMatch, mtPartialMatchAny}) {
        SCOPED_TRACE(static_cast<int>(match));
        table.First();
        // Starts an edit of row 1 with a different Chiave on each pass. FindFirst must post this
        // edit rather than drop it: the table returns to dsBrowse and First then shows the new
        // value.
        table.Edit();
        table.FieldByName(QStringLiteral("Chiave"))->SetAsInteger(100 + match);
        set("Anno", QStringLiteral("2031"), false, match);
        ASSERT_TRUE(dialog.FindFirst());
        EXPECT_EQ(table.State(), dsBrowse);
        EXPECT_EQ(chiave(), 4);
        table.First();
        EXPECT_EQ(chiave(), 100 + match); // posted, not dropped
    }
}

TEST_F(Locate, EmptyTableAndBadInput) {
    set("Registro", QStringLiteral("x"), false, mtExactMatch);
    // Text that is not a number in a numeric field raises EConvertError. An unknown field name
    // raises EDatabaseError.
    EXPECT_THROW(dialog.FindFirst(), EConvertError);
    set("Nope", QStringLiteral("1"), false, mtExactMatch);
    EXPECT_THROW(dialog.FindFirst(), EDatabaseError);

    TempAlias empty("vuoto");
    empty.createKeysTable();
    TwwTable none(nullptr);
    OpenTable(none, QStringLiteral("vuoto"));
    source.SetDataSet(&none);
    // On an empty table every match type returns false from both calls and throws nothing.
    for (TwwLocateMatchType match : {mtExactMatch, mtPartialMatchStart, mtPartialMatchAny}) {
        set("Tabella", QStringLiteral("B"), false, match);
        EXPECT_FALSE(dialog.FindFirst());
        EXPECT_FALSE(dialog.FindNext());
    }
    // The source is pointed back at table before the local none is destroyed.
    source.SetDataSet(&table);
}

// The third Next finds nothing, so the cursor stays on 4 and exactly one information box appears.
// The chosen field, value and match type remain set on the dialog object after the window closes.
TEST_F(Locate, TheWindowSearchesAndSaysWhenNothingMore) {
    TTestMessageBoxes boxes;
    std::vector<int> seen;
    ScopedDialogRunner runner([&](QDialog& w) {
        Choose(w, "FieldCombo", QStringLiteral("Tabella"));
        Type(w, "ValueEdit", QStringLiteral("fatt"));
        Click(w, "MatchStart");
        Click(w, "FirstButton");
        seen.push_back(static_cast<int>(chiave()));
        for (int i = 0; i < 3; ++i) {
            Click(w, "NextButton");
            seen.push_back(static_cast<int>(chiave()));
        }
        Click(w, "CloseButton");
    });
    table.First();
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 4}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("No more matches found"));
    EXPECT_EQ(boxes.Last().Type, mtInformation);
    // The choices stay for the next run.
    EXPECT_EQ(dialog.SearchField(), QStringLiteral("Tabella"));
    EXPECT_EQ(dialog.FieldValue(), QStringLiteral("fatt"));
    EXPECT_EQ(dialog.MatchType(), mtPartialMatchStart);
}

// Both a no-match result and a conversion error are shown in boxes while the window stays open.
// The error text quotes the value that was typed. Execute returns false here and the cursor stays
// on 3.
TEST_F(Locate, TheWindowReportsNoMatchAndErrorsAndStaysOpen) {
    TTestMessageBoxes boxes;
    bool stillOpen = false;
    ScopedDialogRunner runner([&](QDialog& w) {
        Choose(w, "FieldCombo", QStringLiteral("Tabella"));
        Type(w, "ValueEdit", QStringLiteral("XYZ"));
        Click(w, "FirstButton");
        Choose(w, "FieldCombo", QStringLiteral("Registro"));
        Click(w, "MatchExact");
        Type(w, "ValueEdit", QStringLiteral("x"));
        Click(w, "FirstButton"); // the conversion error is shown, the window stays
        stillOpen = StillOpen(w);
        Click(w, "CloseButton");
    });
    moveTo(3);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(chiave(), 3);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("No matches found"));
    EXPECT_EQ(boxes.Shown()[1].Type, mtError);
    EXPECT_TRUE(boxes.Shown()[1].Text.contains(QStringLiteral("'x'")));
}

// ---- Search

class Search : public KeysTable {
protected:
    void SetUp() override {
        KeysTable::SetUp();
        // This dialog is bound to the table directly, not through a data source.
        dialog.SetSearchTable(&table);
    }
    TwwSearchDialog dialog{nullptr};
};

TEST_F(Search, SearchForMovesToTheFirstRowBeginningWithTheText) {
    struct {
        const char* field;
        const char* text;
        bool found;
        // Each case starts on Chiave 3. A miss leaves the cursor there. Empty text returns true
        // without moving the cursor. "Ord" is matched regardless of case, and "5x" in a numeric
        // field is a miss rather than an error.
        int at; // Chiave afterwards
    } cases[] = {
        {"", "f", true, 2}, // the first field when none is named
        {"Tabella", "f", true, 2},   {"Tabella", "fatture.db", true, 2},
        {"Tabella", "Ord", true, 5}, {"Tabella", "prev", true, 6},
        {"Tabella", "zz", false, 3}, {"Tabella", "", true, 3},
        {"Anno", "2031", true, 4},   {"Chiave", "5", true, 5},
        {"Chiave", "5x", false, 3}, // not a number yet: nothing found, no error
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        moveTo(3);
        dialog.SetSearchField(QString::fromLatin1(c.field));
        EXPECT_EQ(dialog.SearchFor(QString::fromLatin1(c.text)), c.found);
        EXPECT_EQ(chiave(), c.at);
    }
    dialog.SetSearchField(QStringLiteral("Nope"));
    EXPECT_THROW(dialog.SearchFor(QStringLiteral("a")), EDatabaseError);
}

TEST_F(Search, TypingSearchesAsYouGoAndOkStays) {
    TTestShell shell;
    QStringList statuses;
    ScopedDialogRunner runner([&](QDialog& w) {
        // Each edit searches at once, and searching starts from the top. "p" goes to row 6, then
        // "o" goes back to row 5. "orx" finds nothing, beeps once and leaves the status at 5.
        // Typing "2031" in the Anno field then lands on row 4.
        for (const char* text : {"p", "o", "or", "orx"}) {
            Type(w, "ValueEdit", QString::fromLatin1(text));
            statuses << Child<QLabel>(w, "StatusLabel").text();
        }
        Type(w, "ValueEdit", QString());
        Choose(w, "FieldCombo", QStringLiteral("Anno"));
        Type(w, "ValueEdit", QStringLiteral("2031"));
        statuses << Child<QLabel>(w, "StatusLabel").text();
        Click(w, "OkButton");
    });
    table.First();
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(statuses, (QStringList{"Record 6 of 6", "Record 5 of 6", "Record 5 of 6",
                                     "Record 5 of 6", "Record 4 of 6"}));
    EXPECT_EQ(shell.Beeps(), 1); // "orx" found nothing
    EXPECT_EQ(chiave(), 4);
    EXPECT_EQ(dialog.SearchField(), QStringLiteral("Anno"));
}

TEST_F(Search, CancelGoesBackToWhereTheSearchStarted) {
    ScopedDialogRunner runner([&](QDialog& w) {
        // Typing moves the cursor live, here to row 6. Cancel must return it to row 2, where
        // Execute started.
        Type(w, "ValueEdit", QStringLiteral("pre"));
        EXPECT_EQ(chiave(), 6);
        Click(w, "CancelButton");
    });
    moveTo(2);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(chiave(), 2);
}

} // namespace
