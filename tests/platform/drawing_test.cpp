/*
 * Tests the drawing helpers on a TCanvas: DrawEdge, DrawFrameControl, DrawFocusRect, DrawText and
 * DrawTextEx. DrawingTest draws into a 200 x 40 bitmap that starts cleared to fuchsia, so pixels a
 * helper leaves alone read back as clFuchsia. Expected system colours are compared through Sys.
 * InkColumns and InkRows find where ink of a colour lies in a band. DrawTextTest clears to white
 * and draws black text with a clear brush, so only glyph pixels change.
 */
#include "platform/bitmap.h"
#include "platform/drawing.h"
#include "platform/fonts.h"
#include "tests/support/visual_support.h"

#include <QFile>
#include <gtest/gtest.h>

using ravelda::test::At;
using ravelda::test::Sys;

namespace {

class DrawingTest : public ::testing::Test {
protected:
    DrawingTest() : bmp(200, 40) { Clear(clFuchsia); }
    void Clear(TColor c) {
        // The brush style is saved and restored so that a fixture using bsClear keeps it after a
        // clear; the brush colour is left at c.
        const TBrushStyle style = canvas().Brush()->Style();
        canvas().Brush()->SetColor(c);
        canvas().Brush()->SetStyle(bsSolid);
        canvas().FillRect(Rect(0, 0, bmp.Width(), bmp.Height()));
        canvas().Brush()->SetStyle(style);
    }
    TCanvas& canvas() { return *bmp.Canvas(); }
    TColor at(int x, int y) { return At(bmp, x, y); }
    // Columns in [x0, x1) of row band [y0, y1) that hold a pixel of colour c.
    std::pair<int, int> InkColumns(int x0, int x1, int y0, int y1, TColor c) {
        // Returns the leftmost and rightmost columns that hold colour c, or (-1, -1) if none does.
        int first = -1;
        int last = -1;
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                if (at(x, y) == c) {
                    if (first < 0) first = x;
                    last = x;
                }
        return {first, last};
    }
    // Returns the first and last rows that hold colour c, or (-1, -1) if none does.
    std::pair<int, int> InkRows(int x0, int x1, int y0, int y1, TColor c) {
        int first = -1;
        int last = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(x, y) == c) {
                    if (first < 0) first = y;
                    last = y;
                    // One hit settles the row, so the scan skips the rest of it.
                    break;
                }
        return {first, last};
    }
    TBitmap bmp;
};

// Each entry gives an edge kind, its flags, and the expected colours of the outer and inner rings
// on the top-left and bottom-right sides.
struct EdgeCase {
    const char* name;
    unsigned edge;
    unsigned flags;
    TColor outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
};

const EdgeCase kEdges[] = {
    {"raised", EDGE_RAISED, BF_RECT, cl3DLight, cl3DDkShadow, clBtnHighlight, clBtnShadow},
    {"raised soft", EDGE_RAISED, BF_RECT | BF_SOFT, clBtnHighlight, cl3DDkShadow, cl3DLight,
     clBtnShadow},
    {"sunken", EDGE_SUNKEN, BF_RECT, clBtnShadow, clBtnHighlight, cl3DDkShadow, cl3DLight},
    {"sunken soft", EDGE_SUNKEN, BF_RECT | BF_SOFT, cl3DDkShadow, clBtnHighlight, clBtnShadow,
     cl3DLight},
    {"etched", EDGE_ETCHED, BF_RECT, clBtnShadow, clBtnHighlight, clBtnHighlight, clBtnShadow},
    {"bump", EDGE_BUMP, BF_RECT, cl3DLight, cl3DDkShadow, cl3DDkShadow, cl3DLight},
    {"flat", EDGE_RAISED, BF_RECT | BF_FLAT, clBtnShadow, clBtnShadow, clBtnFace, clBtnFace},
    {"mono", EDGE_SUNKEN, BF_RECT | BF_MONO, clWindowFrame, clWindowFrame, clWindow, clWindow},
};

} // namespace

