// TwwCustomDBGrid: what each data link notification does (active changed, data set changed,
// scrolled, editing changed, record changed, update data, focus control), discard edit, the
// record window and the current row, the footer check and the row-change check.
#include "common/wwintl.h"
#include "data/dataset.h"
#include "data/datasource.h"
#include "data/fields.h"
#include "grid/wwdbigrd.h"
#include "grid/wwdbigrd_state.h"
#include "grid/wwgriddatalink.h"
#include "platform/form.h"
#include "platform/messagebox.h"
#include "platform/properties.h"
#include "platform/windowcalls.h"

#include <QScopeGuard>
#include <cstdlib>

// ---- active changed

void TwwCustomDBGrid::LinkActive(bool Value) {
    // Deactivation hides the editor before the layout is rebuilt and the scroll bar is updated.
    if (!Value) HideEditor();
    LayoutChanged();
    UpdateScrollBar();
    // Both bookmarks are cleared on either transition, so the next RowChangeCheck finds no
    // previous row and reports a row change.
    s_->previousRow.Clear();
    s_->masterRecord.Clear();
    if (Value) {
        // The window always exists here, so the column-enter step never waits for it.
        if (Col() != s_->lastEnteredColumn) ColEnterStep();
        s_->lastEnteredColumn = Col();
        // Setting the pending flag makes the next FooterCheck fire OnUpdateFooter whatever the
        // master record or previous row show.
        s_->footerRefreshPending = true;
        ActivationStep();
    } else {
        // Setting -1 here means that after the next activation Col() differs from it, unless Col()
        // is itself -1, so the column-enter step runs again.
        s_->lastEnteredColumn = -1;
    }
}

// ---- data set changed

void TwwCustomDBGrid::DataChanged() {
    // FooterCheck must run before RowChangeCheck at the end, because it tests the validity of
    // previousRow and RowChangeCheck replaces that bookmark.
    FooterCheck();
    TDataSet* ds = DataSet();
    const TDataSetState state = DataSource() ? DataSource()->State() : dsInactive;
    // Bof and Eof together mean the data set is empty. In browse state the attached control is
    // hidden, and in insert state only when the data set has records, so an insert into an empty
    // data set keeps it.
    if ((state == dsInsert && ds && !(ds->Bof() && ds->Eof())) || state == dsBrowse)
        HideAttachedControl();
    // The row count is set before SyncCurrentRow, so its clamp to RowCount() - 1 uses the new
    // window size.
    SizeRecordWindow();
    UpdateScrollBar();
    SyncCurrentRow();
    InvalidateEditor();
    // One full repaint: partial repaints queued before it merge into it.
    ValidateRect(this, nullptr);
    Invalidate();
    RowChangeCheck();
}

// ---- scrolled

void TwwCustomDBGrid::Scroll(int Distance) {
    // The current row across the whole width, with its line.
    auto rowRect = [this] {
        int top = 0;
        CalcDrawInfo().Vert.CellStart(Row(), top);
        return TRect(0, top, ClientWidth(), top + DataRowHeight() + RowLineWidth());
    };
    // The old rectangle is taken before SyncCurrentRow moves Row(), so both the old and the new
    // current row are repainted.
    const TRect oldRow = rowRect();
    UpdateScrollBar();
    SyncCurrentRow();
    const TRect newRow = rowRect();
    ::InvalidateRect(this, &oldRow);
    ::InvalidateRect(this, &newRow);
    HideEditor();
    if (Distance != 0) {
        HideAttachedControl();
        // When the jump is larger than the visible rows, no scrolled pixels can be reused. For
        // example, 10 visible rows and a distance of 12 give one full repaint and no
        // ScrollWindowEx.
        if (std::abs(Distance) > VisibleDataRows()) {
            Fire(OnTopRowChanged, this);
            RowChangeCheck();
            Invalidate();
            if (Options().Contains(dgAlwaysShowEditor)) ShowEditor();
            return;
        }
        // Only an odd distance flips rowParity: a distance of 3 flips it, while -2 leaves it as it
        // was.
        if (Distance % 2 != 0) s_->rowParity = !s_->rowParity;
        const TRect client = ClientRect();
        // The data area starts at the fixed boundary, so the title rows are neither scrolled nor
        // invalidated.
        const TRect dataArea(0, CalcDrawInfo().Vert.FixedBoundary, client.Width(), client.Height());
        if (FastRecordScrolling()) {
            // A positive distance moves the pixels up. For example, a distance of 2 with rows 18
            // high and a 1-pixel line gives dy = -38.
            const int dy = -Distance * (DataRowHeight() + RowLineWidth());
            ScrollWindowEx(this, 0, dy, &dataArea, &dataArea, SW_INVALIDATE);
            if (Options().Contains(dgIndicator)) {
                // The indicator glyph was drawn at a fixed row and has scrolled with the bitmap,
                // so the cell it left is repainted as well.
                if (s_->lastIndicatorRow >= 0) InvalidateCell(0, s_->lastIndicatorRow);
                // The whole width: the pad right of the last column scrolled along too.
                const TRect current = rowRect();
                ::InvalidateRect(this, &current);
            }
        } else {
            ::InvalidateRect(this, &dataArea);
        }
        Fire(OnTopRowChanged, this);
        // With a group field set, the whole grid is invalidated on top of the partial scroll
        // repaint.
        if (!GroupFieldName().isEmpty()) Invalidate();
    }
    RowChangeCheck();
}

