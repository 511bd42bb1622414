// The base grid: sizes and errors, cell rectangles and the cell under a point, the sizing hit
// zone, sizing and moving columns, horizontal scrolling, the in-place editor, enter and exit.
#include "platform/exceptions.h"
#include "platform/form.h"
#include "platform/grids.h"
#include "platform/scrollbars.h"
#include "tests/support/control_support.h"
#include "tests/support/testseams.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <map>

using namespace ravelda::test;

namespace {

// A grid that records its hooks and keeps the cells' texts.
class TTestGrid : public TCustomGrid {
public:
    // The using-declarations make protected members callable from the tests; the edit text is
    // stored in the map, and the hooks append lines to log.
    explicit TTestGrid(TComponent* owner) : TCustomGrid(owner) {}
    using TCustomGrid::CalcSizingState;
    using TCustomGrid::HideEditor;
    using TCustomGrid::ShowEditor;
    using TCustomGrid::WMHScroll;
    QStringList log;
    // Keyed by (column, row); operator[] inserts an empty string for an unset cell, so GetEditText
    // of a cell never set returns "".
    std::map<std::pair<int, int>, QString> texts;
    QString GetEditText(int c, int r) override { return texts[{c, r}]; }
    // Each hand-back is logged as "set col,row text", so a test can see when the grid took the
    // editor's text.
    void SetEditText(int c, int r, const QString& v) override {
        texts[{c, r}] = v;
        log << QStringLiteral("set %1,%2 %3").arg(c).arg(r).arg(v);
    }

protected:
    // The base runs first, then the new LeftCol and TopRow are logged; the scroll test sees one
    // entry per real change.
    void TopLeftChanged() override {
        TCustomGrid::TopLeftChanged();
        log << QStringLiteral("topleft %1,%2").arg(LeftCol()).arg(TopRow());
    }
    void ColumnMoved(int from, int to) override {
        log << QStringLiteral("moved %1 %2").arg(from).arg(to);
    }
};

class BaseGrid : public ::testing::Test {
protected:
    // No border and no scroll bars, so the client area is the full 300 by 200 and cell pixels in
    // the tests are exact.
    BaseGrid() {
        form.SetClientWidth(500);
        form.SetClientHeight(300);
        grid = new TTestGrid(&form);
        grid->SetParent(&form);
        grid->SetBorderStyle(bsNone);
        grid->SetScrollBars(ssNone);
        grid->SetBounds(0, 0, 300, 200);
    }
    // The grid is created with the form as its owner and is never deleted by the fixture itself.
    TForm form{nullptr};
    TTestGrid* grid = nullptr;
};

TEST_F(BaseGrid, SizesAndTheirErrors) {
    // Defaults read here: 5 by 5 cells, columns 64 wide, rows 24 high.
    EXPECT_EQ(grid->ColCount(), 5);
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->ColWidths(2), 64);
    EXPECT_EQ(grid->RowHeights(2), 24);
    struct {
        const char* name;
        std::function<void()> act;
        QString message;
    } errors[] = {
        {"fixed columns", [&] { grid->SetFixedCols(5); },
         QStringLiteral("Fixed column count must be less than column count")},
        {"fixed rows", [&] { grid->SetFixedRows(5); },
         QStringLiteral("Fixed row count must be less than row count")},
        {"a width beyond the columns", [&] { grid->SetColWidths(5, 10); },
         QStringLiteral("Grid index out of range")},
    };
    // Each action must throw EInvalidGridOperation with the expected message; an action that does
    // not throw reaches ADD_FAILURE, and any other exception type leaves the test.
    for (const auto& e : errors) {
        SCOPED_TRACE(e.name);
        try {
            e.act();
            ADD_FAILURE() << "no error";
        } catch (const EInvalidGridOperation& x) {
            EXPECT_EQ(x.Message(), e.message);
        }
    }
    // A new default size applies to every row; fewer columns take the current cell along.
    grid->SetRowHeights(3, 40);
    grid->SetDefaultRowHeight(16);
    EXPECT_EQ(grid->RowHeights(3), 16);
    grid->SetCol(4);
    grid->SetColCount(3);
    EXPECT_EQ(grid->Col(), 2);
}

