/*
 * Integer functions that the grid feeds with measured sizes and dataset facts, with no window
 * involved.
 */
#include "grid/wwgridlayout.h"

namespace wwGridLayout {

int DataRowHeight(int TextHeight, int RowLineWidth, int Percent) {
    // Example: text height 16 with a 1-pixel row line at 100 percent gives 19; at 150 percent, 19
    // * 150 / 100 truncates to 28.
    return (TextHeight + 2 + RowLineWidth) * Percent / 100;
}

int TitleRowHeight(int TitleTextHeight, int DataTextHeight, int Lines, int RowLineWidth,
                   bool ParentIsGrid) {
    int height = ParentIsGrid ? Lines * (DataTextHeight + 2 + RowLineWidth + 1) - 1
                              : TitleTextHeight * Lines + 4;
    if (RowLineWidth == 0) ++height;
    return height;
}

TBarValues SequencedBar(int RecordCount, int VisibleRows, int RecNo, bool Inserting) {
    TBarValues v;
    v.Min = 1;
    v.Page = VisibleRows;
    // Example: 50 records and 10 visible rows give the range 1..59 with page 10, so record 50 puts
    // the thumb at the end.
    v.Max = RecordCount + VisibleRows - 1;
    v.Pos = RecNo;
    v.KeepPos = Inserting;
    return v;
}

TBarValues UnsequencedBar(bool Bof, bool Eof) {
    TBarValues v;
    v.Min = 0;
    v.Max = 4;
    v.Page = 0;
    v.Pos = Bof ? 0 : Eof ? 4 : 2;
    return v;
}

TBarValues CollapsedRange(TBarValues Values) {
    // A span of 0 or 1 is replaced; for example, one record with one visible row gives 1..1.
    if (Values.Max - Values.Min > 1) return Values;
    Values.Min = 1;
    Values.Max = 1001;
    Values.Page = 1000;
    return Values;
}

TThumbAction UnsequencedThumb(int Pos) {
    switch (Pos) {
    case 0:
        return taFirst;
    case 1:
        return taPageUp;
    case 3:
        return taPageDown;
    case 4:
        return taLast;
    default:
        return taNothing;
    }
}

} // namespace wwGridLayout
