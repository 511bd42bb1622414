// TwwCustomDBGrid's fills: data and fixed cells in their colour, the alternating-row colour that
// follows the row-parity bit, and the background picture with the colours blended into it.
#include "grid/wwdbigrd.h"
#include "grid/wwdbigrd_state.h"
#include "grid/wwpaintoptions.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <QPainter>

// Title rows (DataRow below zero) never alternate. For data rows the parity bit flips which rows
// do: with rowParity false, row 1 is alternate and row 0 is not; with rowParity true, row 0 is
// alternate and row 1 is not.
bool TwwCustomDBGrid::AlternateRow(int DataRow) const {
    return DataRow >= 0 && ((DataRow % 2) != 0) != s_->rowParity;
}

// The first matching case paints the cell and returns: the alternating colour (or its blend), then
// the background picture, then nothing when OnBeforePaint is assigned, and otherwise the plain
// Colour.
void TwwCustomDBGrid::FillDataCell(const TRect& ARect, int DataRow, TColor Colour) {
    TCanvas& c = *PaintCanvas();
    const TwwGridPaintOptions& o = *PaintOptions();
    c.Brush()->SetStyle(bsSolid);
    if (o.AlternatingRowColor() != clNone && o.AlternatingRowRegions().Contains(arrDataColumns) &&
        AlternateRow(DataRow)) {
        TRect r = ARect;
        // The alternating fill grows one pixel left unless dgColLinesDisableFixed is set. It grows
        // one pixel down when no row lines are drawn and the bottom data line is not hidden, so
        // the band has no gap between rows.
        if (!Options().Contains(dgColLinesDisableFixed)) --r.Left;
        if (!Options().Contains(dgRowLines) && !Options().Contains(dgHideBottomDataLine))
            ++r.Bottom;
        // The blended bitmap is the size of the whole control, so the same rectangle serves as
        // source and destination and the cell receives the part of the picture lying under it.
        if (s_->blendAlternating)
            c.CopyImage(r, s_->blendAlternating->Image(), r, cmSrcCopy);
        else {
            c.Brush()->SetColor(o.AlternatingRowColor());
            c.FillRect(r);
        }
        return;
    }
    // s_->background is null until MakeBlendBitmaps has built it and stays null when the control
    // has no area, so this check also keeps a missing picture from being copied.
    if (o.HasBackground() && o.BackgroundOptions().Contains(coFillDataCells) && s_->background) {
        c.CopyImage(ARect, s_->background->Image(), ARect, cmSrcCopy);
        return;
    }
    // A handler of OnBeforePaint paints the data cells' background itself.
    if (OnBeforePaint) return;
    c.Brush()->SetColor(Colour);
    c.FillRect(ARect);
}

// Same order as FillDataCell, without the one-pixel widening and without the plain background
// picture: alternating colour, then the blend for this kind of fixed cell, then Colour.
void TwwCustomDBGrid::FillFixedCell(const TRect& ARect, int DataRow, TColor Colour) {
    TCanvas& c = *PaintCanvas();
    const TwwGridPaintOptions& o = *PaintOptions();
    c.Brush()->SetStyle(bsSolid);
    if (o.AlternatingRowColor() != clNone && o.AlternatingRowRegions().Contains(arrFixedColumns) &&
        AlternateRow(DataRow)) {
        c.Brush()->SetColor(o.AlternatingRowColor());
        c.FillRect(ARect);
        return;
    }
    // Negative DataRow takes the title blend; the footer and the pads pass -1 and so use the title
    // blend as well.
    TBitmap* blend = DataRow < 0 ? s_->blendTitle.get() : s_->blendFixed.get();
    if (blend) {
        c.CopyImage(ARect, blend->Image(), ARect, cmSrcCopy);
        return;
    }
    c.Brush()->SetColor(Colour);
    c.FillRect(ARect);
}

namespace {

// The picture over white, the size of the control, as the draw style places it.
QImage Render(const QImage& picture, int width, int height, TwwBackgroundDrawStyle style) {
    // RGB32 has no alpha, and the white fill shows wherever the picture does not reach, as with
    // bdsTopLeft or bdsCenter on a picture smaller than the control.
    QImage out(width, height, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    switch (style) {
    case bdsTile:
        // Tiles start at multiples of the picture size; the last ones in each direction are
        // clipped by the image edge.
        for (int y = 0; y < height; y += picture.height())
            for (int x = 0; x < width; x += picture.width())
                p.drawImage(x, y, picture);
        break;
    case bdsStretch:
        p.drawImage(QRect(0, 0, width, height), picture);
        break;
    case bdsTopLeft:
        p.drawImage(0, 0, picture);
        break;
    case bdsCenter:
        // A picture wider than the control gets a negative offset and is cropped evenly on both
        // sides; for example width 300 with a picture 100 wide puts it at x 100.
        p.drawImage((width - picture.width()) / 2, (height - picture.height()) / 2, picture);
        break;
    }
    return out;
}

// Half the colour over the picture.
std::unique_ptr<TBitmap> Blend(const QImage& picture, TColor colour) {
    // The colour is painted at half opacity over a copy, so each pixel lands about halfway between
    // picture and colour; the rendered base itself is left unchanged for the other blends.
    QImage out = picture.copy();
    QPainter p(&out);
    p.setOpacity(0.5);
    p.fillRect(out.rect(), ToQColor(colour));
    p.end();
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(out);
    return bitmap;
}

} // namespace

void TwwCustomDBGrid::MakeBlendBitmaps() {
    TwwGridPaintOptions& o = *PaintOptions();
    // All five bitmaps are dropped first, so with no background or a zero-sized control every one
    // stays null and the fill methods fall back to plain colours.
    o.ClearBlendsStale();
    s_->background.reset();
    s_->blendActive.reset();
    s_->blendAlternating.reset();
    s_->blendTitle.reset();
    s_->blendFixed.reset();
    // The base is rendered once at the control's current size and every blend is derived from it,
    // which keeps the same-rectangle copies in the fill methods aligned.
    if (!o.HasBackground() || Width() <= 0 || Height() <= 0) return;
    const QImage base =
        Render(o.BackgroundBitmap()->Image(), Width(), Height(), o.BackgroundDrawStyle());
    s_->background = std::make_unique<TBitmap>();
    s_->background->SetImage(base);
    const TwwBackgroundOptions options = o.BackgroundOptions();
    if (options.Contains(coBlendActiveRecord) && o.ActiveRecordColor() != clNone)
        s_->blendActive = Blend(base, o.ActiveRecordColor());
    if (options.Contains(coBlendAlternatingRow) && o.AlternatingRowColor() != clNone)
        s_->blendAlternating = Blend(base, o.AlternatingRowColor());
    // Title row and fixed columns blend the same TitleColor; the two options only decide which of
    // them get a blend.
    if (options.Contains(coBlendFixedRow)) s_->blendTitle = Blend(base, TitleColor());
    if (options.Contains(coBlendFixedColumn)) s_->blendFixed = Blend(base, TitleColor());
}
