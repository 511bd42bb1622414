// The main window's record navigator: its stored buttons, the states it computes once the key
// table is open, the page moves, and the stored description that reads and writes back.
#include "app/form1.h"
#include "app/startup.h"
#include "app/units.h"
#include "common/wwintl.h"
#include "data/wwdatsrc.h"
#include "data/wwtable.h"
#include "navigator/wwdbnavigator.h"
#include "navigator/wwnavglyphs.h"
#include "platform/dfmwriter.h"
#include "platform/resources.h"
#include "tests/support/testseams.h"
#include "tests/app/app_support.h"
#include "tests/dialogs/dialog_support.h"
#include "tests/support/control_support.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace ravelda::test;

namespace {

// One entry per button of the main window's navigator, as its stored description holds it.
// kButtons lists them in stored order, so entry i must describe the button at position i
// (Buttons(i), x offset 25 i) and the field at position i in Fields.
struct StoredButton {
    const char* name;
    TwwNavButtonStyle style;
    const char* hint;
    bool enabled; // as stored: the state on the first row of a non-empty table
};
// Tests index this array by position: 0 to 2 are First, PriorPage and Prior, 3 to 5 are Next,
// NextPage and Last, and 7 is Delete. Reordering the entries would change what those indexes mean.
const StoredButton kButtons[] = {
    {"wwDBNavigator1First", nbsFirst, "Move to first record", false},
    {"wwDBNavigator1PriorPage", nbsPriorPage, "Move backward 10 records", false},
    {"wwDBNavigator1Prior", nbsPrior, "Move to prior record", false},
    {"wwDBNavigator1Next", nbsNext, "Move to next record", true},
    {"wwDBNavigator1NextPage", nbsNextPage, "Move forward 10 records", true},
    {"wwDBNavigator1Last", nbsLast, "Move to last record", true},
    {"wwDBNavigator1Insert", nbsInsert, "Insert new record", true},
    {"wwDBNavigator1Delete", nbsDelete, "Delete current record", true},
    {"wwDBNavigator1Edit", nbsEdit, "Edit current record", true},
    {"wwDBNavigator1Post", nbsPost, "Post changes of current record", false},
    {"wwDBNavigator1Cancel", nbsCancel, "Cancel changes made to current record", false},
    {"wwDBNavigator1Refresh", nbsRefresh, "Refresh the contents of the dataset", true},
    {"wwDBNavigator1SaveBookmark", nbsSaveBookmark, "Bookmark current record", true},
    {"wwDBNavigator1RestoreBookmark", nbsRestoreBookmark, "Go back to saved bookmark", false},
};

// Builds count BOLLE.DB rows with Anno 2000 + i and Chiave i. Chiave therefore reads back the
// row's position: Rows(3) gives Anno 2001 to 2003 with Chiave 1 to 3. A count of 0 gives an empty
// vector.
std::vector<KeyRow> Rows(int count) {
    std::vector<KeyRow> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({"BOLLE.DB", std::to_string(2000 + i), 0, i});
    return rows;
}

// Members are constructed in declaration order. The application and message boxes therefore exist
// before the units come up and the temporary alias is made. Each test then builds its key table
// and its own TForm1.
class MainNavigator : public ::testing::Test {
protected:
    // The buttons as the window's fields hold them, in stored order.
    static std::vector<TwwNavButton*> Fields(const TForm1& f) {
        // Must keep kButtons' order, because TheStoredButtons compares this vector with Buttons(i)
        // element by element.
        return {
            f.wwDBNavigator1First,        f.wwDBNavigator1PriorPage,      f.wwDBNavigator1Prior,
            f.wwDBNavigator1Next,         f.wwDBNavigator1NextPage,       f.wwDBNavigator1Last,
            f.wwDBNavigator1Insert,       f.wwDBNavigator1Delete,         f.wwDBNavigator1Edit,
            f.wwDBNavigator1Post,         f.wwDBNavigator1Cancel,         f.wwDBNavigator1Refresh,
            f.wwDBNavigator1SaveBookmark, f.wwDBNavigator1RestoreBookmark};
    }
    // Reads each button's Enabled in stored order, so the result compares directly with kButtons'
    // enabled column or a copy of it with some entries changed.
    static std::vector<bool> States(const TForm1& f) {
        std::vector<bool> states;
        for (TwwNavButton* b : Fields(f))
            states.push_back(b->Enabled());
        return states;
    }
    // With tables built by Rows(), this value is the current row's position, from 1 to count.
    static qint64 Chiave(const TForm1& f) { return f.wwTable1Chiave->AsInteger(); }

