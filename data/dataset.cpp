// TDataSet: construction, the published properties, opening and closing, and the field list.
#include "data/dataset.h"

#include "data/datalink.h"
#include "data/datasource.h"
#include "data/fields.h"
#include "platform/properties.h"
#include "platform/strings.h"

#include <QScopeGuard>
#include <algorithm>
#include <set>

// Publishes Active (stored default false) and AutoCalcFields (stored default true) as properties,
// and the eighteen notify events under their own member names.
RAVELDA_DEFINE_CLASS(TDataSet) {
    c.Property("Active", &TDataSet::Active, &TDataSet::SetActive).Default(false);
    c.Property("AutoCalcFields", &TDataSet::AutoCalcFields, &TDataSet::SetAutoCalcFields)
        .Default(true);
    c.Event("BeforeOpen", &TDataSet::BeforeOpen);
    c.Event("AfterOpen", &TDataSet::AfterOpen);
    c.Event("BeforeClose", &TDataSet::BeforeClose);
    c.Event("AfterClose", &TDataSet::AfterClose);
    c.Event("BeforeInsert", &TDataSet::BeforeInsert);
    c.Event("AfterInsert", &TDataSet::AfterInsert);
    c.Event("BeforeEdit", &TDataSet::BeforeEdit);
    c.Event("AfterEdit", &TDataSet::AfterEdit);
    c.Event("BeforePost", &TDataSet::BeforePost);
    c.Event("AfterPost", &TDataSet::AfterPost);
    c.Event("BeforeCancel", &TDataSet::BeforeCancel);
    c.Event("AfterCancel", &TDataSet::AfterCancel);
    c.Event("BeforeDelete", &TDataSet::BeforeDelete);
    c.Event("AfterDelete", &TDataSet::AfterDelete);
    c.Event("BeforeScroll", &TDataSet::BeforeScroll);
    c.Event("AfterScroll", &TDataSet::AfterScroll);
    c.Event("OnNewRecord", &TDataSet::OnNewRecord);
    c.Event("OnCalcFields", &TDataSet::OnCalcFields);
}

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {
    // Starts with a window of one buffer, the same size a close falls back to when the count is
    // below one.
    AllocateBuffers(1);
}

TDataSet::~TDataSet() {
    Destroying();
    // Closing without events: nobody is left to hear them.
    if (Active()) {
        // The state goes inactive before the cursor closes so Active() is already false, and a
        // failing close is swallowed so the destructor does not raise.
        state_ = dsInactive;
        try {
            CloseCursor();
        } catch (...) {
        }
    }
    // Iterates a copy because detaching a source may change dataSources_ during the loop.
    for (TDataSource* source : std::vector<TDataSource*>(dataSources_))
        source->SetDataSet(nullptr);
    // Fields the dataset created are deleted; the persistent ones that remain are only detached,
    // again through a copy of the list.
    DestroyDefaultFields();
    for (TField* field : std::vector<TField*>(fields_))
        field->SetDataSet(nullptr);
}

void TDataSet::Loaded() {
    TComponent::Loaded();
    if (streamedActive_) {
        // Cleared before opening so a failing open does not leave a stored Active pending.
        streamedActive_ = false;
        SetActive(true);
    }
}

void TDataSet::CheckActive() const {
    if (!Active()) DatabaseError(QString::fromLatin1(dbtext::DataSetClosed));
}

void TDataSet::CheckInactive() const {
    if (Active()) DatabaseError(QString::fromLatin1(dbtext::DataSetOpen));
}

void TDataSet::SetActive(bool Value) {
    if (IsLoading()) {
        // A stored Active opens once loading has finished (alias and name are set by then).
        streamedActive_ = Value;
        return;
    }
    if (Value == Active()) return;
    if (Value) {
        Fire(BeforeOpen, this);
        OpenCursor();
        // The state becomes dsBrowse only after OpenCursor succeeded, so a failed open leaves
        // Active() false and AfterOpen unfired.
        SetState(dsBrowse);
        Fire(AfterOpen, this);
    } else {
        if (!IsDestroying()) Fire(BeforeClose, this);
        // Going inactive before CloseCursor means Active() is false while the cursor is closed;
        // the close events are skipped during destruction.
        SetState(dsInactive);
        CloseCursor();
        if (!IsDestroying()) Fire(AfterClose, this);
    }
}