TEST_F(DrawingTest, EdgesPaintTheirRingsInTheClassicColours) {
    for (const EdgeCase& c : kEdges) {
        Clear(clFuchsia);
        // Right and bottom are exclusive, so the outer ring lies on x = 2, y = 2, x = 11 and y =
        // 9, and the inner ring lies one pixel further in.
        TRect r = Rect(2, 2, 12, 10);
        // DrawEdge returns true when it draws.
        ASSERT_TRUE(DrawEdge(canvas(), r, c.edge, c.flags)) << c.name;
        EXPECT_EQ(r, Rect(2, 2, 12, 10)) << c.name << ": moved without BF_ADJUST";
        EXPECT_EQ(at(2, 2), Sys(c.outerTopLeft)) << c.name;
        EXPECT_EQ(at(10, 2), Sys(c.outerTopLeft)) << c.name;
        EXPECT_EQ(at(2, 8), Sys(c.outerTopLeft)) << c.name;
        EXPECT_EQ(at(11, 9), Sys(c.outerBottomRight)) << c.name;
        // The bottom and right sides own the corners they share with top and left.
        EXPECT_EQ(at(11, 2), Sys(c.outerBottomRight)) << c.name;
        EXPECT_EQ(at(2, 9), Sys(c.outerBottomRight)) << c.name;
        EXPECT_EQ(at(3, 3), Sys(c.innerTopLeft)) << c.name;
        EXPECT_EQ(at(10, 8), Sys(c.innerBottomRight)) << c.name;
        // (10, 3) lies on the inner right side, so the inner ring shares the outer ring's corner
        // rule.
        EXPECT_EQ(at(10, 3), Sys(c.innerBottomRight)) << c.name;
        // Without BF_MIDDLE the inside and the outside are left alone.
        EXPECT_EQ(at(5, 5), clFuchsia) << c.name;
        EXPECT_EQ(at(1, 1), clFuchsia) << c.name;
        EXPECT_EQ(at(12, 10), clFuchsia) << c.name;
    }
}

TEST_F(DrawingTest, EdgeSidesMiddleAndAdjust) {
    TRect r = Rect(0, 0, 10, 10);
    // One ring with BF_ADJUST shrinks the rectangle by one pixel on each side, and BF_MIDDLE fills
    // what is left with the face colour.
    DrawEdge(canvas(), r, BDR_RAISEDINNER, BF_RECT | BF_MIDDLE | BF_ADJUST);
    EXPECT_EQ(r, Rect(1, 1, 9, 9));
    EXPECT_EQ(at(0, 0), Sys(clBtnHighlight));
    EXPECT_EQ(at(9, 9), Sys(clBtnShadow));
    EXPECT_EQ(at(5, 5), Sys(clBtnFace));

    Clear(clFuchsia);
    r = Rect(0, 0, 10, 10);
    // EDGE_SUNKEN has two rings, and with only the top and left sides drawn, only those sides move
    // in by 2.
    DrawEdge(canvas(), r, EDGE_SUNKEN, BF_TOP | BF_LEFT | BF_ADJUST);
    EXPECT_EQ(r, Rect(2, 2, 10, 10));
    // Without a right side the top line runs to the right edge.
    EXPECT_EQ(at(9, 0), Sys(clBtnShadow));
    // The bottom-right corner is never painted.
    EXPECT_EQ(at(9, 9), clFuchsia);

    Clear(clFuchsia);
    r = Rect(0, 0, 10, 10);
    // A single ring on the bottom moves only the bottom, by one pixel.
    DrawEdge(canvas(), r, BDR_SUNKENOUTER, BF_BOTTOM | BF_ADJUST);
    EXPECT_EQ(r, Rect(0, 0, 10, 9));
    EXPECT_EQ(at(0, 9), Sys(clBtnHighlight));
    EXPECT_EQ(at(0, 0), clFuchsia);

    r = Rect(0, 0, 10, 10);
    // BF_DIAGONAL is refused: the call returns false.
    EXPECT_FALSE(DrawEdge(canvas(), r, EDGE_RAISED, BF_DIAGONAL | BF_RECT));
}

