// What the grid paints, pixel by pixel where the rules name pixels: the main window's grid with
// and without the focus, the indicator glyphs, titles, lines in their styles, pads, alternating
// colours, events that change the painting, and what a one-record scroll repaints.
#include "data/dataset.h"
#include "data/fields.h"
#include "grid/wwgriddatalink.h"
#include "grid/wwgridglyphs.h"
#include "grid/wwpaintoptions.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "tests/support/keygrid.h"
#include "tests/support/testseams.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace ravelda::test;

namespace {

// The grid as it paints now, and pixels of its client area.
struct Shot {
    explicit Shot(TwwCustomDBGrid* grid)
        : image(grid->Handle()->grab().toImage().convertToFormat(QImage::Format_RGB32)) {
        const TRect in = grid->NonClientInsets();
        origin = {in.Left, in.Top};
    }
    TColor At(int x, int y) const { return ImagePixel(image, origin.X + x, origin.Y + y); }
    int Count(const TRect& r, TColor colour) const {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (At(x, y) == ColorToRGB(colour)) ++n;
        return n;
    }
    // Whether the 6 x 11 picture ('#' ink, '.' background) stands at (x, y).
    ::testing::AssertionResult Glyph(int x, int y, const char* const rows[11], TColor ink,
                                     TColor background) const {
        for (int r = 0; r < 11; ++r)
            for (int c = 0; c < 6; ++c) {
                const TColor want = ColorToRGB(rows[r][c] == '#' ? ink : background);
                if (At(x + c, y + r) != want)
                    return ::testing::AssertionFailure()
                           << "pixel " << c << "," << r << " is " << std::hex << At(x + c, y + r)
                           << ", not " << want;
            }
        return ::testing::AssertionSuccess();
    }
    QImage image;
    TPoint origin;
};

const char* const kArrow[11] = {"#.....", "##....", "###...", "####..", "#####.", "######",
                                "#####.", "####..", "###...", "##....", "#....."};
const char* const kEdit[11] = {"##..##", "..##..", "..##..", "..##..", "..##..", "..##..",
                               "..##..", "..##..", "..##..", "..##..", "##..##"};
const char* const kInsert[11] = {"......", "......", "......", ".#..#.", "..##..", "######",
                                 "..##..", ".#..#.", "......", "......", "......"};

// Where the indicator glyph of grid row r stands.
TPoint GlyphAt(TwwCustomDBGrid* grid, int r) {
    const TRect cell = grid->GridCellRect(0, r);
    return {(cell.Right - 6) / 2 + 1, (2 * cell.Top + grid->DataRowHeight() - 11) / 2};
}

constexpr TColor kSilver = static_cast<TColor>(0xC0C0C0);

class MainGridPaint : public ::testing::Test {
protected:
    KeyGrid g{NumberedKeyRows(5)};
};

TEST_F(MainGridPaint, FocusedOnRecordThreeColumnAnno) {
    g.Show();
    g.keys.table.MoveBy(2);
    g.grid->SetCol(2);
    ASSERT_TRUE(g.grid->Focused());
    const Shot s(g.grid);
    const TRect anno = g.grid->GridCellRect(2, 3);
    // The highlighted cell with white text, framed by a clHighlight outline and the dotted
    // focus rectangle over it.
    EXPECT_EQ(s.At(anno.Left + 1, anno.Top + 1), ColorToRGB(clHighlight));
    EXPECT_GT(s.Count(anno, clHighlightText), 10);
    const TColor a = s.At(anno.Left + 1, anno.Top), b = s.At(anno.Left + 2, anno.Top);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a == ColorToRGB(clHighlight) || b == ColorToRGB(clHighlight));
    // The arrow in the indicator cell of record 3.
    const TPoint arrow = GlyphAt(g.grid, 3);
    EXPECT_EQ(arrow, TPoint(3, (2 * 52 + 16 - 11) / 2));
    EXPECT_TRUE(s.Glyph(arrow.X, arrow.Y, kArrow, clBlack, clBtnFace));
    // Other cells: white with window text; single silver lines between them.
    const TRect tabella = g.grid->GridCellRect(1, 2);
    EXPECT_EQ(s.At(tabella.Right - 2, tabella.Top + 1), ColorToRGB(clWindow));
    EXPECT_GT(s.Count(tabella, clWindowText), 10);
    EXPECT_EQ(s.At(tabella.Right, tabella.Top + 5), kSilver);
    EXPECT_EQ(s.At(tabella.Left + 5, tabella.Bottom), kSilver);
    // The pads: right of Chiave and below the last record.
    const TRect chiave = g.grid->GridCellRect(4, 1);
    EXPECT_EQ(s.At(chiave.Right + 5, chiave.Top + 5), ColorToRGB(clBtnFace));
    const TRect last = g.grid->GridCellRect(1, 5);
    EXPECT_EQ(s.At(last.Left + 5, last.Bottom + 8), ColorToRGB(clBtnFace));
    // The title row: clBtnFace with the titles in window text.
    const TRect title = g.grid->GridCellRect(1, 0);
    EXPECT_EQ(s.At(title.Right - 3, title.Top + 3), ColorToRGB(clBtnFace));
    EXPECT_GT(s.Count(title, clWindowText), 10);
}

