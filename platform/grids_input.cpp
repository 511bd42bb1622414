// TCustomGrid input: the keys the base grid handles, the sizing hit zone, column and row sizing
// and column moving with the mouse.
#include "platform/grids.h"

#include "platform/windowcalls.h"

#include <algorithm>

// Arrows are always wanted; Tab only with goTabs outside row select; characters only with
// goEditing, so CharMessage receives them.
unsigned TCustomGrid::WantedKeys() const {
    unsigned keys = DLGC_WANTARROWS;
    if (options_.Contains(goTabs) && !options_.Contains(goRowSelect)) keys |= DLGC_WANTTAB;
    if (options_.Contains(goEditing)) keys |= DLGC_WANTCHARS;
    return keys;
}

void TCustomGrid::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    // A Key zeroed by the base handling is consumed; the grid does nothing more with it.
    if (Key == 0) return;
    const TGridDrawInfo info = CalcDrawInfo();
    // A page is at least one row, also when no scrollable row is fully visible.
    const int pageRows = std::max(1, info.Vert.VisibleCount());
    // The key sets a target cell and a target top-left separately; the cell is clamped, then the
    // top-left is moved first and the cell focused last.
    TGridCoord next = current_;
    TGridCoord topLeft = topLeft_;
    const bool rowSelect = options_.Contains(goRowSelect);
    // With Ctrl, Up and Down only scroll; the other keys jump to the edges of the visible page or
    // of the grid.
    if (Shift.Contains(ssCtrl)) {
        switch (Key) {
        case VK_UP:
            --topLeft.Y;
            break;
        case VK_DOWN:
            ++topLeft.Y;
            break;
        case VK_LEFT:
            // In row select the whole row is selected, so Left and Right scroll the columns
            // instead of moving the current cell.
            if (rowSelect)
                --topLeft.X;
            else
                next.X = topLeft_.X;
            break;
        case VK_RIGHT:
            if (rowSelect)
                ++topLeft.X;
            else
                next.X = info.Horz.LastFullVisibleCell;
            break;
        case VK_PRIOR:
            next.Y = topLeft_.Y;
            break;
        case VK_NEXT:
            next.Y = info.Vert.LastFullVisibleCell;
            break;
        case VK_HOME:
            next = {fixedCols_, fixedRows_};
            break;
        case VK_END:
            next = {colCount_ - 1, rowCount_ - 1};
            break;
        default:
            return;
        }
    } else {
        switch (Key) {
        case VK_UP:
            --next.Y;
            break;
        case VK_DOWN:
            ++next.Y;
            break;
        case VK_LEFT:
            if (rowSelect)
                --topLeft.X;
            else
                --next.X;
            break;
        case VK_RIGHT:
            if (rowSelect)
                ++topLeft.X;
            else
                ++next.X;
            break;
        case VK_NEXT:
            // PageDown moves the current row and the top row by the same page; with 10 visible
            // rows, row 3 and top row 1 become row 13 and top row 11. The top row is passed on
            // unclamped.
            next.Y += pageRows;
            topLeft.Y += pageRows;
            break;
        case VK_PRIOR:
            next.Y -= pageRows;
            topLeft.Y -= pageRows;
            break;
        case VK_HOME:
            if (rowSelect)
                next.Y = fixedRows_;
            else
                next.X = fixedCols_;
            break;
        case VK_END:
            if (rowSelect)
                next.Y = rowCount_ - 1;
            else
                next.X = colCount_ - 1;
            break;
        case VK_TAB:
            if (Shift.Contains(ssAlt)) return;
            // The next tab stop, on the next or previous row at the ends.
            for (int guard = 0; guard < colCount_ * 2; ++guard) {
                if (Shift.Contains(ssShift)) {
                    if (--next.X < fixedCols_) {
                        next.X = colCount_ - 1;
                        if (--next.Y < fixedRows_) next.Y = rowCount_ - 1;
                    }
                } else if (++next.X >= colCount_) {
                    next.X = fixedCols_;
                    if (++next.Y >= rowCount_) next.Y = fixedRows_;
                }
                if (TabStops(next.X)) break;
            }
            break;
        case VK_F2:
            SetEditorMode(true);
            return;
        default:
            return;
        }
    }
    // Clamping keeps the current cell in the scrollable range; Up on the first scrollable row
    // changes nothing.
    next.X = std::clamp(next.X, fixedCols_, colCount_ - 1);
    next.Y = std::clamp(next.Y, fixedRows_, rowCount_ - 1);
    if (!(topLeft == topLeft_)) MoveTopLeft(topLeft.X, topLeft.Y);
    if (!(next == current_))
        FocusCell(next.X, next.Y, !Shift.Contains(ssShift) || !options_.Contains(goRangeSelect));
}

