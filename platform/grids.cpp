// TCustomGrid: construction, size, widths and heights, tab stops, options, the current cell.
#include "platform/grids.h"

#include "platform/exceptions.h"
#include "platform/form.h"
#include "platform/properties.h"
#include "platform/scrollbars.h"

#include <algorithm>

RAVELDA_DEFINE_CLASS(TCustomGrid) {}

// The per-column widths and tab stops and the per-row heights start with one default entry for
// each initial column and row; ChangeSize keeps that one-to-one sizing.
TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle(ControlStyle() + TControlStyle{csOpaque, csCaptureMouse, csDoubleClicks});
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    colWidths_.assign(static_cast<std::size_t>(colCount_), defaultColWidth_);
    rowHeights_.assign(static_cast<std::size_t>(rowCount_), defaultRowHeight_);
    tabStops_.assign(static_cast<std::size_t>(colCount_), true);
    SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid() {
    Destroying();
    DestroyComponents();
}

TRect TCustomGrid::BorderInsets() const {
    return borderStyle_ == bsSingle ? TRect(2, 2, 2, 2) : TRect();
}

void TCustomGrid::SetBorderStyle(TFormBorderStyle Value) {
    // Every style except bsNone becomes bsSingle, so a grid has only these two borders;
    // BorderInsets gives the single border an inset on all four sides.
    if (Value != bsNone) Value = bsSingle;
    if (Value == borderStyle_) return;
    borderStyle_ = Value;
    BorderChanged();
    NonClientChanged();
}

// ---- size

void TCustomGrid::SetColCount(int Value) {
    // A grid keeps at least one column.
    if (Value < 1) Value = 1;
    if (Value == colCount_) return;
    ChangeSize(Value, rowCount_);
}

void TCustomGrid::SetRowCount(int Value) {
    if (Value < 1) Value = 1;
    if (Value == rowCount_) return;
    ChangeSize(colCount_, Value);
}

void TCustomGrid::ChangeSize(int NewColCount, int NewRowCount) {
    const int oldCols = colCount_;
    const int oldRows = rowCount_;
    colCount_ = NewColCount;
    rowCount_ = NewRowCount;
    // A fixed count larger than the new size drops to one less than that size, so one scrollable
    // column or row remains.
    if (fixedCols_ > colCount_) fixedCols_ = colCount_ - 1;
    if (fixedRows_ > rowCount_) fixedRows_ = rowCount_ - 1;
    // Existing widths, heights and tab stops are kept; new entries take the defaults, and
    // shrinking discards the trailing ones.
    colWidths_.resize(static_cast<std::size_t>(colCount_), defaultColWidth_);
    tabStops_.resize(static_cast<std::size_t>(colCount_), true);
    rowHeights_.resize(static_cast<std::size_t>(rowCount_), defaultRowHeight_);
    // The current cell, the anchor and the top-left cell stay inside the grid.
    auto clamp = [this](TGridCoord& c, int minX, int minY) {
        // std::max keeps the upper bound at or above the lower one, as std::clamp requires; with 3
        // columns and 1 fixed, an X of 5 becomes 2.
        c.X = std::clamp(c.X, minX, std::max(minX, colCount_ - 1));
        c.Y = std::clamp(c.Y, minY, std::max(minY, rowCount_ - 1));
    };
    const TGridCoord oldCurrent = current_;
    clamp(current_, fixedCols_, fixedRows_);
    clamp(anchor_, fixedCols_, fixedRows_);
    clamp(topLeft_, fixedCols_, fixedRows_);
    // The editor is hidden only when the current cell actually moved.
    if (!(current_ == oldCurrent)) HideEditor();
    // SizeChanged receives the old counts before the grid repaints and its scroll range is
    // recomputed.
    SizeChanged(oldCols, oldRows);
    InvalidateGrid();
    UpdateScrollRange();
}

void TCustomGrid::SetFixedCols(int Value) {
    // Both limits throw rather than clamp, which keeps at least one scrollable column. The current
    // cell, the anchor and the top-left cell are then pushed out of the fixed columns.
    if (Value < 0) throw EInvalidGridOperation(QStringLiteral("Grid index out of range"));
    if (Value >= colCount_)
        throw EInvalidGridOperation(
            QStringLiteral("Fixed column count must be less than column count"));
    if (Value == fixedCols_) return;
    fixedCols_ = Value;
    current_.X = std::max(current_.X, fixedCols_);
    anchor_.X = std::max(anchor_.X, fixedCols_);
    topLeft_.X = std::max(topLeft_.X, fixedCols_);
    InvalidateGrid();
    UpdateScrollRange();
}

