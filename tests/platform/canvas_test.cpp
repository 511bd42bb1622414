/*
 * Checks how TCanvas draws on a TBitmap, pixel by pixel. It covers fills and outlines that leave
 * out their right and bottom edges, lines that stop before their end point, XOR pens, opaque and
 * clear text, clipping, pixel access and the errors of a canvas with no target. Each CanvasTest
 * starts from a 20 x 20 white bitmap and reads results back with At. A table of copy modes with
 * their bitwise formulas drives CopyRect on a bitmap and through a painter lent to a canvas, and
 * checks ApplyRop3 directly. Further tests cover stretched copies and transparent bitmaps.
 */
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "tests/support/visual_support.h"

#include <gtest/gtest.h>

using ravelda::test::At;

namespace {

class CanvasTest : public ::testing::Test {
protected:
    CanvasTest() : bmp(20, 20) { Clear(clWhite); }
    void Clear(TColor c) {
        canvas().Brush()->SetColor(c);
        // Clear also sets a solid style, so a test that left the brush at bsClear can still
        // repaint the background.
        canvas().Brush()->SetStyle(bsSolid);
        canvas().FillRect(Rect(0, 0, 20, 20));
    }
    TCanvas& canvas() { return *bmp.Canvas(); }
    TBitmap bmp;
};

} // namespace

TEST_F(CanvasTest, FillRectExcludesRightAndBottom) {
    canvas().Brush()->SetColor(clRed);
    // Rect(2,3,5,7) covers x 2 to 4 and y 3 to 6: (4,6) is filled, while (5,6) and (4,7) stay
    // white.
    canvas().FillRect(Rect(2, 3, 5, 7));
    EXPECT_EQ(At(bmp, 2, 3), clRed);
    EXPECT_EQ(At(bmp, 4, 6), clRed);
    EXPECT_EQ(At(bmp, 5, 6), clWhite);
    EXPECT_EQ(At(bmp, 4, 7), clWhite);
    EXPECT_EQ(At(bmp, 1, 3), clWhite);
    // A clear brush fills nothing.
    canvas().Brush()->SetStyle(bsClear);
    canvas().FillRect(Rect(10, 10, 12, 12));
    EXPECT_EQ(At(bmp, 10, 10), clWhite);
}

TEST_F(CanvasTest, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    canvas().Pen()->SetColor(clBlue);
    canvas().Brush()->SetColor(clYellow);
    // Rectangle(2,2,8,6) puts its outline on columns 2 and 7 and rows 2 and 5, one short of the
    // right and bottom coordinates, and fills the inside with the brush.
    canvas().Rectangle(2, 2, 8, 6);
    for (auto [x, y] : {std::pair{2, 2}, {7, 2}, {2, 5}, {7, 5}, {4, 2}, {4, 5}})
        EXPECT_EQ(At(bmp, x, y), clBlue) << x << "," << y;
    EXPECT_EQ(At(bmp, 3, 3), clYellow);
    EXPECT_EQ(At(bmp, 6, 4), clYellow);
    EXPECT_EQ(At(bmp, 8, 2), clWhite);
    EXPECT_EQ(At(bmp, 2, 6), clWhite);
    // A wide pen draws inside the rectangle.
    canvas().Pen()->SetWidth(2);
    canvas().Rectangle(10, 10, 16, 16);
    EXPECT_EQ(At(bmp, 11, 11), clBlue);
    EXPECT_EQ(At(bmp, 14, 14), clBlue);
    EXPECT_EQ(At(bmp, 12, 12), clYellow);
    EXPECT_EQ(At(bmp, 16, 16), clWhite);
}

TEST_F(CanvasTest, LineToLeavesOutTheEndPoint) {
    canvas().Pen()->SetColor(clBlack);
    canvas().MoveTo(1, 1);
    // A line from (1,1) to (6,1) colours 1 to 5. The pen position moves to (6,1), so the next
    // LineTo draws that pixel as its own start.
    canvas().LineTo(6, 1);
    EXPECT_EQ(At(bmp, 1, 1), clBlack);
    EXPECT_EQ(At(bmp, 5, 1), clBlack);
    EXPECT_EQ(At(bmp, 6, 1), clWhite);
    EXPECT_EQ(canvas().PenPos(), Point(6, 1));
    canvas().LineTo(6, 5);
    EXPECT_EQ(At(bmp, 6, 1), clBlack);
    EXPECT_EQ(At(bmp, 6, 4), clBlack);
    EXPECT_EQ(At(bmp, 6, 5), clWhite);
    // Backwards too.
    canvas().MoveTo(10, 10);
    canvas().LineTo(7, 10);
    EXPECT_EQ(At(bmp, 10, 10), clBlack);
    EXPECT_EQ(At(bmp, 8, 10), clBlack);
    EXPECT_EQ(At(bmp, 7, 10), clWhite);
}