// ---- editing changed

void TwwCustomDBGrid::EditingChanged() {
    // The edit and insert glyphs are drawn only in the row recorded at the last indicator paint,
    // so only that cell needs a repaint.
    if (Options().Contains(dgIndicator) && s_->lastIndicatorRow >= 0)
        InvalidateCell(0, s_->lastIndicatorRow);
}

// ---- record changed

void TwwCustomDBGrid::RecordChanged(TField* Field) {
    // The repaint part is skipped only when a specific field changes during the link's own
    // UpdateData. A null Field means the whole record changed, so the whole row is invalidated.
    if (!Field || !dataLink_->InUpdateData()) {
        if (Field) {
            for (int i = 0; i < dataLink_->FieldCount(); ++i)
                if (dataLink_->Fields(i) == Field) InvalidateCell(i + IndicatorOffset(), Row());
        } else {
            InvalidateRow(Row());
        }
        // Clearing Modified keeps a later UpdateData from writing the cached editor text over the
        // value that just arrived.
        dataLink_->SetModified(false);
        TField* current = SelectedField();
        // The editor is refreshed only when the selected field is the one that changed (or the
        // whole record changed) and its text no longer matches the cached edit text.
        if (current && (!Field || Field == current) && current->Text() != s_->cachedEditText) {
            InvalidateEditor();
            if (InplaceEditor()) InplaceEditor()->Deselect();
        }
    }
    TDataSet* ds = DataSet();
    // OnFieldChanged fires even for the grid's own write-back, but only with a field and in an
    // edit state.
    if (Field && ds && IsEditMode(ds->State())) {
        Fire(OnFieldChanged, this, Field);
        FieldChangeNotified();
    }
}

// ---- update data

void TwwCustomDBGrid::UpdateData() {
    // Nothing is written unless the link is marked modified. The flag is cleared after the write,
    // so a second call does nothing.
    if (!dataLink_->Modified()) return;
    WriteBack();
    dataLink_->SetModified(false);
}

void TwwCustomDBGrid::WriteBack() {
    // Without a selected field the cached text is dropped and the flag is still cleared by
    // UpdateData.
    if (TField* field = SelectedField()) field->SetText(s_->cachedEditText);
}

// ---- discard edit

void TwwCustomDBGrid::DiscardEdit() {
    // Unsaved editor text is discarded first: RecordChanged(nullptr) repaints the row and clears
    // Modified without cancelling the data set. A second call then reaches Cancel.
    if (dataLink_->Modified()) {
        RecordChanged(nullptr);
        return;
    }
    TDataSet* ds = DataSet();
    if (!ds || !IsEditMode(ds->State())) return;
    // The prompt appears only when the record itself has been modified. Without a wwIntl instance
    // the built-in English question is used.
    if (ds->Modified()) {
        const TwwIntl* intl = wwIntl();
        const QString question = intl ? intl->UserMessages()->wwDBGridDiscardChanges()
                                      : QStringLiteral("Discard changes to this record?");
        // Any answer other than Yes keeps the record in its edit state.
        if (MessageDlg(question, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) != mrYes) return;
    }
    ds->Cancel();
}

