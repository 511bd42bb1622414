// TwwColumn: the grid's record of one data column (the field it shows, the footer text, the
// custom-draw row flags), and TwwColumnList, the columns in column order with the default column
// that answers for every index outside the list. The column's width, title and read-only mark are
// not copied here: the grid reads them from the field or its Selected line each time.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TwwCustomDBGrid;

class TwwColumn {
public:
    TwwColumn(TwwCustomDBGrid* Grid, const QString& FieldName);
    ~TwwColumn();
    TwwColumn(const TwwColumn&) = delete;
    TwwColumn& operator=(const TwwColumn&) = delete;

    const QString& FieldName() const { return fieldName_; }
    TwwCustomDBGrid* Grid() const { return grid_; }
    bool IsDefault() const { return fieldName_.isEmpty(); }

    const QString& FooterValue() const { return footerValue_; }
    // Stores the text; the grid repaints its footer band when it changed. The default column
    // ignores it.
    void SetFooterValue(const QString& Value);
    bool KeepEditorSize() const { return keepEditorSize_; }
    void SetKeepEditorSize(bool Value) { keepEditorSize_ = Value; }

    // One byte per visible data row (0..255), allocated zero-filled on first use: 1 when the
    // row's bottom line is suppressed, 2 when its top line is.
    std::uint8_t RowFlags(int DataRow) const;
    void SetRowFlags(int DataRow, std::uint8_t Value);

    // Called when a footer value changed.
    std::function<void()> OnFooterChanged;

private:
    TwwCustomDBGrid* grid_;
    QString fieldName_;
    QString footerValue_;
    bool keepEditorSize_ = false;
    std::unique_ptr<std::array<std::uint8_t, 256>> rowFlags_;
};

class TwwColumnList {
public:
    explicit TwwColumnList(TwwCustomDBGrid* Grid);
    ~TwwColumnList();

    int Count() const { return static_cast<int>(columns_.size()); }
    // The column at Index, or the default column outside the list.
    TwwColumn* At(int Index) const;
    // The first column whose field name matches without regard to case, else the default one.
    TwwColumn* ByName(const QString& FieldName) const;
    TwwColumn* Default() const { return default_.get(); }
    // A new list for these fields in order; each column keeps the footer value of the old column
    // of its name.
    void Rebuild(const std::vector<QString>& FieldNames);
    void Clear() { columns_.clear(); }

    // Given to every column the list creates.
    std::function<void()> OnFooterChanged;

private:
    TwwCustomDBGrid* grid_;
    std::unique_ptr<TwwColumn> default_;
    std::vector<std::unique_ptr<TwwColumn>> columns_;
};