TEST_F(CanvasTest, PenModeXorInverts) {
    canvas().Pen()->SetColor(clWhite);
    canvas().Pen()->SetMode(pmXor);
    // Clear fills with the brush, so the XOR pen does not touch the background. XOR with white
    // then turns each channel at (0,0) into 63, which means the button face here is grey 192, and
    // a second identical line restores it.
    Clear(clBtnFace);
    canvas().MoveTo(0, 0);
    canvas().LineTo(3, 0);
    EXPECT_EQ(At(bmp, 0, 0), RGB(63, 63, 63));
    canvas().MoveTo(0, 0);
    canvas().LineTo(3, 0);
    EXPECT_EQ(At(bmp, 0, 0), RGB(192, 192, 192));
}

TEST_F(CanvasTest, TextOutIsOpaqueUnlessTheBrushIsClear) {
    canvas().Brush()->SetColor(clYellow);
    canvas().Font()->SetColor(clBlack);
    // With a solid brush the whole text cell is painted in the brush colour.
    canvas().TextOut(0, 0, QStringLiteral("."));
    // The cell of the text takes the brush colour.
    EXPECT_EQ(At(bmp, 0, 0), clYellow);
    // The pen position advances by the text width, and the pixel just past the cell stays white.
    const int w = canvas().TextWidth(QStringLiteral("."));
    EXPECT_EQ(At(bmp, w, 0), clWhite);
    EXPECT_EQ(canvas().PenPos(), Point(w, 0));
    canvas().Brush()->SetStyle(bsClear);
    // With a clear brush only the glyph is drawn, so (10,0) stays white. More than five black
    // pixels in columns 10 to 19 and rows 0 to 12 show that the "W" was drawn.
    canvas().TextOut(10, 0, QStringLiteral("W"));
    EXPECT_EQ(At(bmp, 10, 0), clWhite);
    int dark = 0;
    for (int y = 0; y < 13; ++y)
        for (int x = 10; x < 20; ++x)
            dark += At(bmp, x, y) == clBlack;
    EXPECT_GT(dark, 5);
}

TEST_F(CanvasTest, ClipRectLimitsDrawing) {
    // The clip rectangle also leaves out its right and bottom edges, so (10,10) stays white.
    canvas().SetClipRect(Rect(5, 5, 10, 10));
    canvas().Brush()->SetColor(clRed);
    canvas().FillRect(Rect(0, 0, 20, 20));
    EXPECT_EQ(At(bmp, 4, 4), clWhite);
    EXPECT_EQ(At(bmp, 5, 5), clRed);
    EXPECT_EQ(At(bmp, 10, 10), clWhite);
    EXPECT_EQ(canvas().ClipRect(), Rect(5, 5, 10, 10));
    // ResetClipRect widens the clip to the whole bitmap, which ClipRect then reports.
    canvas().ResetClipRect();
    canvas().FillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(At(bmp, 0, 0), clRed);
    EXPECT_EQ(canvas().ClipRect(), Rect(0, 0, 20, 20));
}

TEST_F(CanvasTest, PixelsReadAndWrite) {
    canvas().SetPixel(3, 4, clGreen);
    EXPECT_EQ(canvas().Pixel(3, 4), clGreen);
    // Pixel gives -1 for points outside the bitmap on either side.
    EXPECT_EQ(canvas().Pixel(-1, 0), -1);
    EXPECT_EQ(canvas().Pixel(20, 0), -1);
    canvas().SetPixel(30, 30, clGreen); // outside: ignored
}

TEST(Canvas, WithoutTargetDrawingFailsClearly) {
    // A canvas with neither bitmap nor painter has no handle and raises when drawing, but
    // TextWidth still measures.
    TCanvas canvas;
    EXPECT_FALSE(canvas.HandleAllocated());
    EXPECT_THROW(canvas.FillRect(Rect(0, 0, 1, 1)), EInvalidOperation);
    // Measuring needs no target.
    EXPECT_GT(canvas.TextWidth(QStringLiteral("abc")), 0);
}

