// TwwGridDataLink: the grid's view of its dataset. It keeps the field map (the dataset position
// of the field each data column shows, in column order; positions, never field objects, since a
// table reopened under DisableControls recreates its fields and the link then only hears "data
// set changed"), and turns every dataset notification into one grid operation. Its record window
// (BufferCount records from FirstRecord) is what the grid's data rows show.
#pragma once

#include "data/datalink.h"

#include <QString>
#include <vector>

class TField;
class TwwCustomDBGrid;

class TwwGridDataLink : public TDataLink {
public:
    // The bound of the field map.
    static constexpr int kMaxMappedFields = 16380;

    explicit TwwGridDataLink(TwwCustomDBGrid* Grid);
    ~TwwGridDataLink() override;

    TwwCustomDBGrid* Grid() const { return grid_; }

    // Appends the position of the dataset's field of that name; false (nothing appended) when the
    // dataset has none. EInvalidGridOperation "Grid requested to display more than 256 columns"
    // when 16380 fields are mapped already.
    bool AddMapping(const QString& FieldName);
    // The field of a data column; nullptr outside the map.
    TField* Fields(int DataCol) const;
    int FieldCount() const { return static_cast<int>(map_.size()); }
    // The map's entries as they are (dataset positions), for tests and the column list.
    const std::vector<int>& Map() const { return map_; }
    int MapCapacity() const { return capacity_; }
    void ClearMapping();

    bool Modified() const { return modified_; }
    void SetModified(bool Value) { modified_ = Value; }
    // The editor changed the current cell's text since the last write-back.
    void MarkModified() { modified_ = true; }
    bool InUpdateData() const { return inUpdateData_; }
    // Escape: unwritten editor text is reloaded from the field; else, for a record being edited,
    // "Discard changes to this record?" (when it was changed) and the changes are cancelled.
    void DiscardEdit();

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int Distance) override;
    void EditingChanged() override;
    void FocusControl(TField** Field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    void UpdateData() override;

private:
    TwwCustomDBGrid* grid_;
    std::vector<int> map_;
    int capacity_ = 0;
    bool modified_ = false;
    bool inUpdateData_ = false;
};