void TDataSet::OpenCursor() {
    // Runs only if a later step raises: it closes the storage (ignoring its errors), drops default
    // fields and definitions and returns to one empty buffer, as if never opened.
    auto undoOpen = qScopeGuard([this] {
        try {
            InternalClose();
        } catch (...) {
        }
        DestroyDefaultFields();
        fieldDefs_.Clear();
        buffers_.clear();
        bufferCount_ = 1;
        recordCount_ = 0;
        AllocateBuffers(1);
    });
    fieldDefs_.Clear();
    InternalOpen();
    BindFields();
    // The window is as large as the largest BufferCount of any link of any data source, at least
    // 1; links asking 1 and 10 give 10 buffers.
    int wanted = 1;
    for (TDataSource* source : dataSources_)
        for (int i = 0; i < source->DataLinkCount(); ++i)
            wanted = std::max(wanted, source->DataLinks(i)->BufferCount());
    buffers_.clear();
    bufferCount_ = wanted;
    AllocateBuffers(wanted);
    ClearBuffers();
    // Positions before the first row, then fills the window forward.
    InternalFirst();
    GetNextRecords();
    // Bof is always true after opening; Eof is true only when no row came, as for an empty table.
    bof_ = true;
    eof_ = recordCount_ == 0;
    // Dismissed last, so any failure above triggers the undo.
    undoOpen.dismiss();
}

void TDataSet::CloseCursor() {
    InternalClose();
    DestroyDefaultFields();
    for (TField* field : fields_)
        field->Bind(-1, 0);
    fieldDefs_.Clear();
    recordCount_ = 0;
    activeRecord_ = 0;
    currentRecord_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    // The buffer count survives closing (at least 1), but every buffer is recreated blank.
    const int count = std::max(1, bufferCount_);
    buffers_.clear();
    bufferCount_ = count;
    AllocateBuffers(count);
}

// Persistent fields bind by name and must match the table's type and size; without persistent
// fields the dataset creates one field per column.
void TDataSet::BindFields() {
    // A single field the dataset did not create makes the whole list persistent, and then no
    // default fields are made.
    bool persistent = false;
    for (TField* field : fields_)
        if (!field->CreatedByDataSet()) persistent = true;
    if (!persistent) CreateDefaultFields();
    // All checks run before any binding, so a missing column or a type or size mismatch raises
    // with no field bound.
    for (TField* field : fields_) {
        if (field->FieldKind() != fkData) continue;
        const int i = fieldDefs_.IndexOf(field->FieldName());
        if (i < 0)
            DatabaseError(QString::fromLatin1(dbtext::FieldNotFound).arg(field->FieldName()));
        const TFieldDef& def = fieldDefs_.Items(i);
        if (def.DataType != field->DataType())
            DatabaseError(QString::fromLatin1(dbtext::FieldTypeMismatch)
                              .arg(field->FieldName(), FieldTypeName(field->DataType()),
                                   FieldTypeName(def.DataType)));
        // Only strings, bytes, var bytes, BCD and blobs compare sizes; for other types the size is
        // ignored.
        const bool sized = def.DataType == ftString || def.DataType == ftBytes ||
                           def.DataType == ftVarBytes || def.DataType == ftBCD || field->IsBlob();
        if (sized && def.Size != field->Size())
            DatabaseError(QString::fromLatin1(dbtext::FieldSizeMismatch)
                              .arg(field->FieldName())
                              .arg(field->Size())
                              .arg(def.Size));
    }
    // Data fields use their column's index as slot; calculated and lookup fields get slots after
    // the last column. With 3 columns and 2 calculated fields those take slots 3 and 4, and
    // slotCount_ becomes 5.
    int slot = fieldDefs_.Count();
    calcFieldCount_ = 0;
    for (TField* field : fields_) {
        if (field->FieldKind() == fkData) {
            const int i = fieldDefs_.IndexOf(field->FieldName());
            field->Bind(i, fieldDefs_.Items(i).FieldNo);
        } else {
            field->Bind(slot++, 0);
            ++calcFieldCount_;
        }
    }
    slotCount_ = slot;
}

void TDataSet::CreateDefaultFields() {
    for (int i = 0; i < fieldDefs_.Count(); ++i) {
        const TFieldDef& def = fieldDefs_.Items(i);
        const TClassInfo* cls = FieldClassOf(def.DataType);
        // A column whose type has no field class gets no field.
        if (!cls) continue;
        // Owned by the dataset and destroyed when it closes.
        auto* field = static_cast<TField*>(cls->CreateComponent(this));
        // Marked before joining the dataset: AddField and RemoveField skip the open-dataset check
        // and the field-list event for such fields.
        field->SetCreatedByDataSet(true);
        if (auto* blob = dynamic_cast<TBlobField*>(field)) blob->SetBlobType(def.DataType);
        if (def.DataType == ftString || def.DataType == ftBytes || def.DataType == ftVarBytes ||
            def.DataType == ftBCD || field->IsBlob())
            field->SetSize(def.Size);
        field->SetFieldName(def.Name);
        field->SetRequired(def.Required);
        field->SetDataSet(this);
    }
    defaultFields_ = true;
}

void TDataSet::DestroyDefaultFields() {
    // Iterates a copy because deleting a field may change fields_.
    for (TField* field : std::vector<TField*>(fields_))
        if (field->CreatedByDataSet()) delete field;
    defaultFields_ = false;
}