TEST_F(DrawingTest, PushButtonFrames) {
    struct Case {
        const char* name;
        unsigned state;
        TColor outerTL, innerTL, innerBR, outerBR;
    } cases[] = {
        {"up", DFCS_BUTTONPUSH, clBtnHighlight, cl3DLight, clBtnShadow, cl3DDkShadow},
        {"pushed", DFCS_BUTTONPUSH | DFCS_PUSHED, cl3DDkShadow, clBtnShadow, cl3DLight,
         clBtnHighlight},
        {"flat", DFCS_BUTTONPUSH | DFCS_FLAT, clBtnShadow, clBtnFace, clBtnFace, clBtnShadow},
    };
    for (const Case& c : cases) {
        Clear(clFuchsia);
        TRect r = Rect(0, 0, 25, 25);
        // DFCS_ADJUSTRECT shrinks the rectangle by the two rings: 0..25 becomes 2..23. The outer
        // ring sits at 0 and 24, the inner ring at 1 and 23.
        ASSERT_TRUE(DrawFrameControl(canvas(), r, DFC_BUTTON, c.state | DFCS_ADJUSTRECT));
        EXPECT_EQ(r, Rect(2, 2, 23, 23)) << c.name;
        EXPECT_EQ(at(0, 0), Sys(c.outerTL)) << c.name;
        EXPECT_EQ(at(1, 1), Sys(c.innerTL)) << c.name;
        EXPECT_EQ(at(23, 23), Sys(c.innerBR)) << c.name;
        EXPECT_EQ(at(24, 24), Sys(c.outerBR)) << c.name;
        // The face is filled.
        EXPECT_EQ(at(12, 12), Sys(clBtnFace)) << c.name;
    }
    // Without DFCS_ADJUSTRECT the rectangle stays.
    TRect r = Rect(0, 0, 25, 25);
    DrawFrameControl(canvas(), r, DFC_BUTTON, DFCS_BUTTONPUSH);
    EXPECT_EQ(r, Rect(0, 0, 25, 25));
    // DFC_CAPTION is not supported and returns false.
    EXPECT_FALSE(DrawFrameControl(canvas(), r, DFC_CAPTION, 0));
}

TEST_F(DrawingTest, CheckBoxes) {
    struct Case {
        const char* name;
        unsigned state;
        TColor inside;
        TColor mark; // clNone: no mark
    } cases[] = {
        {"unchecked", DFCS_BUTTONCHECK, clWindow, clNone},
        {"checked", DFCS_BUTTONCHECK | DFCS_CHECKED, clWindow, clWindowText},
        {"inactive", DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE, clBtnFace, clBtnShadow},
        {"pushed", DFCS_BUTTONCHECK | DFCS_PUSHED, clBtnFace, clNone},
    };
    for (const Case& c : cases) {
        Clear(clFuchsia);
        // A 13-pixel box centred in 17 x 17 starts at (2, 2); its inside is (4, 4)-(13, 13).
        TRect r = Rect(0, 0, 17, 17);
        ASSERT_TRUE(DrawFrameControl(canvas(), r, DFC_BUTTON, c.state));
        // The box frame: shadow at 2, dark shadow at 3, and highlight on the bottom-right at 14;
        // the pixel at 1 is untouched.
        EXPECT_EQ(at(2, 2), Sys(clBtnShadow)) << c.name;
        EXPECT_EQ(at(3, 3), Sys(cl3DDkShadow)) << c.name;
        EXPECT_EQ(at(14, 14), Sys(clBtnHighlight)) << c.name;
        EXPECT_EQ(at(1, 1), clFuchsia) << c.name;
        EXPECT_EQ(at(4, 4), Sys(c.inside)) << c.name;
        // Counts pixels of the mark colour in the 9 x 9 inside (4..12). A mark must have exactly
        // 21 such pixels, and none may appear when clNone says there is no mark.
        int marked = 0;
        for (int y = 4; y < 13; ++y)
            for (int x = 4; x < 13; ++x)
                marked += c.mark != clNone && at(x, y) == Sys(c.mark);
        EXPECT_EQ(marked, c.mark == clNone ? 0 : 21) << c.name;
    }
}

TEST_F(DrawingTest, ScrollArrowsPointTheirWay) {
    TRect r = Rect(0, 0, 16, 16);
    ASSERT_TRUE(DrawFrameControl(canvas(), r, DFC_SCROLL, DFCS_SCROLLDOWN));
    const TColor ink = Sys(clBtnText);
    // Searches only within 2..13 to stay off the frame.
    const auto rows = InkRows(2, 14, 2, 14, ink);
    ASSERT_GE(rows.first, 0);
    // Widest row on top for a down arrow.
    const auto top = InkColumns(2, 14, rows.first, rows.first + 1, ink);
    const auto bottom = InkColumns(2, 14, rows.second, rows.second + 1, ink);
    EXPECT_GT(top.second - top.first, bottom.second - bottom.first);
    // The bottom row of the down arrow is a single pixel, its tip.
    EXPECT_EQ(bottom.first, bottom.second);
}

