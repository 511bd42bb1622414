// TDataSet: editing, inserting, posting, cancelling and deleting records, and field writes.
#include "data/dataset.h"

#include "data/fields.h"

#include <QScopeGuard>

void TDataSet::CheckCanModifyOrRaise() const {
    if (CanModify()) return;
    const QString reason = CannotModifyReason();
    // Uses the storage's own reason when it gives one, else the generic read-only text.
    DatabaseError(reason.isEmpty() ? QString::fromLatin1(dbtext::DataSetReadOnly) : reason);
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    // The links hear the event first; a pending edit is then gathered, posted when modified and
    // cancelled otherwise, while in browse mode only the event is sent.
    DataEvent(deCheckBrowseMode, 0);
    if (IsEditMode(state_)) {
        UpdateRecord();
        if (modified_)
            Post();
        else
            Cancel();
    }
}

void TDataSet::UpdateRecord() {
    if (!IsEditMode(state_)) DatabaseError(QString::fromLatin1(dbtext::NotEditing));
    DataEvent(deUpdateRecord, 0);
}

void TDataSet::Edit() {
    if (IsEditMode(state_)) return;
    // On an empty dataset, editing becomes inserting.
    if (recordCount_ == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModifyOrRaise();
    Fire(BeforeEdit, this);
    // The cursor is positioned and the row re-read before the state changes, so a failure there
    // leaves the dataset browsing.
    UpdateCursorPos();
    InternalEdit(ActiveBuffer());
    CalculateFields(ActiveBuffer());
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    Fire(AfterEdit, this);
}

void TDataSet::BeginInsertAppend() {
    CheckBrowseMode();
    CheckCanModifyOrRaise();
    Fire(BeforeInsert, this);
    Fire(BeforeScroll, this);
}

void TDataSet::EndInsertAppend() {
    SetState(dsInsert);
    const auto settle = [this] {
        // Clearing modified_ after OnNewRecord means whatever it wrote does not count as a change,
        // so an untouched new row is cancelled rather than posted by CheckBrowseMode.
        modified_ = false;
        DataEvent(deDataSetChange, 0);
    };
    // A failing OnNewRecord leaves the new row in place to be cancelled or completed.
    auto settleOnFailure = qScopeGuard(settle);
    Fire(OnNewRecord, this);
    settleOnFailure.dismiss();
    settle(); // here, not in the guard: a data link may raise
    Fire(AfterInsert, this);
    Fire(AfterScroll, this);
}

// The blank row takes the current row's place in the window; the rows below move down (the last
// one drops off a full window).
void TDataSet::Insert() {
    BeginInsertAppend();
    TBookmark displaced;
    if (recordCount_ > 0) {
        const TRecordBuffer& current = ActiveBuffer();
        // The new row keeps the bookmark of the row it is placed before.
        displaced = current.Bookmark;
    }
    const bool empty = recordCount_ == 0;
    if (empty) activeRecord_ = 0;
    MoveSpareTo(activeRecord_);
    // The count grows only while the window has room: a full window of 3 keeps 3, and its last row
    // drops off.
    if (recordCount_ < bufferCount_) ++recordCount_;
    TRecordBuffer& buffer = ActiveBuffer();
    InternalInitRecord(buffer);
    // A new row in an empty dataset is flagged bfBOF with no bookmark.
    buffer.Flag = empty ? bfBOF : bfInserted;
    buffer.Bookmark = empty ? TBookmark() : displaced;
    CursorPosChanged();
    CalculateFields(buffer);
    EndInsertAppend();
}

// The blank row goes after the last one; the window ends on it.
void TDataSet::Append() {
    BeginInsertAppend();
    ClearBuffers();
    TRecordBuffer& buffer = *buffers_[0];
    InternalInitRecord(buffer);
    buffer.Flag = bfEOF;
    recordCount_ = 1;
    activeRecord_ = 0;
    bof_ = false;
    // The new row sits in buffer 0; earlier rows are fetched before it, and the cursor is then
    // placed after the last row.
    GetPriorRecords();
    InternalLast();
    CursorPosChanged();
    eof_ = true;
    CalculateFields(ActiveBuffer());
    EndInsertAppend();
}

void TDataSet::CheckRequiredFields() {
    // The first required, writable data field that is Null gets focus and raises; calculated and
    // lookup fields are never tested.
    for (TField* field : fields_)
        if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData &&
            field->IsNull()) {
            field->FocusControl();
            DatabaseError(QString::fromLatin1(dbtext::FieldRequired).arg(field->DisplayName()));
        }
}

