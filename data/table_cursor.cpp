// TTable: reading rows into record buffers, moving the engine cursor and storing rows.
#include "data/fields.h"
#include "data/table.h"
#include "engine/codepage.h"
#include "engine/cursor.h"
#include "engine/error.h"
#include "engine/table.h"

namespace engine = ravelda::engine;

// Wraps the dataset bookmark's bytes as an engine bookmark; the bytes come from
// cursor_->bookmark() in ReadRow.
static engine::Bookmark EngineBookmark(const TBookmark& b) {
    return engine::Bookmark(b.Data());
}

// First and Last only move the crack; the engine cursor moves on the next GetRecord, where gmNext
// calls first() and gmPrior calls last().
void TTable::InternalFirst() {
    crack_ = Crack::BeforeFirst;
}

void TTable::InternalLast() {
    crack_ = Crack::AfterLast;
}

// crack_ tracks whether the dataset sits before the first row, after the last, or on the cursor's
// row. A failed move lands on the far side: on an empty table, gmNext from BeforeFirst calls
// first(), gets false and leaves AfterLast. gmNext past the end and gmPrior before the start
// return false without touching the cursor.
bool TTable::MoveCursor(TGetMode GetMode) {
    switch (GetMode) {
    case gmCurrent:
        // gmCurrent moves nothing and succeeds only on a row the cursor still has.
        return crack_ == Crack::OnRow && cursor_->hasRow();
    case gmNext: {
        bool ok = false;
        if (crack_ == Crack::AfterLast) return false;
        ok = crack_ == Crack::BeforeFirst ? cursor_->first() : cursor_->next();
        crack_ = ok ? Crack::OnRow : Crack::AfterLast;
        return ok;
    }
    case gmPrior: {
        if (crack_ == Crack::BeforeFirst) return false;
        const bool ok = crack_ == Crack::AfterLast ? cursor_->last() : cursor_->prior();
        crack_ = ok ? Crack::OnRow : Crack::BeforeFirst;
        return ok;
    }
    }
    return false;
}

TGetResult TTable::GetRecord(TRecordBuffer& Buffer, TGetMode GetMode) {
    // A closed dataset returns grError; a failed move gives grBOF for gmPrior and grEOF otherwise.
    // Framework exceptions pass through, other exceptions are raised as engine errors.
    if (!cursor_) return grError;
    try {
        if (!MoveCursor(GetMode)) return GetMode == gmPrior ? grBOF : grEOF;
        ReadRow(Buffer);
        return grOK;
    } catch (const Exception&) {
        throw;
    } catch (const std::exception& e) {
        RaiseEngineError(e, false);
    }
}

void TTable::ReadValues(const std::vector<engine::Value>& Row, TRecordBuffer& Buffer) const {
    const TFieldDefs& defs = FieldDefs();
    // Every slot is first set to Null, then only the first min(field defs, row values) slots are
    // filled, so slots past the data fields stay Null.
    Buffer.Values.assign(static_cast<size_t>(FieldSlotCount()), QVariant());
    for (int i = 0; i < defs.Count() && i < static_cast<int>(Row.size()); ++i)
        Buffer.Values[static_cast<size_t>(i)] =
            FromEngine(defs.Items(i), Row[static_cast<size_t>(i)]);
}

void TTable::ReadRow(TRecordBuffer& Buffer) {
    ReadValues(cursor_->row(), Buffer);
    // The bookmark and row version are kept with the buffer so edit, post and delete can return to
    // this row and check it has not changed.
    Buffer.Bookmark = TBookmark(cursor_->bookmark().data());
    Buffer.Version = cursor_->version().data();
    Buffer.Flag = bfCurrent;
}

void TTable::InternalSetToRecord(const TRecordBuffer& Buffer) {
    // A current or inserted buffer with a bookmark puts the cursor on its row; one without a
    // bookmark falls back to before the first row.
    switch (Buffer.Flag) {
    case bfCurrent:
    case bfInserted:
        if (!Buffer.Bookmark.IsEmpty()) {
            // A row gone meanwhile leaves the cursor where it was.
            cursor_->gotoBookmark(EngineBookmark(Buffer.Bookmark));
            crack_ = Crack::OnRow;
        } else {
            crack_ = Crack::BeforeFirst;
        }
        break;
    case bfBOF:
        crack_ = Crack::BeforeFirst;
        break;
    case bfEOF:
        crack_ = Crack::AfterLast;
        break;
    }
}