namespace {

// expect gives the colour a mode should produce from pattern p (the brush colour), source s and
// destination d.
struct CopyCase {
    const char* name;
    TCopyMode mode;
    unsigned (*expect)(unsigned p, unsigned s, unsigned d);
};

// One entry per copy mode with its bitwise formula. The ~ operator sets the upper bits, so every
// user masks results to the low 24 bits, and cmWhiteness is written directly as 0xFFFFFF.
const CopyCase kCopyCases[] = {
    {"cmSrcCopy", cmSrcCopy, [](unsigned, unsigned s, unsigned) { return s; }},
    {"cmSrcAnd", cmSrcAnd, [](unsigned, unsigned s, unsigned d) { return s & d; }},
    {"cmSrcPaint", cmSrcPaint, [](unsigned, unsigned s, unsigned d) { return s | d; }},
    {"cmSrcInvert", cmSrcInvert, [](unsigned, unsigned s, unsigned d) { return s ^ d; }},
    {"cmSrcErase", cmSrcErase, [](unsigned, unsigned s, unsigned d) { return s & ~d; }},
    {"cmNotSrcCopy", cmNotSrcCopy, [](unsigned, unsigned s, unsigned) { return ~s; }},
    {"cmNotSrcErase", cmNotSrcErase, [](unsigned, unsigned s, unsigned d) { return ~(s | d); }},
    {"cmMergeCopy", cmMergeCopy, [](unsigned p, unsigned s, unsigned) { return p & s; }},
    {"cmMergePaint", cmMergePaint, [](unsigned, unsigned s, unsigned d) { return ~s | d; }},
    {"cmPatCopy", cmPatCopy, [](unsigned p, unsigned, unsigned) { return p; }},
    {"cmPatInvert", cmPatInvert, [](unsigned p, unsigned, unsigned d) { return p ^ d; }},
    {"cmPatPaint", cmPatPaint, [](unsigned p, unsigned s, unsigned d) { return p | ~s | d; }},
    {"cmDstInvert", cmDstInvert, [](unsigned, unsigned, unsigned d) { return ~d; }},
    {"cmBlackness", cmBlackness, [](unsigned, unsigned, unsigned) { return 0u; }},
    {"cmWhiteness", cmWhiteness, [](unsigned, unsigned, unsigned) { return 0xFFFFFFu; }},
};

// Copies a 2 x 2 source onto a destination of one colour with each mode: once through the
// image path (pixel arithmetic) and once through a lent painter (Qt's raster operations).
void CheckCopyModes(bool lentPainter) {
    const TColor src = RGB(0x12, 0xF0, 0x5A);
    const TColor dst = RGB(0xC3, 0x3C, 0x99);
    const TColor pat = RGB(0x0F, 0xAA, 0x71);
    TBitmap source(2, 2);
    source.Canvas()->Brush()->SetColor(src);
    source.Canvas()->FillRect(Rect(0, 0, 2, 2));
    for (const CopyCase& c : kCopyCases) {
        TBitmap target(4, 4);
        target.Canvas()->Brush()->SetColor(dst);
        target.Canvas()->FillRect(Rect(0, 0, 4, 4));
        // The painter path draws on this copy of the target's image, and SetImage later puts it
        // back so that At sees the result.
        QImage image = target.Image().copy();
        TCanvas lent;
        QPainter painter;
        TCanvas* canvas = target.Canvas();
        if (lentPainter) {
            painter.begin(&image);
            // BeginPaint lends the painter to an otherwise empty canvas, which then draws through
            // it; EndPaint comes before painter.end.
            lent.BeginPaint(&painter);
            canvas = &lent;
        }
        // The brush colour is the pattern operand p of the formulas.
        canvas->Brush()->SetColor(pat);
        canvas->SetCopyMode(c.mode);
        // Copies the 2 x 2 source onto (1,1)-(3,3), so (1,1) and (2,2) take the mode's result
        // while the corners (0,0) and (3,3) must keep the destination colour.
        canvas->CopyRect(Rect(1, 1, 3, 3), *source.Canvas(), Rect(0, 0, 2, 2));
        if (lentPainter) {
            lent.EndPaint();
            painter.end();
            target.SetImage(image);
        }
        // Source and destination are each a single colour, so one formula value checks the whole
        // copied area.
        const unsigned expected = c.expect(static_cast<unsigned>(ColorToRGB(pat)),
                                           static_cast<unsigned>(src), static_cast<unsigned>(dst)) &
                                  0xFFFFFF;
        EXPECT_EQ(At(target, 1, 1), static_cast<TColor>(expected))
            << c.name << (lentPainter ? " (painter)" : " (image)");
        EXPECT_EQ(At(target, 2, 2), static_cast<TColor>(expected)) << c.name;
        EXPECT_EQ(At(target, 0, 0), dst) << c.name << " wrote outside its rectangle";
        EXPECT_EQ(At(target, 3, 3), dst) << c.name << " wrote outside its rectangle";
    }
}

} // namespace

