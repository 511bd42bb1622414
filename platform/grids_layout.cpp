// TCustomGrid geometry: the draw information of both axes, cell rectangles, the cell under a
// point, the top-left cell, scrolling and the scroll bars.
#include "platform/grids.h"

#include "platform/scrollbars.h"
#include "platform/windowcalls.h"

#include <QScopeGuard>
#include <algorithm>

// Horizontal means the column axis, whose separators are the vertical lines. Either the fixed or
// the normal line option gives every line on that axis the full gridLineWidth_, and with neither
// the width is 0.
int TCustomGrid::LineWidthOf(bool Horizontal) const {
    // Vertical lines separate columns; horizontal lines separate rows.
    const bool lines = Horizontal
                           ? options_.Contains(goFixedVertLine) || options_.Contains(goVertLine)
                           : options_.Contains(goFixedHorzLine) || options_.Contains(goHorzLine);
    return lines ? gridLineWidth_ : 0;
}

// The column's own width without its line. Axis and DrawLines add the line width separately, so it
// is never counted twice.
int TCustomGrid::ColExtent(int Index) const {
    return ColWidths(Index);
}

int TCustomGrid::RowExtent(int Index) const {
    return RowHeights(Index);
}

// Built afresh on every call from the counts, fixed counts, top-left cell, line width and client
// size, with no caching, so the next call sees any change to these.
TGridAxis TCustomGrid::Axis(bool Horizontal) const {
    const TRect client = ClientRect();
    if (Horizontal)
        return TGridAxis::Calc(colCount_, fixedCols_, topLeft_.X, LineWidthOf(true), client.Width(),
                               [this](int i) { return ColExtent(i); });
    return TGridAxis::Calc(rowCount_, fixedRows_, topLeft_.Y, LineWidthOf(false), client.Height(),
                           [this](int i) { return RowExtent(i); });
}

TGridDrawInfo TCustomGrid::CalcDrawInfo() const {
    return {Axis(true), Axis(false)};
}

int TCustomGrid::VisibleColCount() const {
    return Axis(true).VisibleCount();
}

int TCustomGrid::VisibleRowCount() const {
    return Axis(false).VisibleCount();
}

// An empty TRect means the column or row has no start on screen, and callers treat it as not
// shown: Paint skips the cell and Move hides the editor. The right and bottom edges are cut at the
// grid's extent, so a column starting at 180 with width 64 and GridExtent 200 gets right 200, not
// 244.
TRect TCustomGrid::CellRect(int ACol, int ARow) const {
    const TGridDrawInfo info = CalcDrawInfo();
    int left = 0;
    int top = 0;
    if (!info.Horz.CellStart(ACol, left) || !info.Vert.CellStart(ARow, top)) return TRect();
    const int right = std::min(left + ColExtent(ACol), info.Horz.GridExtent);
    const int bottom = std::min(top + RowExtent(ARow), info.Vert.GridExtent);
    return TRect(left, top, right, bottom);
}

TGridCoord TCustomGrid::MouseCoord(int X, int Y) const {
    const TGridDrawInfo info = CalcDrawInfo();
    return {info.Horz.CellAt(X), info.Vert.CellAt(Y)};
}

void TCustomGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
    const TGridCoord c = MouseCoord(X, Y);
    ACol = c.X;
    ARow = c.Y;
}

// ---- top-left cell

void TCustomGrid::SetLeftCol(int Value) {
    if (Value == topLeft_.X) return;
    MoveTopLeft(Value, topLeft_.Y);
}

void TCustomGrid::SetTopRow(int Value) {
    if (Value == topLeft_.Y) return;
    MoveTopLeft(topLeft_.X, Value);
}