TField* TDataSet::Fields(int Index) const {
    // Raises for -1 or for FieldCount() and above.
    if (Index < 0 || Index >= FieldCount())
        DatabaseError(QString::fromLatin1(dbtext::FieldIndexError));
    return fields_[static_cast<size_t>(Index)];
}

TField* TDataSet::FindField(const QString& FieldName) const {
    // Case-insensitive; the first match wins, and nullptr means none.
    for (TField* field : fields_)
        if (field->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0) return field;
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& FieldName) const {
    TField* field = FindField(FieldName);
    if (!field) DatabaseError(QString::fromLatin1(dbtext::FieldNotFound).arg(FieldName));
    return field;
}

std::vector<TField*> TDataSet::GetFieldList(const QString& FieldNames) const {
    std::vector<TField*> list;
    // "Qty; Price;" yields Qty and Price: empty parts are skipped, names trimmed, and the first
    // unknown name raises.
    for (const QString& name : FieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        list.push_back(FieldByName(name.trimmed()));
    return list;
}

void TDataSet::GetFieldNames(TStrings* List) const {
    List->BeginUpdate();
    List->Clear();
    // With no field objects while open, the column names from the definitions are listed instead.
    if (fields_.empty() && Active()) {
        for (int i = 0; i < fieldDefs_.Count(); ++i)
            List->Add(fieldDefs_.Items(i).Name);
    } else {
        for (TField* field : fields_)
            List->Add(field->FieldName());
    }
    List->EndUpdate();
}

void TDataSet::AddField(TField* Field) {
    // Adding the same field twice is ignored.
    if (std::find(fields_.begin(), fields_.end(), Field) != fields_.end()) return;
    // A field the dataset did not create cannot join an open dataset: CheckInactive raises
    // whenever it is open.
    if (Active() && !Field->CreatedByDataSet()) CheckInactive();
    fields_.push_back(Field);
    if (Active() && !Field->CreatedByDataSet()) DataEvent(deFieldListChange, 0);
}

void TDataSet::RemoveField(TField* Field) {
    auto it = std::find(fields_.begin(), fields_.end(), Field);
    if (it == fields_.end()) return;
    fields_.erase(it);
    // The field-list event goes out only for persistent fields of an open dataset, and not during
    // destruction.
    if (Active() && !Field->CreatedByDataSet() && !IsDestroying()) DataEvent(deFieldListChange, 0);
}

void TDataSet::MoveField(TField* Field, int NewIndex) {
    auto it = std::find(fields_.begin(), fields_.end(), Field);
    if (it == fields_.end()) return;
    const int count = FieldCount();
    // The index is clamped into the list: with 3 fields, 7 becomes 2 and -4 becomes 0; the field
    // ends at exactly that index.
    if (NewIndex < 0) NewIndex = 0;
    if (NewIndex >= count) NewIndex = count - 1;
    const int old = static_cast<int>(it - fields_.begin());
    if (old == NewIndex) return;
    fields_.erase(it);
    fields_.insert(fields_.begin() + NewIndex, Field);
    // Sent whether or not the dataset is open.
    DataEvent(deLayoutChange, 0);
}

bool TDataSet::IsLinkedTo(const TDataSource* Source) const {
    std::set<const TDataSet*> seen;
    const TDataSet* ds = this;
    // Walks the master chain: this dataset's master source, that source's dataset's master, and so
    // on. The seen set ends the walk when a chain loops back on itself.
    while (ds && seen.insert(ds).second) {
        TDataSource* master = ds->GetDataSource();
        if (!master) return false;
        if (master == Source) return true;
        ds = master->DataSet();
    }
    return false;
}

int TFieldDefs::IndexOf(const QString& Name) const {
    // Linear and case-insensitive; the first match wins.
    for (size_t i = 0; i < defs_.size(); ++i)
        if (defs_[i].Name.compare(Name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

const TFieldDef* TFieldDefs::Find(const QString& Name) const {
    const int i = IndexOf(Name);
    return i < 0 ? nullptr : &defs_[static_cast<size_t>(i)];
}

void DatabaseError(const QString& Message) {
    throw EDatabaseError(Message);
}

QString FieldTypeName(TFieldType type) {
    static const char* const names[] = {
        "Unknown",  "String", "Smallint", "Integer", "Word",     "Boolean",   "Float",
        "Currency", "BCD",    "Date",     "Time",    "DateTime", "Bytes",     "VarBytes",
        "AutoInc",  "Blob",   "Memo",     "Graphic", "FmtMemo",  "ParadoxOle"};
    // The table follows the enum's order, so ftBCD (8) gives "BCD"; a value beyond the table gives
    // "Unknown".
    const auto i = static_cast<size_t>(type);
    return i < std::size(names) ? QString::fromLatin1(names[i]) : QStringLiteral("Unknown");
}
