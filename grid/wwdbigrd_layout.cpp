// TwwCustomDBGrid's geometry: the layout pass, row heights, the vertical scroll bar the grid
// drives itself, vertical and horizontal scrolling, the wheel, top-left changes, resizing and
// sizing a column to its content.
#include "data/dataset.h"
#include "data/fields.h"
#include "grid/wwdbigrd.h"
#include "grid/wwdbigrd_state.h"
#include "grid/wwgriddatalink.h"
#include "grid/wwgridlayout.h"
#include "grid/wwpaintoptions.h"
#include "platform/font.h"
#include "platform/scrollbars.h"
#include "platform/windowcalls.h"

#include <QFontMetrics>
#include <QScopeGuard>
#include <algorithm>

// ---- the layout pass

void TwwCustomDBGrid::LayoutChanged() {
    // A call made while loading, or from inside a pass already running, returns at once. The scope
    // guards release both locks even if a step throws.
    if (IsLoading() || s_->layoutLock > 0) return;
    ++s_->layoutLock;
    const auto unlock = qScopeGuard([this] { --s_->layoutLock; });
    {
        // Widths set here are the layout's own, not the operator's.
        ++s_->updateLock;
        const auto updated = qScopeGuard([this] { --s_->updateLock; });
        s_->layoutClientWidth = ClientWidth();
        // The title offset must be set before CalcRowHeights, and the indicator offset before the
        // column list and column count are built from it.
        s_->titleOffset = Options().Contains(dgTitles) ? 1 : 0;
        CalcRowHeights();
        s_->indicatorOffset = Options().Contains(dgIndicator) ? 1 : 0;
        dataLink_->ClearMapping();
        if (dataLink_->Active()) BuildFieldMap();
        BuildColumnList();
        // There is always at least one column besides the indicator: five data columns with an
        // indicator give 6, and none give 2.
        SetColCount(std::max(DataColCount(), 1) + s_->indicatorOffset);
        // The fixed count is capped at ColCount - 1 so at least one column can scroll; with an
        // indicator and all three data columns frozen, ColCount is 4 and fixed becomes 3.
        const int fixed = std::min(s_->indicatorOffset + FrozenDataCols(), ColCount() - 1);
        if (TCustomGrid::FixedCols() != fixed) TCustomGrid::SetFixedCols(fixed);
        if (Options().Contains(dgIndicator)) SetColWidths(0, IndicatorWidth());
        HideAttachedControl();
        SizeRecordWindow();
        // The count is saved before the width pass so the check after it can see whether a scroll
        // bar changed the height available.
        s_->visibleRows = VisibleDataRows();
        ColumnWidthPass();
        // A horizontal bar that came or went changes the rows that fit.
        if (VisibleDataRows() != s_->visibleRows) SizeRecordWindow();
        FooterCheck();
    }
    // Runs after both locks are released, so the current row and the repaint see the finished
    // layout.
    SyncCurrentRow();
    Invalidate();
    PaintOptions()->SetTitleBlendColor(TitleColor());
}

void TwwCustomDBGrid::CalcRowHeights() {
    const int h = TextHeightOf(Font());
    const int line = RowLineWidth();
    const int data = wwGridLayout::DataRowHeight(h, line, RowHeightPercent());
    // The row height is set only when it changes, which avoids a needless resize of every row.
    if (data != DefaultRowHeight()) SetDefaultRowHeight(data);
    if (!Options().Contains(dgTitles)) return;
    // Whether the parent is itself a grid is passed on to the title height calculation.
    const bool parentIsGrid = dynamic_cast<TCustomGrid*>(Parent()) != nullptr;
    const int title = wwGridLayout::TitleRowHeight(TextHeightOf(TitleFont()), h, TitleLines(), line,
                                                   parentIsGrid);
    // The title height is applied only when a row exists to receive it.
    if (RowCount() > 0) SetRowHeights(0, title);
}

// The data rows the client height holds whole, however many records there are: the size of the
// record window.
int TwwCustomDBGrid::VisibleDataRows() const {
    // The axis is built over fixed + 1000 rows no matter how many records exist, so the count
    // depends only on the client height; fixed rows use their own heights and data rows the
    // default height.
    const int fixed = FixedRows();
    const int line = CalcDrawInfo().Vert.EffectiveLineWidth;
    const TGridAxis rows =
        TGridAxis::Calc(fixed + 1000, fixed, fixed, line, ClientHeight(), [this, fixed](int i) {
            return i < fixed ? RowHeights(i) : DefaultRowHeight();
        });
    return rows.VisibleCount();
}