TEST_F(MainGridPaint, WithoutTheFocusNoHighlightAndNoFrameButTheArrow) {
    g.keys.table.MoveBy(2);
    g.grid->SetCol(2);
    ASSERT_FALSE(g.grid->Focused());
    const Shot s(g.grid);
    const TRect anno = g.grid->GridCellRect(2, 3);
    EXPECT_EQ(s.Count(anno, clHighlight), 0);
    EXPECT_EQ(s.At(anno.Left + 1, anno.Top + 1), ColorToRGB(clWindow));
    const TPoint arrow = GlyphAt(g.grid, 3);
    EXPECT_TRUE(s.Glyph(arrow.X, arrow.Y, kArrow, clBlack, clBtnFace));
}

TEST_F(MainGridPaint, TheIndicatorFollowsTheState) {
    g.keys.table.Insert();
    const TPoint at = GlyphAt(g.grid, g.grid->Row());
    EXPECT_TRUE(Shot(g.grid).Glyph(at.X, at.Y, kInsert, clBlack, clBtnFace));
    g.keys.Field("Tabella")->SetAsString(QStringLiteral("NUOVO.DB"));
    EXPECT_TRUE(Shot(g.grid).Glyph(at.X, at.Y, kInsert, clBlack, clBtnFace)); // still inserting
    g.keys.table.Cancel();
    g.keys.table.Edit();
    const TPoint edit = GlyphAt(g.grid, g.grid->Row());
    EXPECT_TRUE(Shot(g.grid).Glyph(edit.X, edit.Y, kEdit, clBlack, clBtnFace));
    g.keys.table.Cancel();
    g.grid->SetIndicatorColor(icYellow);
    EXPECT_EQ(g.grid->IndicatorIconColor(), static_cast<TColor>(0x00FFFF));
    EXPECT_TRUE(
        Shot(g.grid).Glyph(edit.X, edit.Y, kArrow, static_cast<TColor>(0x00FFFF), clBtnFace));
}

TEST_F(MainGridPaint, TheGlyphListsLiveWhileAGridExists) {
    const int holders = TwwGridGlyphs::Holders();
    EXPECT_GE(holders, 1);
    {
        KeyGrid other(NumberedKeyRows(1));
        EXPECT_EQ(TwwGridGlyphs::Holders(), holders + 1);
    }
    EXPECT_EQ(TwwGridGlyphs::Holders(), holders);
}

TEST_F(MainGridPaint, ATwoLineTitleIsCentredInTheTitleRow) {
    g.grid->SetTitleLines(2);
    g.keys.Field("Tabella")->SetDisplayLabel(QStringLiteral("Tabella~Documenti"));
    ASSERT_EQ(g.grid->RowHeights(0), 30);
    const Shot s(g.grid);
    const TRect title = g.grid->GridCellRect(1, 0);
    // Text in both halves; the first line starts at 30 / 2 - 13 = 2, the second 13 below.
    EXPECT_GT(s.Count(TRect(title.Left, title.Top + 2, title.Right, title.Top + 15), clWindowText),
              10);
    EXPECT_GT(s.Count(TRect(title.Left, title.Top + 15, title.Right, title.Top + 28), clWindowText),
              10);
    EXPECT_EQ(
        s.Count(TRect(title.Left + 1, title.Top + 1, title.Right, title.Top + 2), clWindowText), 0);
}

TEST(GridPaintEmpty, OneBlankRowWithTheArrowAndTheBandBelow) {
    KeyGrid g(NumberedKeyRows(0));
    const Shot s(g.grid);
    const TPoint arrow = GlyphAt(g.grid, 1);
    EXPECT_TRUE(s.Glyph(arrow.X, arrow.Y, kArrow, clBlack, clBtnFace));
    const TRect row = g.grid->GridCellRect(1, 1);
    EXPECT_EQ(s.Count(row, clWindowText), 0);
    EXPECT_EQ(s.At(row.Left + 5, row.Top + 5), ColorToRGB(clWindow));
    EXPECT_EQ(s.At(row.Left + 5, row.Bottom + 10), ColorToRGB(clBtnFace));
}