TEST_F(DrawingTest, FocusRectangleInvertsEveryOtherBorderPixel) {
    Clear(clBtnFace);
    // Right and bottom are exclusive, so the border runs along x = 2, x = 11, y = 2 and y = 8.
    const TRect r = Rect(2, 2, 12, 9);
    DrawFocusRect(canvas(), r);
    const TColor inverted = RGB(63, 63, 63);
    EXPECT_EQ(at(2, 2), inverted);
    // Border pixels alternate: (2, 2) and (4, 2) change while (3, 2) keeps the face colour, and
    // the left side follows the same pattern down from the corner.
    EXPECT_EQ(at(3, 2), Sys(clBtnFace));
    EXPECT_EQ(at(4, 2), inverted);
    EXPECT_EQ(at(2, 4), inverted);
    EXPECT_EQ(at(2, 3), Sys(clBtnFace));
    EXPECT_EQ(at(11, 3), inverted);
    EXPECT_EQ(at(5, 5), Sys(clBtnFace));
    // Column 12 lies outside the rectangle and is untouched.
    EXPECT_EQ(at(12, 2), Sys(clBtnFace));
    // Drawing it again removes it.
    DrawFocusRect(canvas(), r);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 14; ++x)
            ASSERT_EQ(at(x, y), Sys(clBtnFace)) << x << "," << y;
}

class DrawTextTest : public DrawingTest {
protected:
    // A white background, black text and a clear brush mean that only glyph pixels differ from
    // white.
    DrawTextTest() {
        Clear(clWhite);
        canvas().Font()->SetColor(clBlack);
        canvas().Brush()->SetStyle(bsClear);
    }
    // Returns DrawText's result, which the tests compare with text heights.
    int draw(const QString& text, TRect r, unsigned format) {
        return DrawText(canvas(), text, r, format);
    }
};

TEST_F(DrawTextTest, HorizontalAlignment) {
    const QString text = QStringLiteral("II");
    const int w = canvas().TextWidth(text);
    struct Case {
        unsigned format;
        int left; // where the text cell starts
    } cases[] = {{DT_LEFT, 0}, {DT_CENTER, (40 - w) / 2}, {DT_RIGHT, 40 - w}};
    // Left-aligned ink is the reference; every other alignment must shift it by exactly the cell
    // offset.
    const auto ref = [&] {
        Clear(clWhite);
        draw(text, Rect(0, 0, 40, 15), DT_LEFT | DT_SINGLELINE);
        return InkColumns(0, 40, 0, 15, clBlack);
    }();
    ASSERT_GE(ref.first, 0);
    for (const Case& c : cases) {
        Clear(clWhite);
        // The tests take 13 pixels as the height of one line in this font.
        EXPECT_EQ(draw(text, Rect(0, 0, 40, 15), c.format | DT_SINGLELINE), 13);
        const auto ink = InkColumns(0, 40, 0, 15, clBlack);
        EXPECT_EQ(ink.first, ref.first + c.left) << c.format;
        EXPECT_EQ(ink.second, ref.second + c.left) << c.format;
    }
}

TEST_F(DrawTextTest, VerticalPlacementOfASingleLine) {
    const auto top = [&] {
        Clear(clWhite);
        draw(QStringLiteral("H"), Rect(0, 0, 40, 30), DT_SINGLELINE);
        return InkRows(0, 40, 0, 30, clBlack);
    }();
    Clear(clWhite);
    // In a 30-pixel rectangle the line moves down (30 - 13) / 2 = 8 pixels, and the result is 8 +
    // 13 = 21, the bottom of the text.
    EXPECT_EQ(draw(QStringLiteral("H"), Rect(0, 0, 40, 30), DT_SINGLELINE | DT_VCENTER),
              (30 - 13) / 2 + 13);
    EXPECT_EQ(InkRows(0, 40, 0, 30, clBlack).first, top.first + (30 - 13) / 2);
    Clear(clWhite);
    // DT_BOTTOM moves the line down 30 - 13 = 17 pixels and returns 30.
    EXPECT_EQ(draw(QStringLiteral("H"), Rect(0, 0, 40, 30), DT_SINGLELINE | DT_BOTTOM), 30);
    EXPECT_EQ(InkRows(0, 40, 0, 30, clBlack).first, top.first + 30 - 13);
    // Without DT_SINGLELINE the vertical flags do nothing.
    Clear(clWhite);
    draw(QStringLiteral("H"), Rect(0, 0, 40, 30), DT_VCENTER);
    EXPECT_EQ(InkRows(0, 40, 0, 30, clBlack).first, top.first);
}

