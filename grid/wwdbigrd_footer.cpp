// TwwCustomDBGrid's footer band (dgShowFooter): its height, the client area it takes, the band and
// its cells with their sunken edges and texts.
#include "data/fields.h"
#include "grid/wwcolumn.h"
#include "grid/wwdbigrd.h"
#include "grid/wwdbigrd_state.h"
#include "grid/wwgriddatalink.h"
#include "grid/wwpaintoptions.h"
#include "platform/canvas.h"
#include "platform/drawing.h"
#include "platform/font.h"
#include "platform/windowcalls.h"

#include <QFontMetrics>
#include <algorithm>

// Zero when the footer is hidden. A FooterHeight of zero means the height comes from the font: a
// 13-pixel text height gives 19, or 21 with 3D cells.
int TwwCustomDBGrid::FooterBandHeight() const {
    if (!Options().Contains(dgShowFooter)) return 0;
    int h = FooterHeight() != 0 ? FooterHeight() : TextHeightOf(Font()) + 6;
    if (Options().Contains(dgFooter3DCells)) h += 2;
    return h;
}

TRect TwwCustomDBGrid::ClientRect() const {
    // Grid rows are laid out in the reduced rectangle so they stop above the footer; the max keeps
    // Bottom from rising above Top when the control is shorter than the band.
    TRect r = TCustomGrid::ClientRect();
    r.Bottom = std::max(r.Top, r.Bottom - FooterBandHeight());
    return r;
}

TRect TwwCustomDBGrid::FooterRect() const {
    const TRect client = ClientRect();
    // With no footer the result is an empty rectangle just below the client area.
    if (!Options().Contains(dgShowFooter))
        return TRect(0, client.Height() + 3, client.Width(), client.Height() + 3);
    const int top = client.Bottom;
    // Starts where ClientRect now ends. With no explicit height and a 13-pixel font, the band runs
    // from client.Bottom to client.Bottom + 19.
    int bottom = FooterHeight() != 0 ? top + FooterHeight() - 1 : top + TextHeightOf(Font()) + 6;
    if (Options().Contains(dgFooter3DCells)) bottom += 2;
    return TRect(0, top, client.Width(), bottom);
}

void TwwCustomDBGrid::InvalidateFooter() {
    // Nothing is invalidated while the footer is hidden.
    if (!Options().Contains(dgShowFooter)) return;
    const TRect r = FooterRect();
    ::InvalidateRect(this, &r);
}

void TwwCustomDBGrid::SetFooterColor(TColor Value) {
    // Assigning the current value returns at once and starts no layout pass.
    if (Value == footerColor_) return;
    footerColor_ = Value;
    LayoutChanged();
}

void TwwCustomDBGrid::SetFooterCellColor(TColor Value) {
    if (Value == footerCellColor_) return;
    footerCellColor_ = Value;
    LayoutChanged();
}

void TwwCustomDBGrid::SetFooterHeight(int Value) {
    // Negative heights are clamped to 0, which FooterBandHeight and FooterRect take as "size from
    // the font".
    Value = std::max(0, Value);
    if (Value == footerHeight_) return;
    footerHeight_ = Value;
    LayoutChanged();
}

void TwwCustomDBGrid::DrawFooter() {
    TCanvas& c = *PaintCanvas();
    const TwwGridLineColors& lc = *LineColors();
    TRect band = FooterRect();
    const TGridDrawInfo info = CalcDrawInfo();
    const int lastCol = info.Horz.LastVisibleCell();
    auto columnRight = [&](int col) {
        const TRect r = CellRect(col, 0);
        return r.IsEmpty() ? -1 : r.Left + ColWidths(col);
    };
    // In the plain style the band stops at the right edge of the last visible column instead of
    // running to the client width. columnRight gives -1 for a column that is off screen, and the
    // max turns that into 0.
    if (PadColumnStyle() == pcsPlain) band.Right = std::max(0, columnRight(lastCol));
    // Row -1 selects the title blend when a background picture is set.
    FillFixedCell(band, -1, FooterColor());
    auto hline = [&](TColor colour, int x0, int x1, int y) {
        c.Brush()->SetColor(colour);
        c.FillRect(TRect(x0, y, x1, y + 1));
    };
    auto vline = [&](TColor colour, int x, int y0, int y1) {
        c.Brush()->SetColor(colour);
        c.FillRect(TRect(x, y0, x + 1, y1));
    };
    vline(lc.HighlightColor(), band.Left, band.Top - 1, band.Bottom);
    // The raised frame with its black outer edges is drawn only in the plain and pad-header
    // styles; the left highlight and the bottom black line are drawn in every style.
    if (PadColumnStyle() == pcsPlain || PadColumnStyle() == pcsPadHeader) {
        hline(clBlack, band.Left, band.Right, band.Top - 1);
        vline(clBlack, band.Right - 1, band.Top - 1, band.Bottom + 1);
        hline(lc.HighlightColor(), band.Left, band.Right - 1, band.Top);
        vline(lc.HighlightColor(), band.Left + 1, band.Top, band.Bottom);
        hline(clBlack, band.Left, band.Right, band.Bottom - 1);
    }
    hline(clBlack, band.Left, band.Right, band.Bottom);
    // Cells need the field map, so without an active link only the empty band is shown.
    if (!dataLink_->Active()) return;
    const int fixed = TCustomGrid::FixedCols();
    // The fixed columns after the indicator come first, then the scrollable ones from LeftCol, the
    // same order in which the grid shows them.
    for (int col = IndicatorOffset(); col < fixed && col <= lastCol; ++col)
        DrawFooterCell(col, band);
    for (int col = std::max(LeftCol(), fixed); col <= lastCol; ++col)
        DrawFooterCell(col, band);
}