void TCustomGrid::SetFixedRows(int Value) {
    if (Value < 0) throw EInvalidGridOperation(QStringLiteral("Grid index out of range"));
    if (Value >= rowCount_)
        throw EInvalidGridOperation(QStringLiteral("Fixed row count must be less than row count"));
    if (Value == fixedRows_) return;
    fixedRows_ = Value;
    current_.Y = std::max(current_.Y, fixedRows_);
    anchor_.Y = std::max(anchor_.Y, fixedRows_);
    topLeft_.Y = std::max(topLeft_.Y, fixedRows_);
    InvalidateGrid();
    UpdateScrollRange();
}

void TCustomGrid::SetDefaultColWidth(int Value) {
    defaultColWidth_ = Value;
    // Replaces every column's width, including widths that were set one by one.
    std::fill(colWidths_.begin(), colWidths_.end(), Value);
    ColWidthsChanged();
    InvalidateGrid();
}

void TCustomGrid::SetDefaultRowHeight(int Value) {
    defaultRowHeight_ = Value;
    std::fill(rowHeights_.begin(), rowHeights_.end(), Value);
    RowHeightsChanged();
    InvalidateGrid();
}

int TCustomGrid::ColWidths(int Index) const {
    // An out-of-range read returns the default width, while the setter throws for the same index.
    if (Index < 0 || Index >= colCount_) return defaultColWidth_;
    return colWidths_[static_cast<std::size_t>(Index)];
}

void TCustomGrid::SetColWidths(int Index, int Value) {
    if (Index < 0 || Index >= colCount_)
        throw EInvalidGridOperation(QStringLiteral("Grid index out of range"));
    int& w = colWidths_[static_cast<std::size_t>(Index)];
    if (w == Value) return;
    w = Value;
    ColWidthsChanged();
}

int TCustomGrid::RowHeights(int Index) const {
    if (Index < 0 || Index >= rowCount_) return defaultRowHeight_;
    return rowHeights_[static_cast<std::size_t>(Index)];
}

void TCustomGrid::SetRowHeights(int Index, int Value) {
    if (Index < 0 || Index >= rowCount_)
        throw EInvalidGridOperation(QStringLiteral("Grid index out of range"));
    int& h = rowHeights_[static_cast<std::size_t>(Index)];
    if (h == Value) return;
    h = Value;
    RowHeightsChanged();
}

bool TCustomGrid::TabStops(int Index) const {
    // A column out of range counts as a tab stop.
    if (Index < 0 || Index >= colCount_) return true;
    return tabStops_[static_cast<std::size_t>(Index)];
}

void TCustomGrid::SetTabStops(int Index, bool Value) {
    if (Index < 0 || Index >= colCount_)
        throw EInvalidGridOperation(QStringLiteral("Grid index out of range"));
    tabStops_[static_cast<std::size_t>(Index)] = Value;
}

void TCustomGrid::SetGridLineWidth(int Value) {
    // A negative width is ignored.
    if (Value < 0 || Value == gridLineWidth_) return;
    gridLineWidth_ = Value;
    InvalidateGrid();
    UpdateScrollRange();
}

void TCustomGrid::ColWidthsChanged() {
    UpdateScrollRange();
    InvalidateGrid();
    UpdateEdit();
}

void TCustomGrid::RowHeightsChanged() {
    UpdateScrollRange();
    InvalidateGrid();
    UpdateEdit();
}

void TCustomGrid::SetOptions(TGridOptions Value) {
    if (Value == options_) return;
    // Row selection drops the always-shown editor. Without range selection, the anchor sits on the
    // last column, so the selection spans the whole row.
    if (Value.Contains(goRowSelect)) Value.Exclude(goAlwaysShowEditor);
    options_ = Value;
    if (!options_.Contains(goEditing)) HideEditor();
    if (options_.Contains(goRowSelect) && !options_.Contains(goRangeSelect)) {
        anchor_.X = colCount_ - 1;
        current_.X = std::max(current_.X, fixedCols_);
    }
    if (options_.Contains(goAlwaysShowEditor)) editorMode_ = true;
    InvalidateGrid();
    UpdateScrollRange();
}

void TCustomGrid::SetScrollBars(TScrollStyle Value) {
    if (Value == scrollBars_) return;
    scrollBars_ = Value;
    // Hides the bars that the new style excludes before the scroll range is recomputed.
    if (Value == ssNone || Value == ssVertical) ShowScrollBar(this, SB_HORZ, false);
    if (Value == ssNone || Value == ssHorizontal) ShowScrollBar(this, SB_VERT, false);
    UpdateScrollRange();
}

// ---- the current cell

void TCustomGrid::SetCol(int Value) {
    if (Value == current_.X) return;
    // Setting Col or Row also moves the anchor, so any range collapses to the new cell, and the
    // cell is scrolled into view.
    FocusCell(Value, current_.Y, true);
}