// Rows give the y values: row 0 spans 0..23 with its line at 24, so row 1 runs 25..48 and its
// right and bottom edges are exclusive, e.g. 25..49.
TEST_F(BaseGrid, CellRectanglesAndTheCellUnderAPoint) {
    // Columns 0..63 | 65..128 | 130..193 | 195..258 | 260..299 (cut by the 300-pixel client).
    EXPECT_EQ(grid->CellRect(1, 1), TRect(65, 25, 129, 49));
    EXPECT_EQ(grid->CellRect(4, 1), TRect(260, 25, 300, 49));
    // Only columns 1, 2 and 3 are whole after the fixed column; column 4 is cut at 300 and does
    // not count.
    EXPECT_EQ(grid->VisibleColCount(), 3);
    // With LeftCol 2, column 2 is drawn right after the fixed column, at 65.
    grid->SetLeftCol(2);
    EXPECT_TRUE(grid->CellRect(1, 1).IsEmpty()); // scrolled away behind the fixed column
    EXPECT_EQ(grid->CellRect(0, 1), TRect(0, 25, 64, 49));
    EXPECT_EQ(grid->CellRect(2, 1), TRect(65, 25, 129, 49));
    EXPECT_EQ(grid->MouseCoord(70, 30), (TGridCoord{2, 1}));
    EXPECT_EQ(grid->MouseCoord(10, 10), (TGridCoord{0, 0}));
    // Scrolled, the last column ends at 259: nothing lies right of it.
    EXPECT_EQ(grid->MouseCoord(258, 30).X, 4);
    EXPECT_EQ(grid->MouseCoord(270, 30).X, -1);
}

TEST_F(BaseGrid, TheSizingBandOfAColumnBoundary) {
    // Column sizing must be switched on; without goColSizing the same point gives gsNormal, as the
    // end of the test shows.
    grid->SetOptions(grid->Options() + TGridOptions{goColSizing});
    // Column 1 ends at 129 (its line is 129): the band is 126 .. 133, in the title row only.
    struct {
        int x, y;
        TGridState state;
        int index;
    } cases[] = {
        {125, 5, gsNormal, -1},   {126, 5, gsColSizing, 1}, {129, 5, gsColSizing, 1},
        {133, 5, gsColSizing, 1}, {134, 5, gsNormal, -1},   {129, 30, gsNormal, -1},
        {64, 5, gsNormal, -1},    // the fixed column's boundary
        {299, 5, gsColSizing, 4}, // the grid's right extent sizes the last column shown
    };
    for (const auto& c : cases) {
        // The call reports the state and the index of the column being sized; pos and ofs are
        // filled as well but are not checked here.
        TGridState state;
        int index = -1, pos = 0, ofs = 0;
        grid->CalcSizingState(c.x, c.y, state, index, pos, ofs);
        EXPECT_EQ(state, c.state) << c.x << "," << c.y;
        EXPECT_EQ(index, c.index) << c.x << "," << c.y;
    }
    grid->SetOptions(grid->Options() - TGridOptions{goColSizing});
    TGridState state;
    int index = -1, pos = 0, ofs = 0;
    grid->CalcSizingState(129, 5, state, index, pos, ofs);
    EXPECT_EQ(state, gsNormal);
}