TEST(CanvasCopy, EveryCopyModeOnABitmap) {
    CheckCopyModes(false);
}

TEST(CanvasCopy, EveryCopyModeThroughALentPainter) {
    CheckCopyModes(true);
}

TEST(CanvasCopy, StretchesAndCopiesWithinOneCanvas) {
    TBitmap bmp(8, 8);
    TCanvas& c = *bmp.Canvas();
    c.Brush()->SetColor(clWhite);
    c.FillRect(Rect(0, 0, 8, 8));
    c.SetPixel(0, 0, clRed);
    // Copying (0,0,2,2) onto (4,4,8,8) doubles each pixel. The red (0,0) becomes the 2 x 2 block
    // at (4,4)-(5,5), and (6,6) comes from the white (1,1).
    c.CopyRect(Rect(4, 4, 8, 8), c, Rect(0, 0, 2, 2));
    EXPECT_EQ(At(bmp, 4, 4), clRed);
    EXPECT_EQ(At(bmp, 5, 5), clRed);
    EXPECT_EQ(At(bmp, 6, 6), clWhite);
    TCanvas empty;
    // An empty canvas as the source raises EInvalidOperation.
    EXPECT_THROW(c.CopyRect(Rect(0, 0, 1, 1), empty, Rect(0, 0, 1, 1)), EInvalidOperation);
}

TEST(CanvasDraw, TransparentBitmapsLeaveOutTheirKeyColour) {
    TBitmap glyph(3, 3);
    glyph.Canvas()->Brush()->SetColor(clFuchsia);
    glyph.Canvas()->FillRect(Rect(0, 0, 3, 3));
    glyph.Canvas()->SetPixel(1, 1, clBlue);
    TBitmap target(5, 5);
    target.Canvas()->Brush()->SetColor(clGreen);
    target.Canvas()->FillRect(Rect(0, 0, 5, 5));
    // Without transparency the fuchsia pixels are copied as they are.
    target.Canvas()->Draw(1, 1, glyph);
    EXPECT_EQ(At(target, 1, 1), clFuchsia);
    // SetTransparent takes the key colour from the bottom-left pixel, fuchsia here, and later
    // draws leave out every pixel of that colour.
    glyph.SetTransparent(true);
    EXPECT_EQ(glyph.TransparentColor(), clFuchsia); // the bottom-left pixel
    target.Canvas()->FillRect(Rect(0, 0, 5, 5));
    target.Canvas()->Draw(1, 1, glyph);
    EXPECT_EQ(At(target, 1, 1), clGreen);
    EXPECT_EQ(At(target, 2, 2), clBlue);
    // Stretching the 3 x 3 glyph to 5 x 5 still leaves out the key colour and keeps the blue
    // centre at (2,2).
    target.Canvas()->StretchDraw(Rect(0, 0, 5, 5), glyph);
    EXPECT_EQ(At(target, 2, 2), clBlue);
    EXPECT_EQ(At(target, 0, 0), clGreen);
}

TEST(Rop3, MatchesTheNamedOperations) {
    // For each mode, ApplyRop3 must match the table's formula on all 27 combinations of zero,
    // all-one and mixed bit patterns for pattern, source and destination, compared in the low 24
    // bits.
    for (const CopyCase& c : kCopyCases)
        for (unsigned p : {0u, 0xFFFFFFu, 0x00F0F0u})
            for (unsigned s : {0u, 0xFFFFFFu, 0x0F0F0Fu})
                for (unsigned d : {0u, 0xFFFFFFu, 0x3C3C3Cu})
                    ASSERT_EQ(ApplyRop3(c.mode, p, s, d) & 0xFFFFFF, c.expect(p, s, d) & 0xFFFFFF)
                        << c.name;
}