void TCustomGrid::KeyPress(QChar& Key) {
    TCustomControl::KeyPress(Key);
    // Enter toggles the editor unless it is always shown; the key is then cleared so it goes no
    // further.
    if (!options_.Contains(goAlwaysShowEditor) && Key == QLatin1Char('\r')) {
        if (editorMode_)
            HideEditor();
        else
            ShowEditor();
        Key = QChar();
    }
}

void TCustomGrid::KeyUp(Word& Key, TShiftState Shift) {
    TCustomControl::KeyUp(Key, Shift);
}

// ---- the mouse

void TCustomGrid::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos,
                                  int& SizingOfs) const {
    // These defaults mean that no sizing line is under the point.
    State = gsNormal;
    Index = -1;
    SizingPos = 0;
    SizingOfs = 0;
    const TGridDrawInfo info = CalcDrawInfo();
    // The band around a boundary B: B - k .. B - k + w, w the line width but at least 7 pixels,
    // k what centres the band on the line.
    auto band = [](int lineWidth, int& back, int& range) {
        range = lineWidth;
        back = 0;
        if (range < 7) {
            range = 7;
            back = (range - lineWidth) / 2;
        }
    };
    // Columns are sized only from inside the fixed rows.
    if (Y >= 0 && Y < info.Vert.FixedBoundary && options_.Contains(goColSizing)) {
        int back = 0;
        int range = 0;
        band(info.Horz.EffectiveLineWidth, back, range);
        int line = info.Horz.FixedBoundary;
        int last = -1;
        // line is the right edge of cell i, where its grid line starts; the walk ends at the first
        // column whose edge passes GridBoundary.
        for (int i = info.Horz.FirstGridCell; i < info.Horz.GridCellCount; ++i) {
            last = i;
            line += info.Horz.Extent(i);
            if (line > info.Horz.GridBoundary) break;
            if (X >= line - back && X <= line - back + range) {
                State = gsColSizing;
                Index = i;
                SizingPos = line;
                SizingOfs = line - X;
                return;
            }
            line += info.Horz.EffectiveLineWidth;
        }
        // The grid's right extent sizes the last column shown (whole or cut).
        if (last >= 0 && X >= info.Horz.GridBoundary - back && X <= info.Horz.GridBoundary) {
            State = gsColSizing;
            Index = last;
            SizingPos = info.Horz.GridBoundary;
            SizingOfs = SizingPos - X;
        }
        return;
    }
    // Rows are sized only from inside the fixed columns; a row cut at the bottom has no boundary
    // strip.
    if (X >= 0 && X < info.Horz.FixedBoundary && options_.Contains(goRowSizing)) {
        int back = 0;
        int range = 0;
        band(info.Vert.EffectiveLineWidth, back, range);
        int line = info.Vert.FixedBoundary;
        for (int i = info.Vert.FirstGridCell; i < info.Vert.GridCellCount; ++i) {
            line += info.Vert.Extent(i);
            if (line > info.Vert.GridBoundary) break;
            if (Y >= line - back && Y <= line - back + range) {
                State = gsRowSizing;
                Index = i;
                SizingPos = line;
                SizingOfs = line - Y;
                return;
            }
            line += info.Vert.EffectiveLineWidth;
        }
    }
}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // A click on an unfocused grid first takes the focus; when the focus does not land on the grid
    // or its editor, the capture is released and the click is ignored.
    if (!IsDesigning() && CanFocus() && !Focused() && !(inplaceEdit_ && inplaceEdit_->Focused())) {
        SetFocus();
        if (!IsActiveControl()) {
            SetMouseCapture(false);
            return;
        }
    }
    // A double click only raises DblClick; it neither sizes nor moves the current cell.
    if (Button == mbLeft && Shift.Contains(ssDouble)) {
        DblClick();
    } else if (Button == mbLeft) {
        // The result goes straight into the drag state; a non-normal state starts a sizing drag
        // and repaints so the line at SizingLinePos shows.
        CalcSizingState(X, Y, gridState_, sizingIndex_, sizingPos_, sizingOfs_);
        if (gridState_ != gsNormal) {
            ::InvalidateRect(this, nullptr);
        } else {
            const TGridCoord cell = MouseCoord(X, Y);
            if (cell.X >= fixedCols_ && cell.Y >= fixedRows_) {
                // A click on the current cell of an editable grid opens the editor; any other
                // click moves the current cell, and without Shift it moves the anchor too,
                // collapsing the selection.
                if (options_.Contains(goEditing) && cell == current_) {
                    ShowEditor();
                } else {
                    MoveCurrent(cell.X, cell.Y, !Shift.Contains(ssShift), true);
                    UpdateEdit();
                }
                Click();
            } else if (options_.Contains(goColMoving) && cell.Y >= 0 && cell.Y < fixedRows_ &&
                       cell.X >= fixedCols_) {
                StartMoving(cell.X, X, Y);
            }
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::StartMoving(int Index, int X, int Y) {
    moveIndex_ = Index;
    movePos_ = Index;
    moveStart_ = {X, Y};
    gridState_ = gsColMoving;
}

void TCustomGrid::MouseMove(TShiftState Shift, int X, int Y) {
    switch (gridState_) {
    case gsColSizing:
    case gsRowSizing: {
        // sizingOfs_ keeps the line at the offset it had from the pointer at the press; pressed at
        // X=100 on a line at 102, a move to 150 puts the line at 152.
        const int pos = (gridState_ == gsColSizing ? X : Y) + sizingOfs_;
        if (pos != sizingPos_) {
            sizingPos_ = pos;
            ::InvalidateRect(this, nullptr);
        }
        break;
    }
    case gsColMoving: {
        const TGridCoord cell = MouseCoord(X, Y);
        // Over fixed columns or outside any cell, the last target column stays.
        if (cell.X >= fixedCols_) movePos_ = cell.X;
        break;
    }
    default:
        break;
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    const TGridState state = gridState_;
    // The state is cleared first, so any button release ends the drag, whatever follows.
    gridState_ = gsNormal;
    if (state == gsColSizing || state == gsRowSizing) {
        ::InvalidateRect(this, nullptr);
        const TGridDrawInfo info = CalcDrawInfo();
        const TGridAxis& axis = state == gsColSizing ? info.Horz : info.Vert;
        int start = 0;
        // CellStart fails for a cell not shown, and then nothing changes; otherwise the size is
        // the line minus the cell start, so a start of 70 and a line at 140 give 70.
        if (axis.CellStart(sizingIndex_, start)) {
            // A width or height is taken only when more than a pixel is left.
            const int size = sizingPos_ - start;
            if (size > 1) {
                if (state == gsColSizing)
                    SetColWidths(sizingIndex_, size);
                else
                    SetRowHeights(sizingIndex_, size);
            }
        }
    } else if (state == gsColMoving) {
        // A drag of 2 pixels or less on both axes counts as a click and moves nothing.
        const bool moved = std::abs(X - moveStart_.X) > 2 || std::abs(Y - moveStart_.Y) > 2;
        if (moved && movePos_ >= fixedCols_ && movePos_ != moveIndex_)
            MoveColumn(moveIndex_, movePos_);
        moveIndex_ = -1;
        movePos_ = -1;
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}