// ---- the vertical scroll bar

void TwwCustomDBGrid::UpdateScrollBar() {
    TDataSet* ds = DataSet();
    // Nothing is done while the bar is hidden or when no active dataset is linked.
    if (!ShowVertScrollBar() || !dataLink_->Active() || !ds || !ds->Active()) return;
    TScrollInfo shown;
    shown.fMask = SIF_ALL;
    const bool exists = GetScrollInfo(this, SB_VERT, shown);
    // A sequenced dataset gives the range and position from its record count and RecNo; an
    // unsequenced one can only report whether it is at the start or the end.
    wwGridLayout::TBarValues v =
        ds->IsSequenced() ? wwGridLayout::SequencedBar(ds->RecordCount(), VisibleDataRows(),
                                                       ds->RecNo(), ds->State() >= dsInsert)
                          : wwGridLayout::UnsequencedBar(ds->Bof(), ds->Eof());
    // KeepPos leaves the thumb where it is, or at Min when the bar does not yet exist.
    if (v.KeepPos) v.Pos = exists ? shown.nPos : v.Min;
    // The comparison uses the values before they are collapsed, and an unchanged bar skips
    // SetScrollInfo altogether.
    if (exists && shown.nMin == v.Min && shown.nMax == v.Max &&
        static_cast<int>(shown.nPage) == v.Page && shown.nPos == v.Pos)
        return;
    v = wwGridLayout::CollapsedRange(v);
    TScrollInfo info;
    // SIF_DISABLENOSCROLL keeps the bar visible but disabled when its range cannot scroll.
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = v.Min;
    info.nMax = v.Max;
    info.nPage = static_cast<unsigned>(v.Page);
    info.nPos = v.Pos;
    SetScrollInfo(this, SB_VERT, info, true);
}

// ---- vertical scrolling moves the dataset

void TwwCustomDBGrid::VerticalLineStep(bool Down) {
    TDataSet* ds = DataSet();
    // An insert that neither the dataset nor the link has modified counts as untouched and can be
    // dropped without losing input.
    const bool untouchedInsert =
        ds->State() == dsInsert && !ds->Modified() && !dataLink_->Modified();
    const int active = dataLink_->ActiveRecord();
    auto stepInWindow = [this](int delta) {
        const int oldRow = Row();
        dataLink_->SetActiveRecord(dataLink_->ActiveRecord() + delta);
        SyncCurrentRow();
        InvalidateRow(oldRow);
        InvalidateRow(Row());
    };
    if (Down) {
        // Stepping down from an untouched insert cancels it unless the dataset is at Eof, and
        // never moves further.
        if (untouchedInsert) {
            if (!ds->Eof()) ds->Cancel();
            return;
        }
        // At Eof, Next cannot move, so while a buffered row lies below the active one the step
        // moves the active record inside the window instead.
        if (ds->Eof() && active >= 0 && active < dataLink_->RecordCount() - 1 &&
            ds->State() != dsInsert)
            stepInWindow(+1);
        else
            ds->Next();
        return;
    }
    // Stepping up from an untouched insert at Eof cancels the appended record and stops there.
    if (untouchedInsert && ds->Eof()) {
        ds->Cancel();
        return;
    }
    // At Bof the active record moves up inside the window when it is not already the first
    // buffered row.
    if (ds->Bof() && active > 0)
        stepInWindow(-1);
    else
        ds->Prior();
}

void TwwCustomDBGrid::WMVScroll(int Code, int Pos) {
    HideAttachedControl();
    // The attached control is hidden even when focus cannot be taken and nothing scrolls.
    if (!AcquireFocus() || !dataLink_->Active()) return;
    TDataSet* ds = DataSet();
    if (!ds) return;
    switch (Code) {
    case SB_LINEUP:
        VerticalLineStep(false);
        break;
    case SB_LINEDOWN:
        VerticalLineStep(true);
        break;
    case SB_PAGEUP:
        // A page is the number of rows the client height holds, not the number of records loaded.
        ds->MoveBy(-VisibleDataRows());
        break;
    case SB_PAGEDOWN:
        ds->MoveBy(VisibleDataRows());
        break;
    case SB_THUMBPOSITION:
        if (ds->IsSequenced()) {
            ThumbStep(Pos);
            break;
        }
        // Without record numbers the thumb position maps onto one of five actions only, and
        // taNothing leaves the dataset where it is.
        switch (wwGridLayout::UnsequencedThumb(Pos)) {
        case wwGridLayout::taFirst:
            ds->First();
            break;
        case wwGridLayout::taPageUp:
            ds->MoveBy(-VisibleDataRows());
            break;
        case wwGridLayout::taPageDown:
            ds->MoveBy(VisibleDataRows());
            break;
        case wwGridLayout::taLast:
            ds->Last();
            break;
        case wwGridLayout::taNothing:
            break;
        }
        break;
    case SB_TOP:
        ds->First();
        break;
    case SB_BOTTOM:
        ds->Last();
        break;
    default:
        break;
    }
}

