// What a click on each button does to the dataset, the delete confirmation, the errors of a
// navigator without a dataset, and the auto-repeat of the moving buttons on the test clock.
#include "navigator_support.h"
#include <ostream>

#include "platform/exceptions.h"
#include "platform/keys.h"
#include "tests/support/testseams.h"

using namespace ravelda::test;

namespace {

// One row of the click table. `name` labels the generated test and its printout, `style` picks the
// button clicked, `moveBy` is passed to SetMoveBy, and `expectedId` is the record Id expected
// after one click, starting from record 5 of 30.
struct MoveCase {
    const char* name;
    TwwNavButtonStyle style;
    int moveBy;
    int expectedId;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing parameter is printed
// by its name instead of as raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class MoveTest : public NavigatorTest, public ::testing::WithParamInterface<MoveCase> {};

// From record 5 of 30.
const MoveCase kMoveCases[] = {
    {"First", nbsFirst, 10, 1},
    {"Prior", nbsPrior, 10, 4},
    {"Next", nbsNext, 10, 6},
    {"Last", nbsLast, 10, 30},
    {"PriorPageStopsAtTheBegin", nbsPriorPage, 10, 1},
    {"NextPage", nbsNextPage, 10, 15},
    {"NegativeMoveByPriorPage", nbsPriorPage, -3, 2},
    {"NegativeMoveByNextPage", nbsNextPage, -3, 8},
    {"ZeroMoveByStays", nbsNextPage, 0, 5},
    {"NextPageStopsAtTheEnd", nbsNextPage, 100, 30},
    {"MostNegativeMoveBy", nbsNextPage, std::numeric_limits<int>::min(), 30},
};

// Page moves go `moveBy` records and clamp at either end. NextPage by 10 goes from 5 to 15, while
// PriorPage by 10 would reach -5 and stops at 1. The negative cases show the sign is ignored:
// PriorPage by -3 gives 2 and NextPage by -3 gives 8. The most negative int still ends on record
// 30.
TEST_P(MoveTest, ClickMovesTheCursor) {
    const MoveCase& c = GetParam();
    SetUpTable(30);
    nav->SetMoveBy(c.moveBy);
    GoTo(5);
    // Guards the starting point, since a failed GoTo would make every expected Id meaningless.
    ASSERT_EQ(IdNow(), 5);
    Button(c.style)->Click();
    EXPECT_EQ(IdNow(), c.expectedId);
}

// The lambda names each instantiated test after its row, so those names must stay unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MoveTest, ::testing::ValuesIn(kMoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

class NavigatorActions : public NavigatorTest {};

// One edit is posted, then a second edit is dropped by Cancel, so the field still holds the first
// change.
TEST_F(NavigatorActions, EditPostCancelInsertRefresh) {
    SetUpTable(5);
    GoTo(2);
    Button(nbsEdit)->Click();
    EXPECT_EQ(table->State(), dsEdit);
    table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Changed"));
    Button(nbsPost)->Click();
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Changed"));

    Button(nbsEdit)->Click();
    table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Dropped"));
    Button(nbsCancel)->Click();
    EXPECT_EQ(table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Changed"));

    Button(nbsInsert)->Click();
    EXPECT_EQ(table->State(), dsInsert);
    // Cancelling the insert returns the dataset to browse state before the cursor is moved again.
    Button(nbsCancel)->Click();

    GoTo(4);
    // Refresh rereads the data but keeps the cursor on record 4.
    Button(nbsRefresh)->Click();
    EXPECT_EQ(IdNow(), 4);
    EXPECT_EQ(table->State(), dsBrowse);
}

// Answer sets the reply for the next box. The first delete is refused with Cancel and leaves all
// five records. The second is accepted with Ok, removes record 3 and leaves the cursor on the
// following record, Id 4.
TEST_F(NavigatorActions, DeleteAsksFirstWithTheDefaultOptions) {
    SetUpTable(5);
    GoTo(3);
    TTestMessageBoxes boxes;
    boxes.Answer(mrCancel);
    Button(nbsDelete)->Click();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("Delete record?"));
    EXPECT_EQ(boxes.Last().Caption, QStringLiteral("Confirm"));
    EXPECT_EQ(boxes.Last().Buttons, (TMsgDlgButtons{mbOK, mbCancel}));
    EXPECT_EQ(table->RecordCount(), 5);
    EXPECT_EQ(IdNow(), 3);

    boxes.Answer(mrOk);
    Button(nbsDelete)->Click();
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_EQ(table->RecordCount(), 4);
    EXPECT_EQ(IdNow(), 4);
}

TEST_F(NavigatorActions, DeleteAtOnceWithoutTheConfirmOption) {
    SetUpTable(5);
    // An empty option set drops noConfirmDelete, which the default options hold, so the delete
    // runs without showing a box.
    nav->SetOptions(TwwNavOptions());
    TTestMessageBoxes boxes;
    Button(nbsDelete)->Click();
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(table->RecordCount(), 4);
}

// For each way of losing the dataset, both a moving button and a custom one first call their
// OnClick handler exactly once. Only then do they raise EInvalidOperation with that case's
// message.
TEST_F(NavigatorActions, ErrorsAfterOnClickWithoutDataSet) {
    SetUpTable(3);
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        QString message;
    };
    const Case cases[] = {
        {"no data source", [&] { nav->SetDataSource(nullptr); },
         QStringLiteral("Error, DataSource not assigned")},
        {"no dataset",
         [&] {
             // The cases run in order on one navigator, so the second case first puts back the
             // data source the first case cleared.
             nav->SetDataSource(source);
             source->SetDataSet(nullptr);
         },
         QStringLiteral("Missing data set: Source1")},
    };
    TwwNavButton* custom = nav->Buttons()->AddButton(nbsCustom);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakIt();
        for (TwwNavButton* b : {Button(nbsNext), custom}) {
            int clicks = 0;
            // The handler is replaced on every pass, so `clicks` counts only this button's click
            // in this case.
            b->OnClick = [&](TObject*) { ++clicks; };
            try {
                b->Click();
                // Reached only if Click returned normally.
                ADD_FAILURE() << "no error";
            } catch (const EInvalidOperation& e) {
                EXPECT_EQ(e.Message(), c.message);
            }
            EXPECT_EQ(clicks, 1);
        }
    }
}