TEST_F(DrawTextTest, CalcRectMeasuresWithoutDrawing) {
    const QString text = QStringLiteral("Tabella Anno");
    TRect r = Rect(5, 5, 6, 6);
    // DT_CALCRECT keeps left and top and sets right to 5 plus the text width and bottom to 5 + 13
    // = 18.
    EXPECT_EQ(DrawText(canvas(), text, r, DT_CALCRECT | DT_SINGLELINE), 13);
    EXPECT_EQ(r, Rect(5, 5, 5 + canvas().TextWidth(text), 18));
    // No black ink appears, so nothing was drawn while measuring.
    EXPECT_EQ(InkColumns(0, 40, 0, 30, clBlack).first, -1);
    // Lines and word breaks.
    r = Rect(0, 0, 100, 0);
    // "\n" and "\r\n" both break lines, giving 3 × 13 = 39, and the width becomes that of the
    // widest line.
    EXPECT_EQ(DrawText(canvas(), QStringLiteral("a\nbb\r\nccc"), r, DT_CALCRECT), 39);
    EXPECT_EQ(r.Width(), canvas().TextWidth(QStringLiteral("ccc")));
    const int one = canvas().TextWidth(QStringLiteral("Tabella"));
    // A width just over "Tabella" forces the break after it, giving two lines (26), and the
    // rectangle narrows to its widest line.
    r = Rect(0, 0, one + 2, 0);
    EXPECT_EQ(DrawText(canvas(), text, r, DT_CALCRECT | DT_WORDBREAK), 26);
    EXPECT_EQ(r.Width(), one);
    // A word wider than the rectangle stays whole and widens it; DT_EDITCONTROL splits it.
    r = Rect(0, 0, 10, 0);
    // The single word stays on one 13-pixel line and widens the rectangle to its own width.
    EXPECT_EQ(DrawText(canvas(), QStringLiteral("Tabella"), r, DT_CALCRECT | DT_WORDBREAK), 13);
    EXPECT_EQ(r.Width(), one);
    r = Rect(0, 0, 10, 0);
    // DT_EDITCONTROL splits the word over more than one line and keeps within the 10 pixels.
    EXPECT_GT(DrawText(canvas(), QStringLiteral("Tabella"), r,
                       DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL),
              13);
    EXPECT_LE(r.Width(), 10);
    // Empty text is one empty line.
    r = Rect(0, 0, 10, 0);
    // Empty text still counts as one line of height 13, with zero width.
    EXPECT_EQ(DrawText(canvas(), QString(), r, DT_CALCRECT), 13);
    EXPECT_EQ(r.Width(), 0);
}