void TCustomGrid::MoveTopLeft(int ALeft, int ATop) {
    // The upper bound is raised to at least the fixed count, so std::clamp never gets a lower
    // bound above its upper one. With fixedCols_ 1 and colCount_ 1, both bounds are 1.
    ALeft = std::clamp(ALeft, fixedCols_, std::max(fixedCols_, colCount_ - 1));
    ATop = std::clamp(ATop, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
    if (ALeft == topLeft_.X && ATop == topLeft_.Y) return;
    topLeft_ = {ALeft, ATop};
    // Every scrollable cell moved; the editor follows its cell.
    InvalidateGrid();
    // topLeft_ is stored before these calls because the scroll position and the editor's new
    // CellRect are both read from it.
    UpdateScrollPos();
    TopLeftChanged();
}

// An empty CellRect makes the editor hide itself in Move, so a current cell scrolled out of view
// takes the editor with it. The event fires after the editor has moved.
void TCustomGrid::TopLeftChanged() {
    if (editorMode_ && inplaceEdit_) inplaceEdit_->Move(CellRect(current_.X, current_.Y));
    Fire(OnTopLeftChanged, this);
}

void TCustomGrid::ClampInView(const TGridCoord& Coord) {
    // Fixed cells never scroll, so there is nothing to bring into view.
    if (Coord.X < fixedCols_ || Coord.Y < fixedRows_) return;
    const TGridDrawInfo info = CalcDrawInfo();
    int left = topLeft_.X;
    int top = topLeft_.Y;
    if (Coord.X < left) {
        left = Coord.X;
    } else if (Coord.X > info.Horz.LastFullVisibleCell) {
        // The cell becomes the last fully visible one: step the left column right until it is.
        for (left = Coord.X; left > fixedCols_; --left) {
            // Each step asks whether the cell would still be fully visible with one more column to
            // the left as the first. The loop stops at the first left column where it would not,
            // or at fixedCols_. For example, if column 10 is fully visible with left column 9 but
            // not with 8, left ends at 9.
            const TGridAxis a =
                TGridAxis::Calc(colCount_, fixedCols_, left - 1, LineWidthOf(true),
                                info.Horz.GridExtent, [this](int i) { return ColExtent(i); });
            if (a.LastFullVisibleCell < Coord.X) break;
        }
    }
    if (Coord.Y < top) {
        top = Coord.Y;
    } else if (Coord.Y > info.Vert.LastFullVisibleCell) {
        for (top = Coord.Y; top > fixedRows_; --top) {
            const TGridAxis a =
                TGridAxis::Calc(rowCount_, fixedRows_, top - 1, LineWidthOf(false),
                                info.Vert.GridExtent, [this](int i) { return RowExtent(i); });
            if (a.LastFullVisibleCell < Coord.Y) break;
        }
    }
    MoveTopLeft(left, top);
}

// ---- scroll bars: the position is the left column (top row) among the scrollable ones

void TCustomGrid::UpdateScrollRange() {
    // The counter keeps a nested call from running during a pass, for example from an
    // OnTopLeftChanged handler that MoveTopLeft below can fire. The scope guard lowers the counter
    // again on every exit.
    if (updatingScrollRange_) return;
    ++updatingScrollRange_;
    const auto done = qScopeGuard([this] { --updatingScrollRange_; });
    for (const bool horizontal : {true, false}) {
        const bool wanted = horizontal ? scrollBars_ == ssHorizontal || scrollBars_ == ssBoth
                                       : scrollBars_ == ssVertical || scrollBars_ == ssBoth;
        if (!wanted) continue;
        const int bar = horizontal ? SB_HORZ : SB_VERT;
        const TGridAxis a = Axis(horizontal);
        const int fixed = horizontal ? fixedCols_ : fixedRows_;
        const int maxFirst = a.MaxFirstCell();
        TScrollInfo info;
        info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
        // With nPage 0, the bar's range is exactly the indices that may become the left column or
        // top row, from the fixed count to MaxFirstCell. nMax is raised to the fixed count so the
        // range is never inverted.
        info.nMin = fixed;
        info.nMax = maxFirst > fixed ? maxFirst : fixed;
        info.nPage = 0;
        info.nPos = horizontal ? topLeft_.X : topLeft_.Y;
        SetScrollInfo(this, bar, info, true);
        // Columns or rows that all fit need no scrolling back.
        if (maxFirst <= fixed) {
            if (horizontal && topLeft_.X != fixed) MoveTopLeft(fixed, topLeft_.Y);
            if (!horizontal && topLeft_.Y != fixed) MoveTopLeft(topLeft_.X, fixed);
        }
    }
}

void TCustomGrid::UpdateScrollPos() {
    for (const bool horizontal : {true, false}) {
        const bool wanted = horizontal ? scrollBars_ == ssHorizontal || scrollBars_ == ssBoth
                                       : scrollBars_ == ssVertical || scrollBars_ == ssBoth;
        if (!wanted) continue;
        TScrollInfo info;
        info.fMask = SIF_POS;
        info.nPos = horizontal ? topLeft_.X : topLeft_.Y;
        SetScrollInfo(this, horizontal ? SB_HORZ : SB_VERT, info, true);
    }
}

// Every code becomes a candidate first index, which is then clamped to the bar's range from the
// fixed count to MaxFirstCell. Example: first 5 with 4 visible; page down gives 9, which is cut to
// 7 if MaxFirstCell is 7. Paging moves at least one line.
void TCustomGrid::ModifyScrollBar(int Bar, int Code, int Pos) {
    const bool horizontal = Bar == SB_HORZ;
    const TGridAxis a = Axis(horizontal);
    const int fixed = horizontal ? fixedCols_ : fixedRows_;
    const int first = horizontal ? topLeft_.X : topLeft_.Y;
    const int last = std::max(fixed, a.MaxFirstCell());
    int next = first;
    switch (Code) {
    case SB_LINEUP:
        next = first - 1;
        break;
    case SB_LINEDOWN:
        next = first + 1;
        break;
    case SB_PAGEUP:
        next = first - std::max(1, a.VisibleCount());
        break;
    case SB_PAGEDOWN:
        next = first + std::max(1, a.VisibleCount());
        break;
    case SB_THUMBPOSITION:
        next = Pos;
        break;
    case SB_THUMBTRACK:
        // Without goThumbTracking the grid stays put while the thumb is dragged, and only the
        // final SB_THUMBPOSITION moves it.
        if (options_.Contains(goThumbTracking)) next = Pos;
        break;
    case SB_TOP:
        next = fixed;
        break;
    case SB_BOTTOM:
        next = last;
        break;
    default:
        return;
    }
    next = std::clamp(next, fixed, last);
    if (horizontal)
        MoveTopLeft(next, topLeft_.Y);
    else
        MoveTopLeft(topLeft_.X, next);
}

void TCustomGrid::WMHScroll(int Code, int Pos) {
    ModifyScrollBar(SB_HORZ, Code, Pos);
}

void TCustomGrid::WMVScroll(int Code, int Pos) {
    ModifyScrollBar(SB_VERT, Code, Pos);
}

void TCustomGrid::Resize() {
    // The base resize runs first so that ClientRect already has the new size when the range is
    // recomputed. The recomputed range may move the top-left cell back to the fixed one.
    TCustomControl::Resize();
    UpdateScrollRange();
    UpdateEdit();
}

// ---- invalidation

void TCustomGrid::InvalidateCell(int ACol, int ARow) {
    InvalidateRect(TGridRect{ACol, ARow, ACol, ARow});
}

void TCustomGrid::InvalidateCol(int ACol) {
    // The column is given by its top and bottom cells. If the last row is scrolled away,
    // InvalidateRect falls back to the whole grid.
    InvalidateRect(TGridRect{ACol, 0, ACol, rowCount_ - 1});
}

void TCustomGrid::InvalidateRow(int ARow) {
    InvalidateRect(TGridRect{0, ARow, colCount_ - 1, ARow});
}

void TCustomGrid::InvalidateGrid() {
    Invalidate();
}

// The rectangle of a range of cells with the lines after them.
void TCustomGrid::InvalidateRect(const TGridRect& ARect) {
    const TRect first = CellRect(ARect.Left, ARect.Top);
    const TRect last = CellRect(ARect.Right, ARect.Bottom);
    TRect r;
    if (first.IsEmpty() && last.IsEmpty()) return;
    if (first.IsEmpty() || last.IsEmpty()) {
        // Part of the range is scrolled away: the visible part is enough, and cheaper to find
        // by the whole grid.
        InvalidateGrid();
        return;
    }
    // The union of the two corner cells, widened by gridLineWidth_ whether or not lines are drawn.
    // Corners (65,0,129,20) and (130,42,194,62) with width 1 give (65,0,195,63).
    r = TRect(std::min(first.Left, last.Left), std::min(first.Top, last.Top),
              std::max(first.Right, last.Right) + gridLineWidth_,
              std::max(first.Bottom, last.Bottom) + gridLineWidth_);
    ::InvalidateRect(this, &r);
}