    FreshApplication app;
    TTestMessageBoxes boxes;
    // The units in start-up order.
    TUnitScope units{RaveldaUnits()};
    TempAlias alias;
};

TEST_F(MainNavigator, TheStoredButtons) {
    alias.createKeysTable(Rows(3));
    TForm1 form(nullptr);
    TwwDBNavigator* nav = form.wwDBNavigator1;
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->Parent(), &form);
    // The width 350 is the 14 buttons times 25 pixels each.
    EXPECT_EQ(nav->BoundsRect(), Bounds(44, 4, 350, 25));
    EXPECT_EQ(nav->DataSource(), form.wwDataSource1);
    EXPECT_EQ(nav->RepeatInterval()->InitialDelay(), 500);
    EXPECT_EQ(nav->RepeatInterval()->Interval(), 100);
    EXPECT_EQ(nav->MoveBy(), 10);
    EXPECT_EQ(nav->Options(), TwwNavOptions{noConfirmDelete});
    EXPECT_TRUE(nav->Flat());
    EXPECT_FALSE(nav->ShowHint());
    EXPECT_FALSE(nav->TabStop());
    EXPECT_EQ(nav->AutosizeStyle(), asSizeNavigator);

    // 14 is the number of entries in kButtons; the loop below relies on it.
    ASSERT_EQ(nav->Buttons()->Count(), 14);
    const std::vector<TwwNavButton*> fields = Fields(form);
    for (int i = 0; i < 14; ++i) {
        const StoredButton& s = kButtons[i];
        SCOPED_TRACE(s.name);
        TwwNavButton* b = nav->Buttons()->Buttons(i);
        EXPECT_EQ(b, fields[static_cast<size_t>(i)]);
        EXPECT_EQ(b->Name(), QString::fromLatin1(s.name));
        EXPECT_EQ(b->Index(), i);
        EXPECT_EQ(b->Style(), s.style);
        // Buttons sit side by side, each 25 pixels square. For example, i = 7 (Delete) starts at x
        // = 175.
        EXPECT_EQ(b->BoundsRect(), Bounds(25 * i, 0, 25, 25));
        EXPECT_EQ(b->Hint(), QString::fromLatin1(s.hint));
        EXPECT_FALSE(b->ShowHint());
        EXPECT_EQ(b->Caption(), QString::fromLatin1(s.name));
        EXPECT_EQ(b->ImageIndex(), -1);
        EXPECT_EQ(b->NumGlyphs(), 2);
        EXPECT_EQ(b->Spacing(), 4);
        EXPECT_FALSE(b->Transparent());
        EXPECT_EQ(b->DisabledTextColors()->ShadeColor(), clGray);
        EXPECT_EQ(b->DisabledTextColors()->HighlightColor(), clBtnHighlight);
    }
}

TEST_F(MainNavigator, StatesAfterStartUpEqualTheStoredOnes) {
    std::vector<bool> stored;
    for (const StoredButton& s : kButtons)
        stored.push_back(s.enabled);
    // The stored states are those of the first row of a non-empty table, whatever its size (the
    // end flag is only set by a move that reaches the end).
    for (int count : {1, 2, 25}) {
        SCOPED_TRACE(count);
        TempAlias table;
        table.createKeysTable(Rows(count));
        TForm1 form(nullptr);
        EXPECT_EQ(States(form), stored);

        // After Next from the first row, entries 0 to 2 (First, PriorPage, Prior) become enabled.
        // With one row, the move goes past the end, so entries 3 to 5 (Next, NextPage, Last)
        // become disabled.
        form.wwDBNavigator1Next->Click();
        std::vector<bool> moved = stored;
        for (int i : {0, 1, 2})
            moved[static_cast<size_t>(i)] = true;
        if (count == 1) // that move tried to pass the end: the end flag is set
            for (int i : {3, 4, 5})
                moved[static_cast<size_t>(i)] = false;
        EXPECT_EQ(States(form), moved);

        // Last reaches the end for every count, so entries 3 to 5 are disabled and entries 0 to 2
        // enabled.
        form.wwDBNavigator1Last->Click();
        std::vector<bool> last = stored;
        for (int i : {0, 1, 2})
            last[static_cast<size_t>(i)] = true;
        for (int i : {3, 4, 5})
            last[static_cast<size_t>(i)] = false;
        EXPECT_EQ(States(form), last);
    }
}