// Sizing needs the shown window, because it runs on real mouse events sent to the grid's widget.
TEST_F(BaseGrid, SizingAColumnWithTheMouseTakesWidthsAboveOnePixel) {
    grid->SetOptions(grid->Options() + TGridOptions{goColSizing});
    ShowAndActivate(&form);
    QWidget* w = grid->Handle();
    // Press on the line after column 1 (129), release at 100: 100 - 65 = 35 pixels.
    SendMouse(w, QEvent::MouseButtonPress, QPoint(129, 5));
    EXPECT_EQ(grid->GridState(), gsColSizing);
    MoveTo(w, QPoint(100, 5), Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, QPoint(100, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(grid->ColWidths(1), 35);
    EXPECT_EQ(grid->GridState(), gsNormal);
    // A release one pixel right of the column's start leaves the width.
    SendMouse(w, QEvent::MouseButtonPress, QPoint(100, 5));
    SendMouse(w, QEvent::MouseButtonRelease, QPoint(66, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(grid->ColWidths(1), 35);
}

// The moved column carries its width 10 and its cleared tab stop to index 3; columns 2 and 3 shift
// down, so index 1 now holds a column whose tab stop was never cleared. The ColumnMoved hook fires
// once.
TEST_F(BaseGrid, MovingAColumnTakesItsWidthAndTellsTheGrid) {
    grid->SetColWidths(1, 10);
    grid->SetTabStops(1, false);
    grid->MoveColumn(1, 3);
    EXPECT_EQ(grid->ColWidths(3), 10);
    EXPECT_FALSE(grid->TabStops(3));
    EXPECT_TRUE(grid->TabStops(1));
    EXPECT_EQ(grid->log, QStringList{QStringLiteral("moved 1 3")});
}

TEST_F(BaseGrid, ColumnsThatDoNotFitScrollWithTheHorizontalBar) {
    grid->SetScrollBars(ssHorizontal);
    EXPECT_TRUE(ScrollBarVisible(grid, SB_HORZ));
    EXPECT_FALSE(ScrollBarVisible(grid, SB_VERT));
    EXPECT_EQ(grid->ClientHeight(), 200 - kScrollBarExtent);
    TScrollInfo info;
    ASSERT_TRUE(GetScrollInfo(grid, SB_HORZ, info));
    EXPECT_EQ(info.nMin, 1);
    EXPECT_EQ(info.nMax, 2); // from column 2 on, the last column is whole
    grid->WMHScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(grid->LeftCol(), 2);
    grid->WMHScroll(SB_LINEDOWN, 0); // at the end already
    EXPECT_EQ(grid->LeftCol(), 2);
    grid->WMHScroll(SB_TOP, 0);
    EXPECT_EQ(grid->LeftCol(), 1);
    grid->WMHScroll(SB_THUMBPOSITION, 2);
    EXPECT_EQ(grid->LeftCol(), 2);
    // The second line-down at the end of the range logs nothing, because TopLeftChanged runs only
    // when the position really changes.
    EXPECT_EQ(grid->log, (QStringList{QStringLiteral("topleft 2,1"), QStringLiteral("topleft 1,1"),
                                      QStringLiteral("topleft 2,1")}));
    // Narrower columns need no bar: it goes, and the client gets its height back.
    grid->SetDefaultColWidth(40);
    EXPECT_FALSE(ScrollBarVisible(grid, SB_HORZ));
    EXPECT_EQ(grid->ClientHeight(), 200);
}

// The current cell starts at 1,1, the first cell outside the fixed row and column, so F2 opens the
// editor there with the stored "abc".
TEST_F(BaseGrid, TheEditorShowsTheCellsTextAndHandsItBack) {
    grid->SetOptions(grid->Options() + TGridOptions{goEditing});
    grid->texts[{1, 1}] = QStringLiteral("abc");
    ShowAndActivate(&form);
    grid->SetFocus();
    PressKey(Qt::Key_F2);
    ASSERT_TRUE(grid->EditorMode());
    TInplaceEdit* editor = grid->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->EditorVisible());
    EXPECT_EQ(editor->Text(), QStringLiteral("abc"));
    EXPECT_EQ(editor->BoundsRect(), grid->CellRect(1, 1));
    EXPECT_TRUE(editor->Focused());
    PressKey(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_EQ(editor->Text(), QStringLiteral("abcx"));
    // Down goes to the grid, which moves, hides the editor and takes the text.
    PressKey(Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_FALSE(editor->EditorVisible());
    EXPECT_TRUE(grid->log.contains(QStringLiteral("set 1,1 abcx")));
    EXPECT_TRUE(grid->Focused());
    // A typed character opens the editor with just that character.
    PressKey(Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    EXPECT_TRUE(editor->EditorVisible());
    EXPECT_EQ(editor->Text(), QStringLiteral("q"));
}

// The second grid gives the focus somewhere outside the first grid to go.
TEST_F(BaseGrid, EnterAndExitFollowTheControlTree) {
    grid->SetOptions(grid->Options() + TGridOptions{goEditing});
    auto* other = new TTestGrid(&form);
    other->SetParent(&form);
    other->SetBounds(310, 0, 100, 100);
    QStringList events;
    grid->OnEnter = [&](TObject*) { events << QStringLiteral("grid enter"); };
    grid->OnExit = [&](TObject*) { events << QStringLiteral("grid exit"); };
    ShowAndActivate(&form);
    grid->SetFocus();
    grid->ShowEditor();
    // Moving the focus between the grid and its in-place editor must fire neither OnEnter nor
    // OnExit; only leaving for the other grid logs an exit.
    ASSERT_TRUE(grid->InplaceEditor()->Focused());
    // Into the editor and back: the focus stays inside the grid.
    grid->HideEditor();
    EXPECT_TRUE(grid->Focused());
    grid->ShowEditor();
    other->SetFocus();
    EXPECT_EQ(events, (QStringList{QStringLiteral("grid enter"), QStringLiteral("grid exit")}));
}

// The grid only lends its vertical bar here. SetScrollInfo returns the resulting position: over
// 1..22 with a page of 20, the largest position is 22 - 20 + 1 = 3, so a request for 30 gives 3.
TEST(ScrollBars, RangePageAndPositionAsTheClassicCallsKeepThem) {
    TForm form(nullptr);
    auto* grid = new TTestGrid(&form);
    grid->SetParent(&form);
    grid->SetScrollBars(ssNone);
    struct Case {
        const char* name;
        TScrollInfo set;
        bool visible, enabled;
        int pos;
    } cases[] = {
        {"a page of 20 over 1..22", {SIF_ALL, 1, 22, 20, 3, 0}, true, true, 3},
        {"the position stays inside the range", {SIF_ALL, 1, 22, 20, 30, 0}, true, true, 3},
        {"a full thumb hides the bar", {SIF_ALL, 1, 5, 10, 1, 0}, false, false, 1},
        {"unless asked to disable it",
         {SIF_ALL | SIF_DISABLENOSCROLL, 1, 5, 10, 1, 0},
         true,
         false,
         1},
        {"a range of nothing hides it", {SIF_RANGE, 0, 0, 0, 0, 0}, false, false, 0},
    };
    // The same bar is used across all cases, so each case starts from the state the previous one
    // left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SetScrollInfo(grid, SB_VERT, c.set, true), c.pos);
        EXPECT_EQ(ScrollBarVisible(grid, SB_VERT), c.visible);
        EXPECT_EQ(grid->WindowScrollBars(false)->Enabled(SB_VERT), c.enabled);
    }
}

// A control that logs what its vertical bar reports.
class TScrollLog : public TCustomGrid {
public:
    using TCustomGrid::TCustomGrid;
    QStringList codes;
    // Logs "code:pos" and does nothing else, so the bar is never moved in response.
    void WMVScroll(int code, int pos) override {
        codes << QStringLiteral("%1:%2").arg(code).arg(pos);
    }
};

// Each action reaches WMVScroll twice: first with the position it aims at (one step from 2 gives
// 3, a page back gives 1, the end gives 4), then a second call that carries the unchanged 2.
TEST(ScrollBars, WhatTheOperatorDoesReachesTheControlAndTheBarShowsOnlyWhatItSets) {
    TForm form(nullptr);
    auto* c = new TScrollLog(&form);
    c->SetParent(&form);
    c->SetScrollBars(ssNone);
    SetScrollInfo(c, SB_VERT, TScrollInfo{SIF_ALL, 0, 4, 0, 2, 0}, true);
    QScrollBar* bar = c->WindowScrollBars(false)->Widget(SB_VERT);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(c->codes,
              (QStringList{QStringLiteral("1:3"), QStringLiteral("8:2"), QStringLiteral("2:1"),
                           QStringLiteral("8:2"), QStringLiteral("7:4"), QStringLiteral("8:2")}));
    // Nobody moved it: it still shows 2.
    EXPECT_EQ(bar->value(), 2);
}

// TTestWindowCalls records the window calls made for this grid. Moving from column 1 to column 2
// invalidates both cells, each 65 by 25 once its line is included.
TEST(WindowCalls, InvalidationsOfOneControlAreRecorded) {
    TForm form(nullptr);
    auto* grid = new TTestGrid(&form);
    grid->SetParent(&form);
    grid->SetBorderStyle(bsNone);
    grid->SetScrollBars(ssNone);
    grid->SetBounds(0, 0, 300, 200);
    TTestWindowCalls calls(grid);
    grid->SetCol(2);
    // The old and the new current cell, each with its line.
    EXPECT_EQ(calls.Take(), (QStringList{QStringLiteral("invalidate 65,25,130,50"),
                                         QStringLiteral("invalidate 130,25,195,50")}));
    // Nested suspends record a single "redraw off", and only the resume that balances the first
    // suspend records "redraw on".
    SuspendRedraw(grid);
    SuspendRedraw(grid);
    ResumeRedraw(grid);
    ResumeRedraw(grid);
    ResumeRedraw(grid); // one too many changes nothing
    EXPECT_EQ(calls.Take(),
              (QStringList{QStringLiteral("redraw off"), QStringLiteral("redraw on")}));
}

// A control that counts wheel notches.
class TWheelCount : public TCustomGrid {
public:
    using TCustomGrid::TCustomGrid;
    int down = 0, up = 0;
    // Each override counts the notch and then returns true.
    bool DoMouseWheelDown(TShiftState, TPoint) override { return ++down, true; }
    bool DoMouseWheelUp(TShiftState, TPoint) override { return ++up, true; }
};

// A notch is 120: -240 gives two down calls, while 60 alone gives none, and a second 60 adds up to
// 120 for one up call.
TEST(MouseWheel, OneCallPerNotchAndFineWheelsAddUp) {
    TForm form(nullptr);
    auto* c = new TWheelCount(&form);
    c->SetParent(&form);
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(c->Handle(), &e);
    };
    wheel(-240);
    EXPECT_EQ(c->down, 2);
    wheel(60);
    EXPECT_EQ(c->up, 0);
    wheel(60);
    EXPECT_EQ(c->up, 1);
}

} // namespace