// Auto-repeat on the test clock, from record 1 of 30.
class NavigatorRepeat : public NavigatorTest {
protected:
    // Marks the physical left button as down, because the button checks that state when the
    // pointer comes back. TearDown clears it so later tests start with it up.
    void SetUp() override {
        SetUpTable(30);
        next = Button(nbsNext);
        NoteKeyState(VK_LBUTTON, true);
    }
    void TearDown() override { NoteKeyState(VK_LBUTTON, false); }
    // Enters the button before pressing at (10,10), as a real pointer would.
    void Press(TMouseButton b = mbLeft) {
        next->DispatchMouseEnter();
        next->DispatchMouseDown(b, TShiftState(), 10, 10, false);
    }
    // Notes the physical button as up before the mouse-up. The x of 40 is meant to fall outside
    // the button and 10 inside it.
    void Release(bool inside, TMouseButton b = mbLeft) {
        NoteKeyState(VK_LBUTTON, false);
        next->DispatchMouseUp(b, TShiftState(), inside ? 10 : 40, 10);
    }
    TTestClock clock;
    TwwNavButton* next = nullptr;
};

// Released before the 500 ms initial delay, the button moves only once, on release, and leaves no
// timer running.
TEST_F(NavigatorRepeat, QuickClickMovesOnce) {
    Press();
    clock.Advance(499);
    EXPECT_EQ(IdNow(), 1);
    Release(true);
    EXPECT_EQ(IdNow(), 2);
    clock.Advance(2000);
    EXPECT_EQ(IdNow(), 2);
    EXPECT_EQ(clock.RunningTimers(), 0);
}

// With the default 500 ms delay and 100 ms interval, holding from record 1 moves at 500 and 600
// ms, and so on. Releasing inside after the six moves adds the ordinary click, giving Id 8.
TEST_F(NavigatorRepeat, HoldingMovesAfterTheDelayThenEveryInterval) {
    Press();
    clock.Advance(499);
    EXPECT_EQ(IdNow(), 1);
    clock.Advance(1);
    EXPECT_EQ(IdNow(), 2);
    clock.Advance(99);
    EXPECT_EQ(IdNow(), 2);
    clock.Advance(1);
    EXPECT_EQ(IdNow(), 3);
    clock.Advance(400); // 1000 ms: moves at 500, 600, ..., 1000
    EXPECT_EQ(IdNow(), 7);
    Release(true);
    EXPECT_EQ(IdNow(), 8);
    EXPECT_FALSE(next->Repeating());
}

// The same one-second hold gives six moves to Id 7, but releasing outside the button skips the
// final click.
TEST_F(NavigatorRepeat, ReleasingOutsideAddsNoMove) {
    Press();
    clock.Advance(1000);
    EXPECT_EQ(IdNow(), 7);
    Release(false);
    EXPECT_EQ(IdNow(), 7);
}