// ---- focus control

bool TwwCustomDBGrid::AcquireFocus() {
    // When the grid cannot take focus, or is being designed, the result is true, so FocusControl
    // still treats the field as handled.
    if (!CanFocus() || IsDesigning()) return true;
    if (!Focused() && !(InplaceEditor() && InplaceEditor()->Focused())) SetFocus();
    // The result reflects the real focus after SetFocus. Focus in the in-place editor counts as
    // focus in the grid.
    return Focused() || (InplaceEditor() && InplaceEditor()->Focused());
}

void TwwCustomDBGrid::FocusControl(TField** Field) {
    if (!Field || !*Field) return;
    int column = -1;
    // The loop does not stop at a match, so a field linked more than once selects its last column.
    for (int i = 0; i < dataLink_->FieldCount(); ++i)
        if (dataLink_->Fields(i) == *Field) column = i;
    if (column >= 0) SelectColumn(column);
    // *Field is cleared only when the selection really landed on that field and focus was
    // obtained. Otherwise it is left for the caller.
    if (SelectedField() == *Field && AcquireFocus()) *Field = nullptr;
}

// ---- the record window and the current row

void TwwCustomDBGrid::SizeRecordWindow() {
    // SyncCurrentRow can call back into SizeRecordWindow, so this flag stops the recursion. The
    // scope guard resets it even if a step throws.
    if (s_->inRecordWindow) return;
    s_->inRecordWindow = true;
    const auto done = qScopeGuard([this] { s_->inRecordWindow = false; });
    // In these cases the left column is saved and put back after the row count changes. Redraw is
    // suspended around that work.
    const bool keepLeft =
        Options().Contains(dgRowSelect) ||
        (Options().Contains(dgFixedEditable) && TCustomGrid::FixedCols() >= LeftCol());
    const int oldLeft = LeftCol();
    if (keepLeft) SuspendRedraw(this);
    const int titles = TitleOffset();
    // The row count is raised first so that it stays above the fixed-row count being set.
    if (RowCount() < titles + 1) SetRowCount(titles + 1);
    SetFixedRows(titles);
    TDataSet* ds = DataSet();
    if (dataLink_->Active() && ds && ds->Active() && dataLink_->RecordCount() != 0) {
        const int visible = VisibleDataRows();
        // For example, with 10 visible rows, a buffer of 15 and one title row, Row() of 12 lies
        // outside the new window, so the grid repaints and reports a top-row change.
        if (visible < dataLink_->BufferCount() && Row() >= visible + titles) {
            Invalidate();
            Fire(OnTopRowChanged, this);
        }
        // The buffer holds exactly one visible window of records, and the grid's rows are the
        // title rows plus the records actually loaded.
        dataLink_->SetBufferCount(visible);
        SetRowCount(titles + dataLink_->RecordCount());
        SyncCurrentRow();
    } else {
        // With no active data, or no records, the grid keeps one blank data row under the titles.
        SetRowCount(titles + 1);
    }
    if (keepLeft) {
        // The old left column is restored only if it is still a valid column index.
        if (oldLeft < ColCount()) SetLeftCol(oldLeft);
        ResumeRedraw(this);
        Invalidate();
    }
}

void TwwCustomDBGrid::SyncCurrentRow() {
    if (!dataLink_->Active()) return;
    // Grid rows count the title rows, so active record 3 with one title row gives row 4.
    int target = dataLink_->ActiveRecord() + TitleOffset();
    if (target != Row()) {
        if (!Options().Contains(dgAlwaysShowEditor)) HideEditor();
        // A target past the visible window resizes the window first, then is capped to the last
        // visible row. For example, 10 visible rows with one title row cap target 13 at 10.
        if (target - TitleOffset() >= VisibleDataRows()) {
            SizeRecordWindow();
            target = std::min(target, VisibleDataRows() + TitleOffset() - 1);
        }
        // The clamp keeps the target inside the data rows even if the record window is smaller
        // than expected.
        target = std::clamp(target, TitleOffset(), RowCount() - 1);
        MoveColRow(Col(), target, false, false);
    }
    TField* field = SelectedField();
    // The editor is refreshed only when the field's text differs from the cached edit text.
    if (field && field->Text() != s_->cachedEditText) InvalidateEditor();
}