// createKeysTable() with no rows gives an empty table. Entries 3, 4, 5 and 7 are Next, NextPage,
// Last and Delete. First, PriorPage and Prior are already stored disabled, and Insert stays
// enabled.
TEST_F(MainNavigator, AnEmptyTableDisablesTheMovesAndDelete) {
    alias.createKeysTable();
    TForm1 form(nullptr);
    std::vector<bool> expected;
    for (const StoredButton& s : kButtons)
        expected.push_back(s.enabled);
    for (int i : {3, 4, 5, 7})
        expected[static_cast<size_t>(i)] = false;
    EXPECT_EQ(States(form), expected);
}

// With 25 rows and MoveBy 10, NextPage goes 1 → 11 → 21 → 25, capped at the last row. PriorPage
// then goes 25 → 15 → 5 → 1, capped at the first row.
TEST_F(MainNavigator, PageButtonsMoveByTenAndStopAtTheEnds) {
    alias.createKeysTable(Rows(25));
    TForm1 form(nullptr);
    struct {
        // A pointer to member lets one loop click either page button on this form.
        TwwNavButton* TForm1::*button;
        int at; // Chiave afterwards (row number)
    } steps[] = {
        {&TForm1::wwDBNavigator1NextPage, 11}, {&TForm1::wwDBNavigator1NextPage, 21},
        {&TForm1::wwDBNavigator1NextPage, 25}, {&TForm1::wwDBNavigator1PriorPage, 15},
        {&TForm1::wwDBNavigator1PriorPage, 5}, {&TForm1::wwDBNavigator1PriorPage, 1},
    };
    for (const auto& s : steps) {
        (form.*s.button)->Click();
        EXPECT_EQ(Chiave(form), s.at);
    }
}

// Last moves to Chiave 3 (Anno 2003). The Cancel answer leaves all three rows. The OK answer
// deletes that current row, leaving 2001 and 2002.
TEST_F(MainNavigator, DeleteAsksAndRemovesTheLastRow) {
    alias.createKeysTable(Rows(3));
    TForm1 form(nullptr);
    form.wwDBNavigator1Last->Click();
    boxes.Answer(mrCancel);
    form.wwDBNavigator1Delete->Click();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("Delete record?"));
    EXPECT_EQ(boxes.Last().Caption, QStringLiteral("Confirm"));
    EXPECT_EQ(ReadKeyRows().size(), 3u);
    boxes.Answer(mrOk);
    form.wwDBNavigator1Delete->Click();
    EXPECT_EQ(ReadKeyRows(),
              (std::vector<KeyRow>{{"BOLLE.DB", "2001", 0, 1}, {"BOLLE.DB", "2002", 0, 2}}));
}

// The navigator's block of a description: from its "object" line to its "end".
QString NavigatorBlock(const QString& text) {
    // Finds the navigator's object line at two-space indent, then the first "\n  end\n" after it.
    // The + 7 is that marker's length, so the block includes its closing line and newline. If
    // either string is missing, the result is empty, which the ASSERT below relies on.
    const qsizetype start = text.indexOf(QStringLiteral("  object wwDBNavigator1: "));
    const qsizetype end = text.indexOf(QStringLiteral("\n  end\n"), start);
    if (start < 0 || end < 0) return QString();
    return text.mid(start, end + 7 - start);
}

TEST_F(MainNavigator, TheStoredDescriptionReadsAndWritesBack) {
    alias.createKeysTable(Rows(3));
    TForm1 form(nullptr);
    // The description the window is built from, read as UTF-8 text from the TFORM1 resource.
    const QString stored = QString::fromUtf8(FindResourceData(QStringLiteral("TFORM1")));
    // Written just after start-up on the first row, the buttons' states are the stored ones, so
    // the navigator comes back as it was stored.
    const QString written = WriteComponentText(&form);
    ASSERT_FALSE(NavigatorBlock(stored).isEmpty());
    EXPECT_EQ(NavigatorBlock(written), NavigatorBlock(stored));
    // Created first, as the window lists its components.
    EXPECT_LT(written.indexOf(QStringLiteral("object wwDBNavigator1:")),
              written.indexOf(QStringLiteral("object BitBtn1:")));
    // The window's component list puts the navigator at index 0.
    EXPECT_EQ(form.Components(0), form.wwDBNavigator1);
}