void TDataSet::DoBeforePost() {
    Fire(BeforePost, this);
}

void TDataSet::Post() {
    // Raises when not editing; the links' pending edits are written into the fields before the
    // required test.
    UpdateRecord();
    if (!IsEditMode(state_)) return;
    DataEvent(deCheckBrowseMode, 0);
    CheckRequiredFields();
    DoBeforePost();
    // If storing raises, the dataset stays in edit or insert state with the buffer untouched.
    InternalPost(ActiveBuffer(), state_ == dsInsert);
    CursorPosChanged(); // the cursor sits on the stored row
    SetState(dsBrowse);
    Resync({});
    Fire(AfterPost, this);
}

void TDataSet::Cancel() {
    // Does nothing outside edit or insert state.
    if (!IsEditMode(state_)) return;
    DataEvent(deCheckBrowseMode, 0);
    Fire(BeforeCancel, this);
    UpdateCursorPos();
    InternalCancel();
    SetState(dsBrowse);
    Resync({});
    Fire(AfterCancel, this);
}

void TDataSet::Delete() {
    CheckActive();
    // Deleting an unposted new row only cancels it.
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (recordCount_ == 0) DatabaseError(QString::fromLatin1(dbtext::DataSetEmpty));
    DataEvent(deCheckBrowseMode, 0);
    CheckCanModifyOrRaise();
    Fire(BeforeDelete, this);
    Fire(BeforeScroll, this);
    UpdateCursorPos();
    InternalDelete();
    CursorPosChanged();
    SetState(dsBrowse);
    Resync({});
    Fire(AfterDelete, this);
    Fire(AfterScroll, this);
}

void TDataSet::ClearFields() {
    if (!IsEditMode(state_)) DatabaseError(QString::fromLatin1(dbtext::NotEditing));
    TRecordBuffer& buffer = ActiveBuffer();
    for (TField* field : fields_)
        if (field->FieldKind() == fkData && field->Slot() >= 0)
            buffer.Values[static_cast<size_t>(field->Slot())] = QVariant();
    modified_ = true;
    CalculateFields(buffer);
    DataEvent(deRecordChange, 0);
}

void TDataSet::SetFieldValue(TField* Field, const QVariant& Value) {
    const bool calculating = state_ == dsCalcFields && calcBuffer_;
    // While calculating, only calculated and lookup fields may be written, into the buffer being
    // calculated, with no event sent.
    if (calculating) {
        if (Field->FieldKind() == fkData) DatabaseError(QString::fromLatin1(dbtext::NotEditing));
        calcBuffer_->Values[static_cast<size_t>(Field->Slot())] = Value;
        return;
    }
    if (!IsEditMode(state_)) DatabaseError(QString::fromLatin1(dbtext::NotEditing));
    if (Field->Slot() < 0)
        DatabaseError(QString::fromLatin1(dbtext::FieldNotFound).arg(Field->FieldName()));
    ActiveBuffer().Values[static_cast<size_t>(Field->Slot())] = Value;
    DataEvent(deFieldChange, reinterpret_cast<intptr_t>(Field));
}

void TDataSet::ValidateFieldText(const TField* Field, QString& Text) const {
    // A string field with Size 5 shortens "ABCDEFG" to "ABCDE"; Size 0 sets no limit.
    if (Field->DataType() == ftString && Field->Size() > 0 && Text.size() > Field->Size())
        Text.truncate(Field->Size());
}
