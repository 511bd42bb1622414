// The grid's layout arithmetic as plain functions of measurements, no window: row heights, the
// values of the vertical scroll bar the grid drives itself, and what a thumb position means for a
// dataset that cannot number its records.
#pragma once

namespace wwGridLayout {

// A data row: the text height of "W" in the grid font, 2 pixels, the row line, scaled by
// RowHeightPercent (integer division).
int DataRowHeight(int TextHeight, int RowLineWidth, int Percent);

// The title row. In a grid whose parent is a grid (a drop-down) every title line is a data row
// high (DataTextHeight from the grid font); otherwise the title font's text height per line plus
// 4. One more pixel without row lines.
int TitleRowHeight(int TitleTextHeight, int DataTextHeight, int Lines, int RowLineWidth,
                   bool ParentIsGrid);

struct TBarValues {
    int Min = 0;
    int Max = 0;
    int Page = 0;
    int Pos = 0;
    bool KeepPos = false; // the bar's position stays as it is (a record being inserted)
    friend constexpr bool operator==(const TBarValues&, const TBarValues&) = default;
};

// A dataset that numbers its records: 1 .. count + page - 1 with a page of the visible rows, so
// that the thumb's position is the record number. While a record is inserted the position stays.
TBarValues SequencedBar(int RecordCount, int VisibleRows, int RecNo, bool Inserting);
// Any other dataset: three positions on 0..4: the top at its beginning, the bottom at its end,
// the middle otherwise.
TBarValues UnsequencedBar(bool Bof, bool Eof);
// A range of at most one position shows a full-length thumb instead: 1..1001, page 1000.
TBarValues CollapsedRange(TBarValues Values);

// What dragging the thumb of an unsequenced bar to Pos asks for.
enum TThumbAction { taFirst, taPageUp, taNothing, taPageDown, taLast };
TThumbAction UnsequencedThumb(int Pos);

} // namespace wwGridLayout