void TTable::InternalEdit(TRecordBuffer& Buffer) {
    try {
        // The row is looked up by bookmark and re-read, refreshing the buffer's values and
        // version; a missing row raises RecordDeleted, and other failures are reported with the
        // row-level problem text.
        if (!cursor_->gotoBookmark(EngineBookmark(Buffer.Bookmark)))
            DatabaseError(QString::fromLatin1(dbtext::RecordDeleted));
        crack_ = Crack::OnRow;
        ReadRow(Buffer); // the row as stored now
    } catch (const EDatabaseError&) {
        throw;
    } catch (const std::exception& e) {
        RaiseEngineError(e, true);
    }
}

void TTable::InternalPost(const TRecordBuffer& Buffer, bool Inserting) {
    const TFieldDefs& defs = FieldDefs();
    std::vector<engine::Value> row;
    row.reserve(static_cast<size_t>(defs.Count()));
    // The row is built from the data slots in FieldDefs order before the engine is touched, so a
    // text the code page refuses raises CodePageRefused without writing anything.
    for (int i = 0; i < defs.Count(); ++i)
        row.push_back(ToEngine(defs.Items(i), Buffer.Values[static_cast<size_t>(i)]));
    try {
        if (Inserting) {
            cursor_->insert(row);
        } else {
            if (!cursor_->gotoBookmark(EngineBookmark(Buffer.Bookmark)))
                DatabaseError(QString::fromLatin1(dbtext::RecordDeleted));
            // The row as it was when the edit began: another program's newer values are never
            // put back.
            cursor_->update(row, engine::RowVersion(Buffer.Version));
        }
        crack_ = Crack::OnRow;
    } catch (const EDatabaseError&) {
        throw;
    } catch (const std::exception& e) {
        RaiseEngineError(e, true);
    }
}

void TTable::InternalDelete() {
    try {
        // Only the row as shown is deleted, not one another program changed meanwhile.
        const std::string& version = ActiveBuffer().Version;
        // An empty version deletes without the version check; afterwards the crack is OnRow if the
        // cursor still has a row, else AfterLast.
        if (version.empty())
            cursor_->remove();
        else
            cursor_->remove(engine::RowVersion(version));
        crack_ = cursor_->hasRow() ? Crack::OnRow : Crack::AfterLast;
    } catch (const std::exception& e) {
        RaiseEngineError(e, true);
    }
}

void TTable::InternalRefresh() {
    try {
        table_->recheckSharing(); // the host may have ended or started meanwhile
        cursor_->refresh();
    } catch (const std::exception& e) {
        RaiseEngineError(e, false);
    }
}

bool TTable::InternalGotoBookmark(const TBookmark& Bookmark) {
    // An unknown bookmark returns false with crack_ unchanged.
    if (!cursor_->gotoBookmark(EngineBookmark(Bookmark))) return false;
    crack_ = Crack::OnRow;
    return true;
}

bool TTable::LocateRecord(const std::vector<TField*>& Fields, const std::vector<QVariant>& Values,
                          TLocateOptions Options) {
    const TFieldDefs& defs = FieldDefs();
    std::vector<int> indexes;
    std::vector<engine::Value> values;
    for (size_t i = 0; i < Fields.size(); ++i) {
        TField* field = Fields[i];
        // Only data fields with a field number can be matched; indexes passed to the engine are
        // 0-based, e.g. FieldNo 2 becomes index 1.
        if (field->FieldKind() != fkData || field->FieldNo() < 1)
            DatabaseError(QStringLiteral("Field '%1' is not a data field").arg(field->FieldName()));
        const TFieldDef& def = defs.Items(field->FieldNo() - 1);
        try {
            values.push_back(ToEngine(def, Values[i]));
        } catch (const EDatabaseError&) {
            return false; // text the code page cannot hold matches no stored row
        }
        indexes.push_back(field->FieldNo() - 1);
    }
    engine::LocateOptions options;
    // loCaseInsensitive and loPartialKey map directly onto the engine's locate options.
    options.caseInsensitive = Options.Contains(loCaseInsensitive);
    options.partialKey = Options.Contains(loPartialKey);
    try {
        // A filtered cursor finds only the rows its filters accept.
        if (!cursor_->locate(indexes, values, options)) return false;
        crack_ = Crack::OnRow;
        return true;
    } catch (const Exception&) {
        throw;
    } catch (const std::exception& e) {
        RaiseEngineError(e, false);
    }
}

int TTable::RecordCount() const {
    if (!cursor_) return 0;
    return static_cast<int>(cursor_->recordCount());
}

int TTable::RecNo() const {
    // Returns -1 while closed, inserting or with no buffered records; otherwise the engine cursor
    // is first moved to the active record so its record number is the shown row's.
    if (!cursor_ || State() == dsInsert || BufferedRecordCount() == 0) return -1;
    auto* self = const_cast<TTable*>(this);
    self->UpdateCursorPos();
    return static_cast<int>(cursor_->recordNumber());
}