// ---- footer and row changes

void TwwCustomDBGrid::FooterCheck() {
    // The check runs only in browse state and only when a footer handler is set.
    if (!OnUpdateFooter || !DataSource() || DataSource()->State() != dsBrowse) return;
    TDataSet* ds = DataSet();
    if (!ds) return;
    // Unless a refresh is already pending, a master data set is looked up through the "DataSource"
    // property, then "MasterSource". A move of its record sets a refresh and is remembered for the
    // next check.
    if (!s_->footerRefreshPending) {
        auto* master =
            dynamic_cast<TDataSource*>(GetComponentProp(ds, QStringLiteral("DataSource")));
        if (!master)
            master =
                dynamic_cast<TDataSource*>(GetComponentProp(ds, QStringLiteral("MasterSource")));
        if (master && master->DataSet() && master->DataSet()->Active()) {
            TBookmark bookmark = master->DataSet()->GetBookmark();
            const int r = master->DataSet()->CompareBookmarks(bookmark, s_->masterRecord);
            // A same-row or same-key-row result counts as no move. Any other result, including a
            // comparison with a cleared bookmark, requests a refresh.
            if (r != bmSameRow && r != bmSameKeyRow) s_->footerRefreshPending = true;
            s_->masterRecord = bookmark;
        }
    }
    // An empty data set, or a previous row whose bookmark is no longer valid, also requests a
    // refresh.
    if (!s_->footerRefreshPending && !s_->previousRow.IsEmpty() &&
        ((ds->Bof() && ds->Eof()) || !ds->BookmarkValid(s_->previousRow)))
        s_->footerRefreshPending = true;
    if (s_->footerRefreshPending) Fire(OnUpdateFooter, this);
    // The flag is cleared whether or not the footer event fired.
    s_->footerRefreshPending = false;
}

bool TwwCustomDBGrid::RowCheckWanted() const {
    return OnRowChanged || OnCellChanged || OnUpdateFooter;
}

void TwwCustomDBGrid::RowChangeCheck() {
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    if (RowCheckWanted()) {
        TBookmark bookmark = ds->GetBookmark();
        bool changed = false;
        // With no previous row any position counts as a change. An empty current bookmark counts
        // as a change only in insert state.
        if (s_->previousRow.IsEmpty()) {
            changed = true;
        } else if (!bookmark.IsEmpty()) {
            const int r = ds->CompareBookmarks(bookmark, s_->previousRow);
            changed = r != bmSameRow && r != bmSameKeyRow;
        } else {
            changed = ds->State() == dsInsert;
        }
        if (changed) {
            Fire(OnRowChanged, this);
            // inCellChanged stops a cell-changed handler that moves the row from starting another
            // nested cell-changed step.
            if (!s_->inCellChanged) {
                s_->inCellChanged = true;
                const auto done = qScopeGuard([this] { s_->inCellChanged = false; });
                CellChangedStep();
            }
        }
        // The previous row is updated on every check that has a handler, whether or not a change
        // was found.
        s_->previousRow = bookmark;
    }
    // A deferred column-enter step runs here even when no handler asked for the row check, and it
    // is followed by a footer update.
    if (s_->deferredColEnter) {
        s_->deferredColEnter = false;
        ColEnterStep();
        Fire(OnUpdateFooter, this);
    }
}

void TwwCustomDBGrid::CellChangedStep() {
    // The row is recorded before OnCellChanged fires, so the handler can read which row raised it.
    s_->cellChangedRow = Row();
    Fire(OnCellChanged, this);
}

void TwwCustomDBGrid::ColEnterStep() {
    Fire(OnColEnter, this);
    // Inside a running cell-changed step, only OnColEnter fires, so the cell-changed event is not
    // raised twice.
    if (!s_->inCellChanged) CellChangedStep();
}