void TCustomGrid::SetRow(int Value) {
    if (Value == current_.Y) return;
    FocusCell(current_.X, Value, true);
}

TGridRect TCustomGrid::Selection() const {
    // The corners are normalised: current (3, 5) with anchor (1, 2) gives (1, 2) to (3, 5).
    return {std::min(current_.X, anchor_.X), std::min(current_.Y, anchor_.Y),
            std::max(current_.X, anchor_.X), std::max(current_.Y, anchor_.Y)};
}

void TCustomGrid::FocusCell(int ACol, int ARow, bool MoveAnchor) {
    // Always scrolls the cell into view, where MoveColRow leaves that to Show. Both methods still
    // call UpdateEdit and Click when SelectCell refuses the move.
    MoveCurrent(ACol, ARow, MoveAnchor, true);
    UpdateEdit();
    Click();
}

void TCustomGrid::MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show) {
    MoveCurrent(ACol, ARow, MoveAnchor, Show);
    UpdateEdit();
    Click();
}

void TCustomGrid::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show) {
    if (ACol < 0 || ARow < 0 || ACol >= colCount_ || ARow >= rowCount_)
        throw EInvalidGridOperation(QStringLiteral("Grid index out of range"));
    // If SelectCell vetoes the move, the current cell, the anchor and the selection stay
    // unchanged.
    if (!SelectCell(ACol, ARow)) return;
    // The old selection is taken before any change, so SelectionMoved repaints both the area left
    // and the area entered.
    const TGridRect oldSel = Selection();
    current_ = {ACol, ARow};
    if (!options_.Contains(goAlwaysShowEditor)) HideEditor();
    if (MoveAnchor || !options_.Contains(goRangeSelect)) {
        anchor_ = current_;
        if (options_.Contains(goRowSelect)) anchor_.X = colCount_ - 1;
    }
    // With row selection the current column is pinned to the first scrollable one and the anchor
    // to the last, so the selection covers the row.
    if (options_.Contains(goRowSelect)) current_.X = fixedCols_;
    if (Show) ClampInView(current_);
    SelectionMoved(oldSel);
}

void TCustomGrid::SelectionMoved(const TGridRect& OldSel) {
    InvalidateRect(OldSel);
    InvalidateRect(Selection());
}

void TCustomGrid::MoveColumn(int FromIndex, int ToIndex) {
    if (FromIndex == ToIndex) return;
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= colCount_ || ToIndex >= colCount_)
        throw EInvalidGridOperation(QStringLiteral("Grid index out of range"));
    HideEdit();
    auto move = [&](auto& v) {
        // A copy of the value (a vector<bool> hands out references that the erase moves).
        const typename std::decay_t<decltype(v)>::value_type value =
            v[static_cast<std::size_t>(FromIndex)];
        // The value is inserted into the shortened vector, so it ends at ToIndex: moving 1 to 3 in
        // a b c d e gives a c d b e.
        v.erase(v.begin() + FromIndex);
        v.insert(v.begin() + ToIndex, value);
    };
    move(colWidths_);
    move(tabStops_);
    ColumnMoved(FromIndex, ToIndex);
    InvalidateGrid();
}

void TCustomGrid::MoveRow(int FromIndex, int ToIndex) {
    if (FromIndex == ToIndex) return;
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= rowCount_ || ToIndex >= rowCount_)
        throw EInvalidGridOperation(QStringLiteral("Grid index out of range"));
    HideEdit();
    // Only the heights move here; RowMoved is told of the move afterwards.
    const int h = rowHeights_[static_cast<std::size_t>(FromIndex)];
    rowHeights_.erase(rowHeights_.begin() + FromIndex);
    rowHeights_.insert(rowHeights_.begin() + ToIndex, h);
    RowMoved(FromIndex, ToIndex);
    InvalidateGrid();
}

bool TCustomGrid::IsActiveControl() const {
    // On a form, activity follows the form's ActiveControl rather than window focus, so the grid
    // counts as active even while its form is in the background. The in-place editor counts as the
    // grid.
    if (const TCustomForm* form = GetParentForm(this)) {
        const TWinControl* active = form->ActiveControl();
        return active == this || (active && active == inplaceEdit_);
    }
    return Focused() || (inplaceEdit_ && inplaceEdit_->Focused());
}

void TCustomGrid::DoEnter() {
    TCustomControl::DoEnter();
}

void TCustomGrid::DoExit() {
    TCustomControl::DoExit();
    // Leaving the grid hides the editor unless the editor is always shown.
    if (!options_.Contains(goAlwaysShowEditor)) HideEditor();
}
