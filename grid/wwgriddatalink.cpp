/*
 * Turns each dataset notification the link receives into one grid call and keeps the field map, a
 * vector of dataset field positions with one entry per data column. AddMapping grows the map and
 * Fields reads it back. EditingChanged also flags a footer refresh in the grid's state when the
 * source enters an edit mode. DataSetChanged clears the modified flag only after the grid has
 * redrawn. UpdateData raises a flag for as long as the grid's write-back runs.
 */
#include "grid/wwgriddatalink.h"

#include "data/dataset.h"
#include "data/datasource.h"
#include "data/fields.h"
#include "grid/wwdbigrd.h"
#include "grid/wwdbigrd_state.h"
#include "platform/exceptions.h"

#include <QScopeGuard>

TwwGridDataLink::TwwGridDataLink(TwwCustomDBGrid* Grid) : grid_(Grid) {
    // Held back, like every control's link, while the dataset's controls are disabled.
    SetVisualControl(true);
}

TwwGridDataLink::~TwwGridDataLink() = default;

bool TwwGridDataLink::AddMapping(const QString& FieldName) {
    // The bound is checked before the name lookup, so a full map throws even for a name the
    // dataset does not have.
    if (FieldCount() >= kMaxMappedFields)
        throw EInvalidGridOperation(
            QStringLiteral("Grid requested to display more than 256 columns"));
    TDataSet* ds = DataSet();
    TField* field = ds ? ds->FindField(FieldName) : nullptr;
    if (!field) return false;
    // The map grows by doubling from 8, up to the bound.
    if (capacity_ == 0) {
        capacity_ = 8;
    } else if (FieldCount() >= capacity_) {
        const long long doubled = 2LL * capacity_;
        capacity_ = doubled > kMaxMappedFields ? kMaxMappedFields : static_cast<int>(doubled);
    }
    map_.reserve(static_cast<std::size_t>(capacity_));
    map_.push_back(field->Index());
    return true;
}

TField* TwwGridDataLink::Fields(int DataCol) const {
    TDataSet* ds = DataSet();
    if (!ds || DataCol < 0 || DataCol >= FieldCount()) return nullptr;
    const int position = map_[static_cast<std::size_t>(DataCol)];
    // A stored position at or past the dataset's current field count yields nullptr, for example
    // after the fields were recreated with fewer of them.
    return position >= 0 && position < ds->FieldCount() ? ds->Fields(position) : nullptr;
}

void TwwGridDataLink::ClearMapping() {
    map_.clear();
    map_.shrink_to_fit();
    capacity_ = 0;
}

void TwwGridDataLink::DiscardEdit() {
    grid_->DiscardEdit();
}

void TwwGridDataLink::ActiveChanged() {
    grid_->LinkActive(Active());
}

void TwwGridDataLink::DataSetChanged() {
    grid_->DataChanged();
    // The flag is cleared after the grid's DataChanged, so the grid still sees the old value while
    // it redraws.
    modified_ = false;
}

void TwwGridDataLink::DataSetScrolled(int Distance) {
    grid_->Scroll(Distance);
}

void TwwGridDataLink::EditingChanged() {
    grid_->EditingChanged();
    TDataSource* source = DataSource();
    if (source && IsEditMode(source->State())) grid_->s_->footerRefreshPending = true;
}

void TwwGridDataLink::FocusControl(TField** Field) {
    grid_->FocusControl(Field);
}

void TwwGridDataLink::LayoutChanged() {
    grid_->LayoutChanged();
}

void TwwGridDataLink::RecordChanged(TField* Field) {
    grid_->RecordChanged(Field);
}

void TwwGridDataLink::UpdateData() {
    inUpdateData_ = true;
    // The guard lowers the flag even when the grid's UpdateData throws.
    const auto done = qScopeGuard([this] { inUpdateData_ = false; });
    grid_->UpdateData();
}
