// The grid's record window over a key table: row counts, row heights, the vertical bar, moving
// the dataset by scrolling, resizing, and what each move repaints or pixel-scrolls.
#include "data/dataset.h"
#include "data/fields.h"
#include "grid/wwgriddatalink.h"
#include "platform/scrollbars.h"
#include "platform/strings.h"
#include "tests/support/keygrid.h"
#include "tests/support/testseams.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <gtest/gtest.h>

using namespace ravelda::test;

namespace {

// The client height that holds the title row and Rows data rows of the main window's font
// (title 17 + line, rows 16 + line), and the grid height around it (a 2-pixel border).
constexpr int GridHeightFor(int rows) {
    return 18 + 17 * rows + 4;
}

TScrollInfo VerticalBar(TwwCustomDBGrid* grid) {
    TScrollInfo info;
    info.fMask = SIF_ALL;
    EXPECT_TRUE(GetScrollInfo(grid, SB_VERT, info));
    return info;
}

void Scroll(TwwCustomDBGrid* grid, int code, int pos = 0) {
    static_cast<TWinControl*>(grid)->WMVScroll(code, pos);
}

TEST(GridRecordWindow, TheRowsThatFitHoldTheRecords) {
    struct Case {
        const char* name;
        int records, height;
        int rowCount, bufferCount;
    } cases[] = {
        {"the main window with many records", 40, 353, 1 + 19, 19},
        {"three records with room for twenty rows", 3, GridHeightFor(20), 1 + 3, 20},
        {"an empty table: one blank data row", 0, 353, 1 + 1, 1},
        {"room for one row", 5, GridHeightFor(1), 1 + 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyGrid g(NumberedKeyRows(c.records), 633, c.height);
        EXPECT_EQ(g.grid->RowCount(), c.rowCount);
        EXPECT_EQ(g.grid->DataLink()->BufferCount(), c.bufferCount);
        EXPECT_EQ(g.grid->TopRow(), 1);
        EXPECT_EQ(g.grid->FixedRows(), 1);
    }
}

TEST(GridRecordWindow, RowHeightsFollowTheFontsAndSettings) {
    KeyGrid g(NumberedKeyRows(3));
    EXPECT_EQ(g.grid->DataRowHeight(), 16);
    EXPECT_EQ(g.grid->RowHeights(0), 17);
    g.grid->SetRowHeightPercent(150);
    EXPECT_EQ(g.grid->DataRowHeight(), 24);
    g.grid->SetTitleLines(2);
    EXPECT_EQ(g.grid->RowHeights(0), 30);
    // Values below 1: TitleLines ignores them, RowHeightPercent returns to 100.
    g.grid->SetTitleLines(0);
    EXPECT_EQ(g.grid->TitleLines(), 2);
    g.grid->SetRowHeightPercent(0);
    EXPECT_EQ(g.grid->RowHeightPercent(), 100);
}

TEST(GridVerticalBar, FollowsTheRecordNumber) {
    KeyGrid g(NumberedKeyRows(3), 633, GridHeightFor(20));
    TScrollInfo bar = VerticalBar(g.grid);
    EXPECT_EQ(bar.nMin, 1);
    EXPECT_EQ(bar.nMax, 22);
    EXPECT_EQ(bar.nPage, 20u);
    EXPECT_EQ(bar.nPos, 1);
    g.keys.table.Last();
    EXPECT_EQ(VerticalBar(g.grid).nPos, 3);
    // While a record is inserted the thumb stays where it was.
    g.keys.table.Insert();
    EXPECT_EQ(VerticalBar(g.grid).nPos, 3);
    g.keys.table.Cancel();
    // One record in a window of one row: a full-length thumb.
    KeyGrid one(NumberedKeyRows(1), 633, GridHeightFor(1));
    bar = VerticalBar(one.grid);
    EXPECT_EQ(bar.nMin, 1);
    EXPECT_EQ(bar.nMax, 1001);
    EXPECT_EQ(bar.nPage, 1000u);
    EXPECT_TRUE(ScrollBarVisible(one.grid, SB_VERT));
}

TEST(GridVerticalBar, ADatasetThatCannotNumberItsRecords) {
    KeyGrid g(NumberedKeyRows(40), 633, GridHeightFor(5));
    g.Show();
    g.keys.table.wwFilter()->SetStrings({QStringLiteral("Chiave > 0")});
    ASSERT_FALSE(g.keys.table.IsSequenced());
    g.keys.table.First();
    EXPECT_EQ(VerticalBar(g.grid).nPos, 0);
    g.keys.table.MoveBy(10);
    EXPECT_EQ(VerticalBar(g.grid).nPos, 2);
    g.keys.table.Last();
    EXPECT_EQ(VerticalBar(g.grid).nPos, 4);
    EXPECT_EQ(VerticalBar(g.grid).nMax, 4);
    EXPECT_EQ(VerticalBar(g.grid).nPage, 0u);
    // Dragging the thumb to a quarter pages by a window of rows; the middle does nothing.
    g.keys.table.First();
    g.keys.table.MoveBy(20);
    const qint64 at = g.keys.Chiave();
    Scroll(g.grid, SB_THUMBPOSITION, 1);
    EXPECT_EQ(g.keys.Chiave(), at - 5);
    Scroll(g.grid, SB_THUMBPOSITION, 3);
    EXPECT_EQ(g.keys.Chiave(), at);
    Scroll(g.grid, SB_THUMBPOSITION, 2);
    EXPECT_EQ(g.keys.Chiave(), at);
    Scroll(g.grid, SB_THUMBPOSITION, 4);
    EXPECT_EQ(g.keys.Chiave(), 40);
    Scroll(g.grid, SB_THUMBPOSITION, 0);
    EXPECT_EQ(g.keys.Chiave(), 1);
}

TEST(GridScrolling, TheScrollBarMovesTheDataset) {
    KeyGrid g(NumberedKeyRows(40));
    g.Show();
    struct Step {
        int code, pos;
        qint64 chiave;
    } steps[] = {
        {SB_LINEDOWN, 0, 2},        {SB_PAGEDOWN, 0, 21},   {SB_LINEUP, 0, 20},
        {SB_PAGEUP, 0, 1},          {SB_BOTTOM, 0, 40},     {SB_TOP, 0, 1},
        {SB_THUMBPOSITION, 30, 30}, {SB_THUMBTRACK, 5, 30}, {SB_THUMBPOSITION, 99, 40},
    };
    for (const Step& s : steps) {
        Scroll(g.grid, s.code, s.pos);
        EXPECT_EQ(g.keys.Chiave(), s.chiave) << s.code << " " << s.pos;
    }
    // The wheel moves one record per notch.
    static_cast<TWinControl*>(g.grid)->DoMouseWheelUp({}, {});
    EXPECT_EQ(g.keys.Chiave(), 39);
}

TEST(GridScrolling, TheDownArrowAtTheEndMovesInsideTheWindow) {
    KeyGrid g(NumberedKeyRows(5), 633, GridHeightFor(20));
    g.Show();
    g.keys.table.Last();
    // An earlier row of the window is the active record while the dataset is at its end.
    TwwGridDataLink* link = g.grid->DataLink();
    link->SetActiveRecord(2);
    Scroll(g.grid, SB_LINEDOWN);
    EXPECT_EQ(link->ActiveRecord(), 3);
    EXPECT_EQ(g.grid->Row(), 4);
    EXPECT_TRUE(g.keys.table.Eof());
    EXPECT_EQ(g.keys.Chiave(), 4);
}

TEST(GridScrolling, AnUntouchedInsertIsCancelledByTheArrows) {
    KeyGrid g(NumberedKeyRows(5));
    g.Show();
    g.keys.table.MoveBy(2);
    g.keys.table.Insert();
    Scroll(g.grid, SB_LINEDOWN);
    EXPECT_EQ(g.keys.table.State(), dsBrowse);
    EXPECT_EQ(g.keys.table.RecordCount(), 5);
    // Appended at the end, the down arrow leaves it; the up arrow cancels it.
    g.keys.table.Append();
    Scroll(g.grid, SB_LINEDOWN);
    EXPECT_EQ(g.keys.table.State(), dsInsert);
    Scroll(g.grid, SB_LINEUP);
    EXPECT_EQ(g.keys.table.State(), dsBrowse);
    EXPECT_EQ(g.keys.Chiave(), 5);
}

TEST(GridResizing, ATallerWindowShowsMoreRecordsAndTheCurrentOneStays) {
    KeyGrid g(NumberedKeyRows(40));
    g.keys.table.MoveBy(4);
    ASSERT_EQ(g.DataRows(), 19);
    g.grid->SetHeight(353 + 10 * 17);
    EXPECT_EQ(g.DataRows(), 29);
    EXPECT_EQ(g.keys.Chiave(), 5);
    const QStringList rows = g.Render();
    EXPECT_EQ(rows.size(), 1 + 29);
    EXPECT_EQ(rows[5], QStringLiteral(">[T0005.DB]|2030|0|5"));
    EXPECT_EQ(rows[29], QStringLiteral(" T0029.DB|2030|0|29"));
}

TEST(GridResizing, ASmallerWindowRepaintsAllAndKeepsTheCurrentRowVisible) {
    KeyGrid g(NumberedKeyRows(40));
    int topRowChanges = 0;
    g.grid->OnTopRowChanged = [&](TObject*) { ++topRowChanges; };
    g.keys.table.MoveBy(14);
    ASSERT_EQ(g.grid->Row(), 15);
    TTestWindowCalls calls(g.grid);
    g.grid->SetHeight(GridHeightFor(10));
    EXPECT_EQ(g.DataRows(), 10);
    EXPECT_TRUE(calls.Log().contains(QStringLiteral("invalidate all")));
    EXPECT_EQ(topRowChanges, 1);
    EXPECT_EQ(g.keys.Chiave(), 15);
    EXPECT_LE(g.grid->Row(), 10);
    EXPECT_EQ(g.Render()[g.grid->Row()], QStringLiteral(">[T0015.DB]|2030|0|15"));
}

TEST(GridRepaints, OnePastTheLastRowScrollsPixelsByOneRow) {
    KeyGrid g(NumberedKeyRows(40));
    g.Show();
    int topRowChanges = 0;
    g.grid->OnTopRowChanged = [&](TObject*) { ++topRowChanges; };
    g.keys.table.MoveBy(18);
    ASSERT_EQ(g.grid->Row(), 19);
    QApplication::processEvents(); // painted: the indicator stands on row 19
    TTestWindowCalls calls(g.grid);
    g.keys.table.Next();
    // Row 19 lies at 18 + 18 x 17 = 324; the client is 613 wide (the vertical bar) and 349 high.
    EXPECT_EQ(calls.Log(), (QStringList{QStringLiteral("invalidate 0,324,613,341"),
                                        QStringLiteral("invalidate 0,324,613,341"),
                                        QStringLiteral("scroll 0,-17 0,18,613,349"),
                                        QStringLiteral("invalidate 0,324,12,341"),
                                        QStringLiteral("invalidate 0,324,613,341")}));
    EXPECT_EQ(topRowChanges, 1);
    EXPECT_EQ(g.Render()[19], QStringLiteral(">[T0020.DB]|2030|0|20"));
}

// What a control shows on the screen now (the window's backing store, not a fresh paint).
QImage OnScreen(TWinControl* control) {
    QWidget* w = control->Handle();
    const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(w->window()->winId(), at.x(), at.y(), w->width(), w->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// What the pixel scroll and the few invalidated rows leave on screen is what a full repaint
// paints.
TEST(GridRepaints, ThePictureAfterAPixelScrollIsTheFullPicture) {
    KeyGrid g(NumberedKeyRows(40));
    g.Show();
    g.keys.table.MoveBy(18);
    QApplication::processEvents();
    for (int step = 0; step < 3; ++step) {
        g.keys.table.Next();
        QApplication::processEvents();
        const QImage scrolled = OnScreen(g.grid);
        g.grid->Invalidate();
        QApplication::processEvents();
        const QImage full = OnScreen(g.grid);
        ASSERT_FALSE(full.isNull());
        if (!(scrolled == full)) {
            QRect diff;
            for (int y = 0; y < full.height(); ++y)
                for (int x = 0; x < full.width(); ++x)
                    if (scrolled.pixel(x, y) != full.pixel(x, y)) diff |= QRect(x, y, 1, 1);
            ADD_FAILURE() << "step " << step << ": pixels differ in " << diff.x() << "," << diff.y()
                          << " " << diff.width() << "x" << diff.height();
        }
    }
}

TEST(GridRepaints, AMoveByMoreThanTheWindowRepaintsEverythingOnce) {
    KeyGrid g(NumberedKeyRows(40));
    g.Show();
    QApplication::processEvents();
    int topRowChanges = 0;
    g.grid->OnTopRowChanged = [&](TObject*) { ++topRowChanges; };
    TTestWindowCalls calls(g.grid);
    g.keys.table.MoveBy(39);
    EXPECT_TRUE(calls.Log().contains(QStringLiteral("invalidate all")));
    for (const QString& entry : calls.Log())
        EXPECT_FALSE(entry.startsWith(QStringLiteral("scroll"))) << entry.toStdString();
    EXPECT_EQ(topRowChanges, 1);
    EXPECT_EQ(g.keys.Chiave(), 40);
    // Without fast record scrolling a small move repaints the data area instead of scrolling.
    g.grid->SetFastRecordScrolling(false);
    g.keys.table.First();
    g.keys.table.MoveBy(18);
    calls.Clear();
    g.keys.table.Next();
    EXPECT_TRUE(calls.Log().contains(QStringLiteral("invalidate 0,18,613,349")));
}

TEST(GridRepaints, DataSetChangedRepaintsOnceAndAFieldChangedByCodeOnlyItsCell) {
    KeyGrid g(NumberedKeyRows(5));
    g.Show();
    TTestWindowCalls calls(g.grid);
    g.keys.table.Refresh();
    // Whatever was queued before merges into the one full repaint at the end.
    const QStringList log = calls.Take();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.mid(log.size() - 2),
              (QStringList{QStringLiteral("validate all"), QStringLiteral("invalidate all")}));
    g.keys.table.Edit();
    calls.Clear();
    g.keys.Field("Chiave")->SetAsInteger(77);
    const TRect cell = g.grid->CellRect(4, 1);
    EXPECT_EQ(calls.Log(), (QStringList{QStringLiteral("invalidate %1,%2,%3,%4")
                                            .arg(cell.Left)
                                            .arg(cell.Top)
                                            .arg(cell.Right + 1)
                                            .arg(cell.Bottom + 1)}));
    EXPECT_EQ(g.Render()[1], QStringLiteral(">[T0001.DB]|2030|0|77"));
    g.keys.table.Cancel();
}

} // namespace