// AddDialogButtons takes the count from 14 to 18. Each dialog button is then fetched by using its
// style's numeric value as the index, and the ASSERT on Style checks that this lookup landed on
// the right button.
TEST_F(MainNavigator, DialogButtonsRunRealDialogsOnTheKeyTable) {
    alias.createKeysTable(Rows(12));
    TForm1 form(nullptr);
    TwwDBNavigator* nav = form.wwDBNavigator1;
    nav->Buttons()->AddDialogButtons();
    ASSERT_EQ(nav->Buttons()->Count(), 18);
    QStringList ran;
    // Handles each modal dialog. The locate dialog, recognised by its FirstButton child, searches
    // Anno for exactly 2007 and closes. Every other dialog is rejected. With Rows(12), Anno 2007
    // is the row with Chiave 7.
    ScopedDialogRunner runner([&](QDialog& w) {
        ran << w.windowTitle();
        if (w.findChild<QAbstractButton*>(QStringLiteral("FirstButton"))) { // the locate dialog
            Choose(w, "FieldCombo", QStringLiteral("Anno"));
            Click(w, "MatchExact");
            Type(w, "ValueEdit", QStringLiteral("2007"));
            Click(w, "FirstButton");
            Click(w, "CloseButton");
        } else {
            w.reject();
        }
    });
    // The filter dialog is expected to be owned by the table, and the other three by the
    // navigator.
    struct {
        TwwNavButtonStyle style;
        const char* className;
        TComponent* owner;
    } cases[] = {
        {nbsFilterDialog, "TwwFilterDialog", form.wwTable1},
        {nbsRecordViewDialog, "TwwRecordViewDialog", nav},
        {nbsLocateDialog, "TwwLocateDialog", nav},
        {nbsSearchDialog, "TwwSearchDialog", nav},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        TwwNavButton* b = nav->Buttons()->Buttons(static_cast<int>(c.style));
        ASSERT_EQ(b->Style(), c.style);
        EXPECT_TRUE(b->Enabled());
        b->Click();
        ASSERT_NE(b->Dialog(), nullptr);
        EXPECT_EQ(b->Dialog()->ClassName(), QString::fromLatin1(c.className));
        EXPECT_EQ(b->Dialog()->Owner(), c.owner);
        EXPECT_TRUE(b->Dialog()->IsBoundTo(form.wwTable1));
        // A second click runs the same dialog.
        TwwCustomDialog* first = b->Dialog();
        // If the owner's component count is unchanged after the second click, no further dialog
        // component was created for it.
        const int owned = c.owner->ComponentCount();
        b->Click();
        EXPECT_EQ(b->Dialog(), first);
        EXPECT_EQ(c.owner->ComponentCount(), owned);
    }
    // Each title appears twice, once per click, in the order of the cases.
    EXPECT_EQ(ran, (QStringList{"Filter", "Filter", "Record View", "Record View",
                                "Locate Field Value", "Locate Field Value", "Search", "Search"}));
    EXPECT_EQ(Chiave(form), 7); // found by the locate dialog
}

// A whole run: the units come up before the window (the glyphs are there while it runs) and go
// when the run ends; a real click on the navigator's Delete position deletes the current row.
TEST(MainNavigatorRun, ClicksReachTheButtonsAndTheUnitsFinishAfterTheRun) {
    // No fixture here: the test makes its own application, boxes and alias, and RunRavelda creates
    // Form1 and runs the event loop.
    FreshApplication app;
    TTestMessageBoxes boxes;
    TempAlias alias;
    alias.createKeysTable(Rows(3));
    bool glyphsDuringRun = false, textsDuringRun = false;
    // A zero-delay timer fires once the event loop is running, inside RunRavelda. It records
    // whether the glyphs and texts exist and answers OK to the coming delete box. It then clicks
    // the centres of Last and Delete (x = 137 and 187, y = 12) and closes the window.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(Form1, nullptr);
        glyphsDuringRun = wwNavDefaultGlyphs() != nullptr;
        textsDuringRun = wwIntl() != nullptr;
        boxes.Answer(mrOk);
        // Button i of the navigator lies at 25 i; Last is 5, Delete is 7.
        ClickAt(Form1->wwDBNavigator1->Handle(), QPoint(25 * 5 + 12, 12));
        ClickAt(Form1->wwDBNavigator1->Handle(), QPoint(25 * 7 + 12, 12));
        Form1->Close();
    });
    EXPECT_EQ(RunRavelda(), 0);
    EXPECT_TRUE(glyphsDuringRun);
    EXPECT_TRUE(textsDuringRun);
    // Once the run has ended, the default glyphs are gone again.
    EXPECT_EQ(wwNavDefaultGlyphs(), nullptr);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("Delete record?"));
    // Last had moved to Anno 2003, so that row is the one deleted.
    EXPECT_EQ(ReadKeyRows(),
              (std::vector<KeyRow>{{"BOLLE.DB", "2001", 0, 1}, {"BOLLE.DB", "2002", 0, 2}}));
}

} // namespace