TEST_F(DrawTextTest, EndEllipsisShortensTextThatDoesNotFit) {
    const QString text = QStringLiteral("PREVENTIVIF.DB");
    TRect r = Rect(0, 0, 40, 15);
    // The measured width fits in 40 and is wider than the dots alone, so some of the text is kept.
    DrawText(canvas(), text, r, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(r.Width(), 40);
    EXPECT_GT(r.Width(), canvas().TextWidth(QStringLiteral("...")));
    Clear(clWhite);
    draw(text, Rect(0, 0, 40, 15), DT_SINGLELINE | DT_END_ELLIPSIS);
    // The dots sit at the end of the shortened text, inside the rectangle.
    const auto ink = InkColumns(0, 40, 0, 15, clBlack);
    // The last ink column lies between 30 and 39, which puts the dots at the right end of the
    // rectangle.
    EXPECT_LT(ink.second, 40);
    EXPECT_GE(ink.second, 30);
    // Text that fits keeps its width.
    r = Rect(0, 0, 200, 15);
    DrawText(canvas(), text, r, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_EQ(r.Width(), canvas().TextWidth(text));
}

TEST_F(DrawTextTest, PrefixUnderlinesAndDoubledAmpersands) {
    struct Case {
        const char* text;
        unsigned format;
        const char* shown;
    } cases[] = {
        {"&File", 0, "File"},
        {"&File", DT_NOPREFIX, "&File"},
        {"A&&B", 0, "A&B"},
        {"End&", 0, "End"},
    };
    for (const Case& c : cases) {
        // An empty rectangle with DT_CALCRECT measures only the characters that are shown.
        TRect r = Rect(0, 0, 0, 0);
        DrawText(canvas(), QString::fromLatin1(c.text), r, DT_CALCRECT | DT_SINGLELINE | c.format);
        EXPECT_EQ(r.Width(), canvas().TextWidth(QString::fromLatin1(c.shown))) << c.text;
    }
    // The underline: a row below the glyphs, as wide as the prefixed letter.
    const int ascent = QFontMetrics(canvas().Font()->Handle()).ascent();
    Clear(clWhite);
    draw(QStringLiteral("&File"), Rect(0, 0, 40, 15), DT_SINGLELINE);
    const auto under = InkColumns(0, 40, ascent, ascent + 1, clBlack);
    // The underline spans columns 0 to the width of "F" minus 1.
    EXPECT_EQ(under.first, 0);
    EXPECT_EQ(under.second, canvas().TextWidth(QStringLiteral("F")) - 1);
    Clear(clWhite);
    // DT_HIDEPREFIX still removes the '&' but draws no underline.
    draw(QStringLiteral("&File"), Rect(0, 0, 40, 15), DT_SINGLELINE | DT_HIDEPREFIX);
    EXPECT_EQ(InkColumns(0, 40, ascent, ascent + 1, clBlack).first, -1);
}

TEST_F(DrawTextTest, ClipsToTheRectangleUnlessNoClip) {
    const QString text = QStringLiteral("WWWWWWWW");
    // No Clear is needed here, because the constructor has already cleared to white.
    draw(text, Rect(0, 0, 10, 15), DT_SINGLELINE);
    // The text runs well past 10 pixels but is clipped at column 9.
    EXPECT_LE(InkColumns(0, 40, 0, 15, clBlack).second, 9);
    Clear(clWhite);
    draw(text, Rect(0, 0, 10, 15), DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(InkColumns(0, 40, 0, 15, clBlack).second, 20);
}

TEST_F(DrawTextTest, OpaqueBrushFillsBehindTheText) {
    // The fixture set bsClear, yet this test expects the text cell to be filled in yellow once a
    // brush colour is set.
    canvas().Brush()->SetColor(clYellow);
    draw(QStringLiteral("ab"), Rect(0, 0, 40, 20), DT_SINGLELINE);
    const int w = canvas().TextWidth(QStringLiteral("ab"));
    EXPECT_EQ(at(0, 0), clYellow);
    // The fill covers exactly the text cell: columns 0 to w - 1 and the 13 rows 0 to 12, with
    // white beyond.
    EXPECT_EQ(at(w - 1, 12), clYellow);
    EXPECT_EQ(at(w, 0), clWhite);
    EXPECT_EQ(at(0, 13), clWhite);
}

TEST_F(DrawTextTest, TabsExpandToEightAverageCharacters) {
    const int avg = AverageCharWidth(canvas().Font()->Handle());
    EXPECT_EQ(avg, 5); // MS Sans Serif 8 pt, as the classic metrics have it
    const int b = canvas().TextWidth(QStringLiteral("b"));
    TRect r;
    DrawText(canvas(), QStringLiteral("a\tb"), r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    // The default tab stop is 8 average characters, so "a" sits inside the first stop and the
    // width is 8 × avg plus the width of "b".
    EXPECT_EQ(r.Width(), 8 * avg + b);
    DRAWTEXTPARAMS params;
    params.iTabLength = 4;
    r = TRect();
    // iTabLength replaces the tab length, and uiLengthDrawn reports all 3 characters.
    DrawTextEx(canvas(), QStringLiteral("a\tb"), r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS,
               &params);
    EXPECT_EQ(r.Width(), 4 * avg + b);
    EXPECT_EQ(params.uiLengthDrawn, 3);
    // DT_TABSTOP carries the tab length in the second byte of the format.
    const auto inkAfterTab = [&](unsigned format) {
        Clear(clWhite);
        draw(QStringLiteral("\tI"), Rect(0, 0, 200, 15), format);
        return InkColumns(0, 200, 0, 15, clBlack).first;
    };
    // Where "I" starts with no tab, the base for measuring the shift a leading tab causes.
    const int plain = [&] {
        Clear(clWhite);
        draw(QStringLiteral("I"), Rect(0, 0, 200, 15), DT_SINGLELINE);
        return InkColumns(0, 200, 0, 15, clBlack).first;
    }();
    // A leading tab shifts the ink by 8 × avg, or by 2 × avg when DT_TABSTOP carries 2.
    EXPECT_EQ(inkAfterTab(DT_SINGLELINE | DT_EXPANDTABS), plain + 8 * avg);
    EXPECT_EQ(inkAfterTab(DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (2u << 8)), plain + 2 * avg);
}
