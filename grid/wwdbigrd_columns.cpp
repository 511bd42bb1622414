// TwwCustomDBGrid's column model: the field map and the column list, the widths and tab stops of
// the data columns, the operator's width changes written back as display widths, column moves,
// Selected applied to the fields, and column selection.
#include "data/dataset.h"
#include "data/fields.h"
#include "grid/wwcolumnwidths.h"
#include "grid/wwdbigrd.h"
#include "grid/wwdbigrd_state.h"
#include "grid/wwgriddatalink.h"
#include "grid/wwselected.h"
#include "platform/strings.h"
#include "platform/windowcalls.h"

#include <QScopeGuard>
#include <algorithm>

namespace {

// The Selected line for a field (its first position names it, without regard to case); -1.
int SelectedLineOf(const TStrings& selected, const QString& fieldName) {
    // Returns the first matching line, so a later duplicate line for the same field is never
    // found.
    for (int i = 0; i < selected.Count(); ++i) {
        int pos = 1;
        if (wwGetToken(selected.Strings(i), pos).compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

// ---- the field map and the column list

void TwwCustomDBGrid::BuildFieldMap() {
    // The mapping is cleared first, so an inactive link or a missing dataset leaves no fields
    // mapped.
    dataLink_->ClearMapping();
    TDataSet* ds = DataSet();
    if (!dataLink_->Active() || !ds) return;
    // With UseTFields, the dataset's visible fields are mapped in their own order and Selected is
    // not consulted.
    if (UseTFields()) {
        for (int i = 0; i < ds->FieldCount(); ++i)
            if (ds->Fields(i)->Visible()) dataLink_->AddMapping(ds->Fields(i)->FieldName());
        return;
    }
    // A line naming a field the dataset lacks goes from Selected.
    for (int i = 0; i < Selected()->Count();) {
        int pos = 1;
        const QString name = wwGetToken(Selected()->Strings(i), pos);
        if (!ds->FindField(name)) {
            Selected()->Delete(i);
            continue;
        }
        dataLink_->AddMapping(name);
        ++i;
    }
}

void TwwCustomDBGrid::BuildColumnList() {
    // Collects one name per mapped field, with an empty name where the link has no field, so
    // positions match the data columns.
    std::vector<QString> names;
    names.reserve(static_cast<std::size_t>(dataLink_->FieldCount()));
    for (int i = 0; i < dataLink_->FieldCount(); ++i) {
        const TField* field = dataLink_->Fields(i);
        names.push_back(field ? field->FieldName() : QString());
    }
    s_->columns.Rebuild(names);
}

int TwwCustomDBGrid::DataColCount() const {
    // Until fields are mapped, the Selected line count stands in for the column count. With
    // UseTFields, the mapped count is used even when it is zero.
    if (UseTFields() || dataLink_->FieldCount() > 0) return dataLink_->FieldCount();
    return Selected()->Count();
}

TwwColumn* TwwCustomDBGrid::Columns(int DataCol) const {
    // Out-of-range indexes get the default column rather than null.
    if (DataCol < 0 || DataCol >= DataColCount()) return s_->columns.Default();
    return s_->columns.At(DataCol);
}

TwwColumn* TwwCustomDBGrid::ColumnByName(const QString& FieldName) const {
    return s_->columns.ByName(FieldName);
}

TField* TwwCustomDBGrid::SelectedField() const {
    return dataLink_->Active() ? dataLink_->Fields(SelectedIndex()) : nullptr;
}

bool TwwCustomDBGrid::ColumnReadOnly(int DataCol) const {
    const TField* field = dataLink_->Fields(DataCol);
    if (!field) return false;
    const int line = SelectedLineOf(*Selected(), field->FieldName());
    // A field with no Selected line is not read-only here, and only its first matching line
    // counts.
    return line >= 0 && TwwSelectedEntry::Parse(Selected()->Strings(line)).IsReadOnly();
}

int TwwCustomDBGrid::ColumnDisplayWidth(int DataCol) const {
    TField* field = dataLink_->Fields(DataCol);
    if (UseTFields() && field) return field->DisplayWidth();
    // Without a field, DataCol itself is used as the line number. A field with no line, or a line
    // past the end, gives width 0.
    const int line = field ? SelectedLineOf(*Selected(), field->FieldName()) : DataCol;
    if (line < 0 || line >= Selected()->Count()) return 0;
    return TwwSelectedEntry::Parse(Selected()->Strings(line)).DisplayWidth();
}

void TwwCustomDBGrid::SetColumnDisplayWidth(int DataCol, int Characters) {
    TField* field = dataLink_->Fields(DataCol);
    if (!field) return;
    {
        // layoutLock stays raised while Selected and the field change, and the guard lowers it
        // even on an exception. ColumnWidthPass runs only after the lock is released.
        ++s_->layoutLock;
        const auto unlock = qScopeGuard([this] { --s_->layoutLock; });
        const int line = SelectedLineOf(*Selected(), field->FieldName());
        if (line >= 0) {
            TwwSelectedEntry entry = TwwSelectedEntry::Parse(Selected()->Strings(line));
            entry.Width = QString::number(Characters);
            Selected()->Put(line, entry.Format());
        }
        // Both stores are updated: the Selected line when one exists, and the field's display
        // width in UseTFields mode.
        if (UseTFields()) field->SetDisplayWidth(Characters);
    }
    ColumnWidthPass();
}

// ---- widths and tab stops

void TwwCustomDBGrid::ColumnWidthPass() {
    TDataSet* ds = DataSet();
    if (!DataSource() || !ds) return;
    ApplyFrozenColumns();
    // Columns come from the mapped fields or from the Selected lines, stopping at the grid's
    // column count.
    const int n = UseTFields() ? dataLink_->FieldCount() : Selected()->Count();
    const int zero = ZeroWidth();
    const int offset = IndicatorOffset();
    const bool titles = Options().Contains(dgTitles) && !Options().Contains(dgNoLimitColSize);
    for (int i = 0; i < n && offset + i < ColCount(); ++i) {
        TField* field = nullptr;
        TwwSelectedEntry entry;
        if (UseTFields()) {
            field = dataLink_->Fields(i);
        } else {
            entry = TwwSelectedEntry::Parse(Selected()->Strings(i));
            field = ds->FindField(entry.FieldName);
        }
        int width = 0;
        // Pixel widths come from the display width in characters and the zero-character width. A
        // UseTFields column without a field gets 64 pixels.
        if (UseTFields())
            width = field ? wwColumnWidths::DataWidth(zero, field->DisplayWidth()) : 64;
        else
            width = wwColumnWidths::DataWidth(zero, entry.DisplayWidth());
        // With titles shown and no dgNoLimitColSize, a column widens to fit its title. A Selected
        // title is used only when its line has more than two positions; otherwise the field's
        // label is used.
        if (titles) {
            QString title;
            if (UseTFields())
                title = field ? field->DisplayLabel() : QString();
            else if (entry.Positions > 2)
                title = entry.Title;
            else if (field)
                title = field->DisplayLabel();
            width = std::max(width, TitleWidthOf(title));
        }
        SetColWidths(offset + i, width);
        if (field) {
            // A column is a tab stop only when its field is writable, its Selected line is not
            // read-only and, unless EditCalculated is set, it is not calculated. Columns without a
            // field keep their current setting.
            bool stop = !field->ReadOnly();
            if (stop && ColumnReadOnly(i)) stop = false;
            if (stop && !EditCalculated() && field->Calculated()) stop = false;
            SetTabStops(offset + i, stop);
        }
    }
    // The control cache is rebuilt after the widths are set, and the client width at this pass is
    // stored.
    BuildControlCache();
    s_->widthsClientWidth = ClientWidth();
    AfterColumnWidths();
}

void TwwCustomDBGrid::ColWidthsChanged() {
    TCustomGrid::ColWidthsChanged();
    // Nothing is written back during an update or while the link is inactive.
    if (Updating() || !dataLink_->Active()) return;
    // The operator resized a column: the widths become display widths in whole characters.
    {
        ++s_->layoutLock;
        const auto unlock = qScopeGuard([this] { --s_->layoutLock; });
        const int zero = ZeroWidth();
        const int offset = IndicatorOffset();
        if (UseTFields()) {
            for (int i = 0; i < dataLink_->FieldCount(); ++i)
                if (TField* field = dataLink_->Fields(i))
                    field->SetDisplayWidth(
                        wwColumnWidths::DisplayWidthFromPixels(ColWidths(offset + i), zero));
        } else {
            for (int i = 0; i < Selected()->Count() && offset + i < ColCount(); ++i) {
                TwwSelectedEntry entry = TwwSelectedEntry::Parse(Selected()->Strings(i));
                // Lines with fewer than three positions are left unchanged. Other lines are
                // rebuilt tab-separated from field, new width and title, adding ReadOnly and
                // GroupName only when the line had them.
                if (entry.Positions < 3) continue;
                const int chars =
                    wwColumnWidths::DisplayWidthFromPixels(ColWidths(offset + i), zero);
                QString line = entry.FieldName + QLatin1Char('\t') + QString::number(chars) +
                               QLatin1Char('\t') + entry.Title;
                if (entry.Positions > 3) line += QLatin1Char('\t') + entry.ReadOnly;
                if (entry.Positions > 4) line += QLatin1Char('\t') + entry.GroupName;
                Selected()->Put(i, line);
            }
        }
    }
    // LayoutChanged runs only after the lock has been released.
    LayoutChanged();
}

// ---- moving a column

void TwwCustomDBGrid::ColumnMoved(int FromIndex, int ToIndex) {
    TCustomGrid::ColumnMoved(FromIndex, ToIndex);
    // Grid indexes become data indexes. A move involving the indicator column gives a negative
    // index and leaves Selected unchanged.
    const int from = FromIndex - IndicatorOffset();
    const int to = ToIndex - IndicatorOffset();
    HideAttachedControl();
    if (!UseTFields()) {
        if (from >= 0 && from < Selected()->Count() && to >= 0 && to < Selected()->Count()) {
            // The line is copied before Delete and then inserted at the target. For example,
            // moving 0 to 2 in A,B,C gives B,C,A.
            const QString line = Selected()->Strings(from);
            Selected()->Delete(from);
            Selected()->Insert(to, line);
        }
        LayoutChanged();
    } else {
        TField* moving = dataLink_->Fields(from);
        TField* target = dataLink_->Fields(to);
        // The dataset moves its field; its layout change rebuilds the grid.
        if (moving && target) moving->SetIndex(target->Index());
    }
    // OnColumnMoved receives data indexes, not grid indexes.
    Fire(OnColumnMoved, this, from, to);
}

// ---- Selected applied to the fields

void TwwCustomDBGrid::ApplySelectedToFields() {
    TDataSet* ds = DataSet();
    if (!ds) return;
    // Without UseTFields, Selected drives the columns directly, so only the custom controls and
    // the layout are refreshed.
    if (!UseTFields()) {
        AttachCustomControls();
        LayoutChanged();
        return;
    }
    {
        // Controls are disabled while fields are reordered and re-enabled by the guard even on an
        // exception.
        ds->DisableControls();
        const auto enable = qScopeGuard([ds] { ds->EnableControls(); });
        // Every field is hidden first, so only fields named in Selected end up visible, in
        // Selected's order, with their lines' widths and titles. Each index is capped at the last
        // field.
        for (int i = 0; i < ds->FieldCount(); ++i)
            ds->Fields(i)->SetVisible(false);
        for (int k = 0; k < Selected()->Count(); ++k) {
            const TwwSelectedEntry entry = TwwSelectedEntry::Parse(Selected()->Strings(k));
            TField* field = ds->FindField(entry.FieldName);
            if (!field) continue;
            field->SetDisplayWidth(entry.DisplayWidth());
            field->SetDisplayLabel(entry.Title);
            field->SetIndex(std::min(k, ds->FieldCount() - 1));
            field->SetVisible(true);
        }
    }
    // An empty Selected leaves every field hidden and causes no layout change.
    if (Selected()->Count() > 0) LayoutChanged();
}

// ---- column selection

void TwwCustomDBGrid::SelectColumn(int DataCol) {
    // Pending edits of the current record are written to the field before the column changes.
    dataLink_->UpdateRecord();
    const int count = DataColCount();
    if (count <= 0) return;
    // The index is clamped to the data columns. Without dgFixedEditable, it is also raised past
    // the fixed columns; for example, 3 fixed grid columns with an indicator make 2 the lowest
    // index.
    int n = std::clamp(DataCol, 0, count - 1);
    if (!Options().Contains(dgFixedEditable))
        n = std::max(n, std::min(TCustomGrid::FixedCols() - IndicatorOffset(), count - 1));
    if (n == SelectedIndex()) return;
    // colExitGuard keeps OnColExit from re-entering when a handler selects a column. If the
    // handler moved Col, that move stands and this selection stops.
    if (!s_->colExitGuard) {
        const int before = Col();
        s_->colExitGuard = true;
        {
            const auto done = qScopeGuard([this] { s_->colExitGuard = false; });
            HideAttachedControl();
            Fire(OnColExit, this);
        }
        if (Col() != before) return;
    }
    HideEditor();
    const bool alwaysEditor = Options().Contains(dgAlwaysShowEditor);
    // With dgAlwaysShowEditor, the attached control is hidden and the editor re-shown around the
    // move, unless wrapMark is set.
    if (!s_->wrapMark && alwaysEditor) HideAttachedControl();
    const int oldLeft = LeftCol();
    SetCol(IndicatorOffset() + n);
    if (!s_->wrapMark && alwaysEditor) ShowEditor();
    ColEnterStep();
    // When the grid scrolled horizontally, the one-pixel strip just left of the fixed boundary is
    // invalidated so that line is repainted.
    if (LeftCol() != oldLeft) {
        const int boundary = CalcDrawInfo().Horz.FixedBoundary;
        const TRect line(boundary - 1, 0, boundary, ClientHeight());
        ::InvalidateRect(this, &line);
    }
}