TEST_F(MainGridPaint, OnBeforePaintKeepsItsBackgroundBehindTheText) {
    g.grid->OnBeforePaint = [this](TObject*) {
        TCanvas* c = g.grid->Canvas();
        c->Brush()->SetColor(clYellow);
        c->FillRect(g.grid->ClientRect());
    };
    const Shot s(g.grid);
    const TRect cell = g.grid->GridCellRect(1, 2);
    EXPECT_EQ(s.At(cell.Right - 2, cell.Top + 1), ColorToRGB(clYellow));
    EXPECT_GT(s.Count(cell, clWindowText), 10);
}

TEST_F(MainGridPaint, LineStylesColoursAndHiddenLines) {
    const TRect cell = g.grid->GridCellRect(1, 2);
    const TRect title = g.grid->GridCellRect(1, 0);
    // A grid colour other than white: dynamic lines become 3D.
    g.grid->SetColor(clAqua);
    {
        const Shot s(g.grid);
        EXPECT_EQ(s.At(cell.Right, cell.Top + 5), ColorToRGB(clBtnShadow));
        EXPECT_EQ(s.At(cell.Right + 1, cell.Top + 5), ColorToRGB(clBtnHighlight));
        EXPECT_EQ(s.At(cell.Left + 5, cell.Bottom), ColorToRGB(clBtnShadow));
    }
    // Single lines whatever the colour.
    g.grid->SetLineStyle(glsSingle);
    EXPECT_EQ(Shot(g.grid).At(cell.Right, cell.Top + 5), kSilver);
    g.grid->SetColor(clWindow);
    g.grid->SetLineStyle(glsDynamic);
    // HideAllLines: no column, fixed or title lines; row lines stay.
    g.grid->SetHideAllLines(true);
    const Shot s(g.grid);
    EXPECT_EQ(s.At(cell.Right, cell.Top + 5), ColorToRGB(clWindow));
    EXPECT_EQ(s.At(cell.Left + 5, cell.Bottom), kSilver);
    EXPECT_NE(s.At(title.Right, title.Top + 5), ColorToRGB(clBlack));
}

TEST(GridPaintAlternating, EachRecordKeepsItsColourAfterAOneRecordScroll) {
    KeyGrid g(NumberedKeyRows(40));
    g.grid->PaintOptions()->SetAlternatingRowColor(clAqua);
    g.Show();
    g.grid->SetCol(3);
    auto colourOf = [&](int chiave) {
        // The Tabella cell of the row showing the record.
        const QStringList rows = g.Render();
        for (int r = 1; r < rows.size(); ++r)
            if (rows[r].endsWith(QStringLiteral("|%1").arg(chiave))) {
                const TRect cell = g.grid->GridCellRect(1, r);
                return Shot(g.grid).At(cell.Right - 2, cell.Top + 1);
            }
        return TColor(-1);
    };
    g.keys.table.MoveBy(18);
    const TColor five = colourOf(5), six = colourOf(6);
    EXPECT_NE(five, six);
    g.keys.table.Next(); // the window slides by one record
    EXPECT_EQ(colourOf(5), five);
    EXPECT_EQ(colourOf(6), six);
}

TEST(GridPaintScroll, AOneRecordScrollPaintsOnlyTheBandAndTheNamedCells) {
    KeyGrid g(NumberedKeyRows(40));
    g.Show();
    g.keys.table.MoveBy(18);
    QApplication::processEvents();
    TTestWindowCalls calls(g.grid);
    g.keys.table.Next();
    QApplication::processEvents();
    // The paints of the client area (the scroll bar beside it repaints on its own).
    QStringList paints;
    for (const QString& entry : calls.Log())
        if (entry.startsWith(QStringLiteral("paint")) &&
            entry.section(QLatin1Char(' '), 1).section(QLatin1Char(','), 0, 0).toInt() <
                g.grid->ClientWidth())
            paints << entry;
    // The row uncovered at the bottom, the new current row (324) and the old one, which the
    // scroll took to row 18 (307) with its pending repaint: nothing above them.
    EXPECT_EQ(paints, QStringList{QStringLiteral("paint 0,307,613,349")});
}

} // namespace
