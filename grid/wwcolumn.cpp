/*
 * Keeps each column's footer text and row flags. The list answers any unknown index or name with
 * its shared default column, so lookups never return null. Rebuild makes fresh columns, carrying
 * old footer values over by name before the old columns go.
 */
#include "grid/wwcolumn.h"

TwwColumn::TwwColumn(TwwCustomDBGrid* Grid, const QString& FieldName)
    : grid_(Grid), fieldName_(FieldName) {}

TwwColumn::~TwwColumn() = default;

void TwwColumn::SetFooterValue(const QString& Value) {
    if (IsDefault() || Value == footerValue_) return;
    footerValue_ = Value;
    if (OnFooterChanged) OnFooterChanged();
}

std::uint8_t TwwColumn::RowFlags(int DataRow) const {
    // Rows outside 0..255, and columns whose flags were never set, read as 0.
    if (!rowFlags_ || DataRow < 0 || DataRow > 255) return 0;
    return (*rowFlags_)[static_cast<std::size_t>(DataRow)];
}

void TwwColumn::SetRowFlags(int DataRow, std::uint8_t Value) {
    if (DataRow < 0 || DataRow > 255) return;
    if (!rowFlags_) rowFlags_ = std::make_unique<std::array<std::uint8_t, 256>>();
    (*rowFlags_)[static_cast<std::size_t>(DataRow)] = Value;
}

TwwColumnList::TwwColumnList(TwwCustomDBGrid* Grid)
    : grid_(Grid), default_(std::make_unique<TwwColumn>(Grid, QString())) {}

TwwColumnList::~TwwColumnList() = default;

TwwColumn* TwwColumnList::At(int Index) const {
    if (Index < 0 || Index >= Count()) return default_.get();
    return columns_[static_cast<std::size_t>(Index)].get();
}

TwwColumn* TwwColumnList::ByName(const QString& FieldName) const {
    for (const auto& c : columns_)
        if (c->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0) return c.get();
    return default_.get();
}

void TwwColumnList::Rebuild(const std::vector<QString>& FieldNames) {
    std::vector<std::unique_ptr<TwwColumn>> fresh;
    fresh.reserve(FieldNames.size());
    for (const QString& name : FieldNames) {
        auto column = std::make_unique<TwwColumn>(grid_, name);
        // ByName still searches the old columns here. An unmatched name gets the default column's
        // footer, which stays empty because SetFooterValue ignores the default column. The
        // callback is attached only afterwards, so carrying a value over fires no notification.
        column->SetFooterValue(ByName(name)->FooterValue());
        column->OnFooterChanged = OnFooterChanged;
        fresh.push_back(std::move(column));
    }
    columns_ = std::move(fresh);
}