void TwwCustomDBGrid::DrawFooterCell(int ACol, const TRect& Band) {
    // Only the x extent of column row 0 is used; an empty rectangle means the column is scrolled
    // out of view.
    const TRect column = CellRect(ACol, 0);
    if (column.IsEmpty()) return;
    TCanvas& c = *PaintCanvas();
    const TwwGridLineColors& lc = *LineColors();
    const int dataCol = ACol - IndicatorOffset();
    TField* field = dataLink_->Fields(dataCol);
    const QString text = Columns(dataCol)->FooterValue();
    bool defaultDrawing = true;
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(FooterCellColor());
    c.Font()->Assign(Font());
    const int width = ColWidths(ACol);
    const TRect cell(column.Left, Band.Top + 2, column.Left + width, Band.Bottom - 2);
    Fire(OnDrawFooterCell, this, &c, cell, field, text, defaultDrawing);
    // A handler can paint the cell itself and clear defaultDrawing. An empty footer value also
    // stops here, leaving only the band fill and no sunken cell.
    if (!defaultDrawing || text.isEmpty()) return;
    c.FillRect(cell);
    // The edge begins one pixel left of the cell so the sunken frame covers the column line.
    TRect edge(cell.Left - 1, Band.Top + 1, cell.Right, Band.Bottom - 1);
    // The last column gets one more pixel when a pad follows it and the edge still lies inside the
    // client width.
    if (ACol == ColCount() - 1 && PadColumnStyle() != pcsPlain && edge.Right < ClientWidth())
        ++edge.Right;
    auto hline = [&](TColor colour, int x0, int x1, int y) {
        c.Brush()->SetColor(colour);
        c.FillRect(TRect(x0, y, x1, y + 1));
    };
    auto vline = [&](TColor colour, int x, int y0, int y1) {
        c.Brush()->SetColor(colour);
        c.FillRect(TRect(x, y0, x + 1, y1));
    };
    // Shadow on the top and left plus highlight on the bottom and right give the sunken look; 3D
    // cells add an inner black line and a button-face line.
    vline(lc.ShadowColor(), edge.Left + 1, edge.Top + 1, edge.Bottom - 1);
    hline(lc.ShadowColor(), edge.Left + 1, edge.Right - 1, edge.Top + 1);
    if (Options().Contains(dgFooter3DCells)) {
        vline(clBlack, edge.Left + 2, edge.Top + 2, edge.Bottom - 2);
        hline(clBlack, edge.Left + 2, edge.Right - 2, edge.Top + 2);
        hline(lc.HighlightColor(), edge.Left + 1, edge.Right, edge.Bottom - 2);
        vline(lc.HighlightColor(), edge.Right - 1, edge.Top + 1, edge.Bottom - 1);
        hline(clBtnFace, edge.Left + 2, edge.Right - 1, edge.Bottom - 3);
        vline(clBtnFace, edge.Right - 2, edge.Top + 2, edge.Bottom - 2);
    } else {
        hline(lc.HighlightColor(), edge.Left + 1, edge.Right, edge.Bottom - 2);
        vline(lc.HighlightColor(), edge.Right - 1, edge.Top + 1, edge.Bottom - 1);
    }
    // The text is centred vertically in the edge: an edge 17 high with text 13 high starts 2
    // pixels below edge.Top.
    const int textHeight = QFontMetrics(Font()->Handle()).height();
    // The text starts 5 pixels inside the edge and is the column width less 7 wide.
    TRect textRect(edge.Left + 5, edge.Top + (edge.Height() - textHeight) / 2,
                   edge.Left + 5 + width - 7, edge.Bottom);
    unsigned format = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
    // Alignment follows the column's field, and is left when the column has no field.
    const TAlignment alignment = field ? field->Alignment() : taLeftJustify;
    format |= alignment == taRightJustify ? DT_RIGHT : alignment == taCenter ? DT_CENTER : DT_LEFT;
    // A clear brush keeps DrawText from painting over the sunken fill; the solid brush is set
    // again afterwards for later fills.
    c.Brush()->SetStyle(bsClear);
    DrawText(c, text, textRect, format);
    c.Brush()->SetStyle(bsSolid);
}