void TwwCustomDBGrid::ThumbStep(int TrackPos) {
    TDataSet* ds = DataSet();
    // The dataset leaves any edit state before it is moved.
    ds->CheckBrowseMode();
    const int old = ds->RecNo();
    // Positions up to 1 go to First and positions from RecordCount upward go to Last; with 100
    // records, 50 sets RecNo 50 and 100 calls Last.
    if (TrackPos <= 1)
        ds->First();
    else if (TrackPos < ds->RecordCount())
        ds->SetRecNo(TrackPos);
    else
        ds->Last();
    ds->Resync({});
    // The event fires when the old RecNo differs from the requested position, not from the
    // position actually reached.
    if (old != TrackPos) Fire(OnTopRowChanged, this);
}

bool TwwCustomDBGrid::DoMouseWheelDown(TShiftState, TPoint) {
    // Each wheel notch moves one record, and true is returned even when no dataset is linked.
    if (dataLink_->Active() && DataSet()) DataSet()->Next();
    return true;
}

bool TwwCustomDBGrid::DoMouseWheelUp(TShiftState, TPoint) {
    if (dataLink_->Active() && DataSet()) DataSet()->Prior();
    return true;
}

void TwwCustomDBGrid::WMHScroll(int Code, int Pos) {
    TCustomGrid::WMHScroll(Code, Pos);
}

// ---- top-left change and resizing

void TwwCustomDBGrid::TopLeftChanged() {
    TCustomGrid::TopLeftChanged();
    // After the base class moves the top-left cell, the titles and the rightmost pixel column are
    // repainted as well.
    Fire(OnLeftColChanged, this, LeftCol());
    InvalidateTitles();
    const TRect edge(ClientWidth() - 1, 0, ClientWidth(), ClientHeight());
    ::InvalidateRect(this, &edge);
}

void TwwCustomDBGrid::InvalidateTitles() {
    // Without a title row there is nothing to repaint.
    if (TitleOffset() == 0) return;
    const TRect titles(0, 0, ClientWidth(), RowHeights(0));
    ::InvalidateRect(this, &titles);
}

void TwwCustomDBGrid::InvalidateCurrentRow() {
    InvalidateRow(Row());
}

void TwwCustomDBGrid::Resize() {
    TCustomGrid::Resize();
    // Resizes that come from the layout pass itself are ignored.
    if (s_->layoutLock > 0) return;
    HideAttachedControl();
    HideEditor();
    SizeRecordWindow();
    TDataSet* ds = DataSet();
    if (ds && ds->Active() && ds->IsEmpty()) Invalidate();
    // Marking the blends stale lets the background be rendered again at the new size;
    // MakeBlendBitmaps clears the mark.
    PaintOptions()->MarkBlendsStale();
}

// ---- sizing a column to what it shows

void TwwCustomDBGrid::SizeColumnToContent(int ACol) {
    const int dataCol = ACol - IndicatorOffset();
    TField* field = dataLink_->Fields(dataCol);
    if (!field) return;
    const QFontMetrics metrics(Font()->Handle());
    int widest = 0;
    {
        const int active = dataLink_->ActiveRecord();
        const auto restore = qScopeGuard([this, active] { dataLink_->SetActiveRecord(active); });
        // Each buffered record is made active in turn to read its display text, and the guard
        // restores the original active record even if reading throws.
        for (int r = 0; r < dataLink_->RecordCount(); ++r) {
            dataLink_->SetActiveRecord(r);
            widest =
                std::max(widest, static_cast<int>(metrics.horizontalAdvance(field->DisplayText())));
        }
    }
    // Four pixels of margin are added to the widest text.
    const int needed = widest + 4;
    const int current = ColWidths(ACol);
    const int half = Width() / 2;
    // Growing only while both widths stay within half the grid; shrinking always.
    if (needed > current && (current > half || needed > half)) return;
    const int zero = ZeroWidth();
    // The pixel width is turned into a display width in units of ZeroWidth, rounding down: 150
    // pixels at 7 per unit gives 21. A ZeroWidth of 0 changes nothing.
    if (zero > 0) SetColumnDisplayWidth(dataCol, needed / zero);
}