// A right-button press sets Repeating, but the first tick moves nothing and ends the repeat. The
// release does not click either.
TEST_F(NavigatorRepeat, RightButtonDoesNotRepeat) {
    Press(mbRight);
    EXPECT_TRUE(next->Repeating());
    clock.Advance(1000);
    EXPECT_EQ(IdNow(), 1);
    EXPECT_FALSE(next->Repeating());
    Release(true, mbRight);
    EXPECT_EQ(IdNow(), 1);
}

// Holding 600 ms gives two moves (Id 3). Leaving stops the timer, and coming back restarts it with
// the full 500 ms delay, not the 100 ms interval.
TEST_F(NavigatorRepeat, LeavingStopsAndComingBackRestartsWithTheDelay) {
    Press();
    clock.Advance(600);
    EXPECT_EQ(IdNow(), 3);
    next->DispatchMouseLeave();
    clock.Advance(1000);
    EXPECT_EQ(IdNow(), 3);
    next->DispatchMouseEnter();
    clock.Advance(499);
    EXPECT_EQ(IdNow(), 3);
    clock.Advance(1);
    EXPECT_EQ(IdNow(), 4);
    Release(true);
    EXPECT_EQ(IdNow(), 5);
}

// Once the physical button is up while the pointer is outside, re-entering drops the press. No
// repeat starts, and the later mouse-up inside does not click.
TEST_F(NavigatorRepeat, ComingBackWithThePhysicalButtonUpForgetsThePress) {
    Press();
    next->DispatchMouseLeave();
    NoteKeyState(VK_LBUTTON, false);
    next->DispatchMouseEnter();
    EXPECT_FALSE(next->Repeating());
    clock.Advance(1000);
    next->DispatchMouseUp(mbLeft, TShiftState(), 10, 10);
    EXPECT_EQ(IdNow(), 1);
}

// With a 200 ms delay and 50 ms interval, moves come at 200, 250 and 300 ms: Id 2 at 200 and Id 4
// at 300. Releasing outside avoids an extra move.
TEST_F(NavigatorRepeat, TimingsFromRepeatInterval) {
    nav->RepeatInterval()->SetInitialDelay(200);
    nav->RepeatInterval()->SetInterval(50);
    Press();
    clock.Advance(199);
    EXPECT_EQ(IdNow(), 1);
    clock.Advance(1);
    EXPECT_EQ(IdNow(), 2);
    clock.Advance(100);
    EXPECT_EQ(IdNow(), 4);
    Release(false);
}

// The second repeated click clears the data source in its handler. The failure appears as one
// message box rather than an exception, and the repeat stops, so no third click follows.
TEST_F(NavigatorRepeat, FailingRepeatedClickStopsTheRepeat) {
    int clicks = 0;
    next->OnClick = [&](TObject*) {
        if (++clicks == 2) nav->SetDataSource(nullptr);
    };
    TTestMessageBoxes boxes;
    Press();
    clock.Advance(600);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(next->Repeating());
    clock.Advance(1000);
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("Error, DataSource not assigned."));
    Release(false);
}

// After 600 ms one timer runs and the cursor is on Id 3. Deleting the navigator must stop that
// timer, so later ticks move nothing.
TEST_F(NavigatorRepeat, DestroyingTheNavigatorWhileRepeatingStopsTheTimer) {
    Press();
    clock.Advance(600);
    ASSERT_EQ(clock.RunningTimers(), 1);
    delete nav;
    // Cleared so the fixture holds no pointer to the deleted navigator.
    nav = nullptr;
    EXPECT_EQ(clock.RunningTimers(), 0);
    clock.Advance(1000);
    EXPECT_EQ(IdNow(), 3);
}

// Edit is not a repeat style. Pressing it starts no timer, and the ordinary click on release puts
// the table into edit state.
TEST_F(NavigatorRepeat, NonMovingButtonsDoNotRepeat) {
    TwwNavButton* edit = Button(nbsEdit);
    edit->DispatchMouseEnter();
    edit->DispatchMouseDown(mbLeft, TShiftState(), 10, 10, false);
    EXPECT_FALSE(edit->Repeating());
    EXPECT_EQ(clock.RunningTimers(), 0);
    edit->DispatchMouseUp(mbLeft, TShiftState(), 10, 10);
    EXPECT_EQ(table->State(), dsEdit);
}

} // namespace
