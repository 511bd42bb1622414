// TCustomGrid's default painting: every cell shown through DrawCell, the grid lines, and the
// sizing line while a column or row is being sized.
#include "platform/grids.h"

#include "platform/canvas.h"
#include "platform/drawing.h"

#include <QPainter>

void TCustomGrid::PaintWindow(QPainter& painter, const TRect& updateRect) {
    TCustomControl::PaintWindow(painter, updateRect);
    const int pos = SizingLinePos();
    // A negative SizingLinePos means there is no line to draw. The line is XORed with white so it
    // inverts whatever lies beneath it, which is why it comes after the base painting. Save and
    // restore keep the composition mode from leaking into later painting.
    if (pos < 0) return;
    // The classic inverted line, drawn over the finished picture.
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const TRect client = ClientRect();
    // Column sizing draws a one-pixel vertical line at x = pos across the client height; otherwise
    // a horizontal line is drawn at y = pos.
    if (gridState_ == gsColSizing)
        painter.fillRect(QRect(pos, 0, 1, client.Height()), Qt::white);
    else
        painter.fillRect(QRect(0, pos, client.Width(), 1), Qt::white);
    painter.restore();
}

// Draws nothing, so by default each cell shows only the background that Paint has filled.
void TCustomGrid::DrawCell(int, int, const TRect&, TGridDrawState) {}

void TCustomGrid::Paint() {
    TCanvas& canvas = *Canvas();
    const TGridDrawInfo info = CalcDrawInfo();
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(ClientRect());
    const int lastCol = info.Horz.LastVisibleCell();
    const int lastRow = info.Vert.LastVisibleCell();
    const TGridRect sel = Selection();
    for (int r = 0; r <= lastRow; ++r) {
        // Scrollable rows before the top row are scrolled away; fixed rows are always painted.
        if (r >= fixedRows_ && r < topLeft_.Y) continue;
        for (int c = 0; c <= lastCol; ++c) {
            if (c >= fixedCols_ && c < topLeft_.X) continue;
            const TRect cell = CellRect(c, r);
            if (cell.IsEmpty()) continue;
            TGridDrawState state;
            // Fixed cells get the button-face colour and only the gdFixed state. Selection and
            // focus flags go to scrollable cells only, and focus only while the grid is focused.
            if (c < fixedCols_ || r < fixedRows_) {
                state.Include(gdFixed);
                canvas.Brush()->SetColor(clBtnFace);
            } else {
                canvas.Brush()->SetColor(Color());
                if (sel.Contains(c, r)) state.Include(gdSelected);
                if (c == current_.X && r == current_.Y && Focused()) state.Include(gdFocused);
            }
            // The font and brush are set again for every cell, so a change made in one DrawCell
            // does not carry into the next.
            canvas.Font()->Assign(Font());
            canvas.FillRect(cell);
            DrawCell(c, r, cell, state);
        }
    }
    DrawLines(info);
}

// Lines skip the scrolled-away columns and rows just as Paint does. Each line sits right after its
// cell, black after fixed cells and silver otherwise, and runs only to the far grid boundary. A
// line that would start at or beyond the client edge ends the loop.
void TCustomGrid::DrawLines(const TGridDrawInfo& Info) {
    TCanvas& canvas = *Canvas();
    const TRect client = ClientRect();
    const int vw = Info.Horz.EffectiveLineWidth;
    const int hw = Info.Vert.EffectiveLineWidth;
    const int gridRight = Info.Horz.GridBoundary;
    const int gridBottom = Info.Vert.GridBoundary;
    canvas.Brush()->SetColor(clSilver);
    if (vw > 0) {
        int x = 0;
        for (int c = 0; c < colCount_; ++c) {
            if (c >= fixedCols_ && c < topLeft_.X) continue;
            x += ColExtent(c);
            if (x >= client.Width()) break;
            canvas.Brush()->SetColor(c < fixedCols_ ? clBlack : clSilver);
            canvas.FillRect(TRect(x, 0, x + vw, gridBottom));
            x += vw;
        }
    }
    if (hw > 0) {
        int y = 0;
        for (int r = 0; r < rowCount_; ++r) {
            if (r >= fixedRows_ && r < topLeft_.Y) continue;
            y += RowExtent(r);
            if (y >= client.Height()) break;
            canvas.Brush()->SetColor(r < fixedRows_ ? clBlack : clSilver);
            canvas.FillRect(TRect(0, y, gridRight, y + hw));
            y += hw;
        }
    }
}