void TTable::SetRecNo(int Value) {
    CheckBrowseMode();
    // Requires browse mode; a closed or empty table ignores the call. Otherwise the scroll events
    // bracket the move and the buffers are re-read centred on the new row.
    if (!cursor_ || cursor_->recordCount() == 0) return;
    Fire(BeforeScroll, this);
    cursor_->setRecordNumber(Value);
    crack_ = Crack::OnRow;
    CursorPosChanged();
    Resync(TResyncMode{rmCenter});
    Fire(AfterScroll, this);
}

bool TTable::IsSequenced() const {
    // False only while an open cursor is filtered; a closed table counts as sequenced.
    return !(cursor_ && cursor_->filtered());
}

bool TTable::BookmarkValid(const TBookmark& Bookmark) const {
    // A closed table or an empty bookmark is never valid.
    if (!cursor_ || Bookmark.IsEmpty()) return false;
    return cursor_->bookmarkValid(EngineBookmark(Bookmark));
}

int TTable::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const {
    // An empty bookmark or a closed table falls back to the inherited comparison; otherwise the
    // engine orders the two.
    if (Bookmark1.IsEmpty() || Bookmark2.IsEmpty() || !cursor_)
        return TDataSet::CompareBookmarks(Bookmark1, Bookmark2);
    return cursor_->compare(EngineBookmark(Bookmark1), EngineBookmark(Bookmark2));
}

// ---- Values between the engine and the buffers

QVariant TTable::FromEngine(const TFieldDef& Def, const engine::Value& Value) const {
    // A Null engine value becomes an invalid QVariant. Text is decoded through the code page with
    // a Latin-1 fallback; integers widen to qint64, BCD stays a decimal string, dates and times
    // are rebuilt from year, month, day and milliseconds since midnight.
    if (Value.isNull()) return QVariant();
    switch (Def.DataType) {
    case ftString:
    case ftMemo: {
        const std::string& bytes = Value.asText();
        try {
            return QString::fromStdString(table_->codec().toUtf8(bytes));
        } catch (const engine::Error&) {
            return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
        }
    }
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return QVariant(static_cast<qint64>(Value.asInteger()));
    case ftFloat:
    case ftCurrency:
        return QVariant(Value.asDouble());
    case ftBoolean:
        return QVariant(Value.asBool());
    case ftBCD:
        return QString::fromStdString(Value.asDecimal());
    case ftDate: {
        int y = 0, m = 0, d = 0;
        Value.asDate().toYmd(y, m, d);
        return QDate(y, m, d);
    }
    case ftTime:
        return QTime::fromMSecsSinceStartOfDay(Value.asTime().ms);
    case ftDateTime: {
        const engine::Timestamp ts = Value.asTimestamp();
        int y = 0, m = 0, d = 0;
        ts.date().toYmd(y, m, d);
        return QDateTime(QDate(y, m, d), QTime::fromMSecsSinceStartOfDay(ts.time().ms));
    }
    default: {
        // Every other type, blobs, graphics and bytes among them, is returned as raw bytes.
        const std::string& bytes = Value.asBinary();
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    }
}

engine::Value TTable::ToEngine(const TFieldDef& Def, const QVariant& Value) const {
    // An invalid or Null QVariant stores Null. Text the code page refuses raises CodePageRefused
    // naming the field and the value; every other type converts the QVariant directly, mirroring
    // FromEngine.
    if (!Value.isValid() || Value.isNull()) return engine::Value::null();
    switch (Def.DataType) {
    case ftString:
    case ftMemo:
        try {
            return engine::Value::text(EncodeText(Value.toString()));
        } catch (const engine::Error& e) {
            DatabaseError(QString::fromLatin1(dbtext::CodePageRefused)
                              .arg(Def.Name, Value.toString())
                              .arg(table_->codePage()));
        }
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return engine::Value::integer(Value.toLongLong());
    case ftFloat:
    case ftCurrency:
        return engine::Value::number(Value.toDouble());
    case ftBoolean:
        return engine::Value::boolean(Value.toBool());
    case ftBCD:
        return engine::Value::decimal(Value.toString().toStdString());
    case ftDate: {
        const QDate d = Value.toDate();
        return engine::Value::date(engine::Date::fromYmd(d.year(), d.month(), d.day()));
    }
    case ftTime:
        return engine::Value::time(engine::Time{Value.toTime().msecsSinceStartOfDay()});
    case ftDateTime: {
        const QDateTime dt = Value.toDateTime();
        const QDate d = dt.date();
        return engine::Value::timestamp(
            engine::Timestamp::of(engine::Date::fromYmd(d.year(), d.month(), d.day()),
                                  engine::Time{dt.time().msecsSinceStartOfDay()}));
    }
    default: {
        const QByteArray bytes = Value.toByteArray();
        return engine::Value::binary(
            std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
    }
    }
}
