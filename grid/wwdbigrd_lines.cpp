// TwwCustomDBGrid's lines and pads: the row line after each cell, the column lines and the lines
// of the fixed cells and titles in the three line styles, the pad areas right of the last column
// and below the last record, and the group field rule.
#include "data/dataset.h"
#include "data/fields.h"
#include "grid/wwcolumn.h"
#include "grid/wwdbigrd.h"
#include "grid/wwdbigrd_state.h"
#include "grid/wwgriddatalink.h"
#include "grid/wwpaintoptions.h"
#include "platform/canvas.h"

#include <QScopeGuard>
#include <algorithm>

namespace {

// A horizontal or vertical line of one pixel, end excluded.
void HLine(TCanvas& c, TColor colour, int x0, int x1, int y) {
    // A span whose end is at or before its start draws nothing. The solid style is set on every
    // call because other painting may have left the brush clear.
    if (x1 <= x0) return;
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(colour);
    c.FillRect(TRect(x0, y, x1, y + 1));
}

void VLine(TCanvas& c, TColor colour, int x, int y0, int y1) {
    if (y1 <= y0) return;
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(colour);
    c.FillRect(TRect(x, y0, x + 1, y1));
}

bool IsWhite(TColor colour) {
    // The colour goes through ColorToRGB, so a system colour constant counts as white when it
    // resolves to white.
    return ColorToRGB(colour) == 0xFFFFFF;
}

} // namespace

// ---- the row line of a cell

void TwwCustomDBGrid::DrawRowLine(const TRect& ARect, TGridDrawState AState, int ACol, int ARow) {
    // The flag lets the row line be drawn once per cell until it is cleared again.
    if (s_->rowLineDrawn) return;
    s_->rowLineDrawn = true;
    const bool fixed = AState.Contains(gdFixed);
    const int dataRow = ARow - TitleOffset();
    // Fixed cells of data rows skip the line under dgRowLinesDisableFixed; title cells (dataRow
    // below zero) go on. Data cells need dgRowLines.
    if (fixed && dataRow >= 0 && Options().Contains(dgRowLinesDisableFixed)) return;
    if (!fixed && !Options().Contains(dgRowLines)) return;
    TCanvas& c = *PaintCanvas();
    // The dynamic style judges the cell's own fill (the current brush); the other styles judge the
    // grid Color.
    const TColor cellColour = LineStyle() == glsDynamic ? c.Brush()->Color() : Color();
    bool white = IsWhite(cellColour) || PaintOptions()->HasBackground();
    // On a white grid a highlighted row filled with clHighlight or the active-record colour also
    // counts as white, so it gets the single line.
    if (!white && IsWhite(Color()) && HighlightOf(ARow, AState)) {
        const TColor brush = c.Brush()->Color();
        white = brush == clHighlight || brush == PaintOptions()->ActiveRecordColor();
    }
    // Each column's whiteness in the first data row is cached for DrawGridLines, which draws the
    // current cell's bottom line again.
    if (dataRow == 0 && ACol < static_cast<int>(s_->controlCache.size()))
        s_->controlCache[static_cast<std::size_t>(ACol)].firstRowWhite = white;
    // Fixed title cells without dgRowLines reach this point only to update the cache.
    if (!Options().Contains(dgRowLines)) return;
    // Data rows use the shared data row height and the title row uses its own height; the line
    // lies just below the cell.
    const int bottom = ARect.Top + (dataRow >= 0 ? DataRowHeight() : RowHeights(ARow));
    const TwwCustomDrawGridCellInfo& info = s_->cellInfo;
    if (LineStyle() == glsSingle || (LineStyle() == glsDynamic && white)) {
        // The line runs one pixel past the cell's right edge, so it also covers the crossing with
        // the column line.
        if (info.DrawBottomLine)
            HLine(c, LineColors()->DataColor(), ARect.Left, ARect.Right + 1, bottom);
        return;
    }
    // In the 3D look the shadow goes below the cell and the highlight on its top.
    if (info.DrawBottomLine)
        HLine(c, LineColors()->ShadowColor(), ARect.Left, ARect.Right + 1, bottom);
    // The current row shown as selected (row select or an active-record colour) gets no top
    // highlight while the grid has focus or always shows the editor.
    const bool currentRow = ARow == Row() && (Focused() || Options().Contains(dgAlwaysShowEditor));
    const bool activeLook =
        Options().Contains(dgRowSelect) || PaintOptions()->ActiveRecordColor() != clNone;
    if (!(currentRow && activeLook) && info.DrawTopLine)
        HLine(c, LineColors()->HighlightColor(), ARect.Left, ARect.Right, ARect.Top);
}

// ---- column lines, fixed lines and titles

void TwwCustomDBGrid::DrawGridLines() {
    TCanvas& c = *PaintCanvas();
    const TGridDrawInfo info = CalcDrawInfo();
    const TRect client = ClientRect();
    const int titleBottom = TitleOffset() ? RowHeights(0) : 0;
    const int dataTop = info.Vert.FixedBoundary;
    // At least one row is counted even when the link is inactive or has no records, so the lines
    // reach one row. For example dataTop 20, 3 rows, row height 17 and line width 1 give 74,
    // capped at the client height.
    const int shownRows = dataLink_->Active() ? std::max(1, dataLink_->RecordCount()) : 1;
    const int lastRow = std::min(TitleOffset() + shownRows - 1, info.Vert.LastFullVisibleCell);
    int rowsBottom = dataTop;
    for (int r = TitleOffset(); r <= lastRow; ++r)
        rowsBottom += DataRowHeight() + RowLineWidth();
    rowsBottom = std::min(rowsBottom, client.Height());
    const int fixedCols = TCustomGrid::FixedCols();
    const int lastCol = info.Horz.LastVisibleCell();
    // A background picture is treated as white, so it gets single lines in the dynamic style.
    const bool whiteGrid = IsWhite(Color()) || PaintOptions()->HasBackground();
    const TwwGridLineColors& lc = *LineColors();
    // right gives -1 for a column whose cell rectangle is empty, that is, one that is off screen.
    auto right = [&](int col) {
        const TRect r = CellRect(col, 0);
        return r.IsEmpty() ? -1 : r.Left + ColWidths(col);
    };
    if (!HideAllLines()) {
        // Between the scrollable data columns.
        if (Options().Contains(dgColLines))
            for (int col = std::max(LeftCol(), fixedCols); col <= lastCol; ++col) {
                const int x = right(col);
                // Lines for columns off screen or at or beyond the client width are skipped.
                if (x < 0 || x >= client.Width()) continue;
                // Single lines use the data colour; the 3D look pairs a shadow at x with a
                // highlight at x + 1.
                if (LineStyle() == glsSingle || (LineStyle() == glsDynamic && whiteGrid)) {
                    VLine(c, lc.DataColor(), x, titleBottom, rowsBottom);
                } else {
                    VLine(c, lc.ShadowColor(), x, titleBottom, rowsBottom);
                    VLine(c, lc.HighlightColor(), x + 1, titleBottom, rowsBottom);
                }
            }
        // The current cell's bottom line once more, over the column lines.
        if (Options().Contains(dgRowLines) && !Options().Contains(dgRowSelect) &&
            dataLink_->Active() && Row() >= TitleOffset()) {
            const TRect cell = GridCellRect(Col(), Row());
            const int dataRow = Row() - TitleOffset();
            // A set lowest bit in the column's flags for this row suppresses the redrawn line.
            const bool suppressed =
                (Columns(Col() - IndicatorOffset())->RowFlags(dataRow) & 1) != 0;
            if (!cell.IsEmpty() && !suppressed) {
                // Falls back to not white when the cache has no entry for the column.
                const bool firstWhite =
                    Col() < static_cast<int>(s_->controlCache.size()) &&
                    s_->controlCache[static_cast<std::size_t>(Col())].firstRowWhite;
                const TColor colour =
                    LineStyle() == glsSingle || (LineStyle() == glsDynamic && firstWhite)
                        ? lc.DataColor()
                        : lc.ShadowColor();
                HLine(c, colour, cell.Left, cell.Right + 1, cell.Top + DataRowHeight());
            }
        }
        // The fixed columns (the indicator and the frozen ones).
        if (!Options().Contains(dgColLinesDisableFixed) && fixedCols > 0) {
            // The right edge of each fixed column gets a fixed-colour line with a highlight just
            // to its right.
            for (int col = 0; col < fixedCols; ++col) {
                const int x = right(col);
                if (x < 0) continue;
                VLine(c, lc.FixedColor(), x, titleBottom, rowsBottom);
                VLine(c, lc.HighlightColor(), x + 1, titleBottom, rowsBottom);
            }
            // With an indicator, a highlight also runs down the left edge from the top.
            if (IndicatorOffset() > 0) VLine(c, lc.HighlightColor(), 0, 0, rowsBottom);
            const int fixedRight = right(fixedCols - 1);
            // Every fixed cell of a data row starts below a highlight, the first one too: a
            // record scrolled into the first row brings its own along.
            if (!Options().Contains(dgRowLinesDisableFixed) && TitleOffset() > 0)
                HLine(c, lc.HighlightColor(), 0, fixedRight, dataTop);
            // The fixed cells of each visible data row get a fixed-colour line at their bottom and
            // a highlight directly under it.
            if (!Options().Contains(dgRowLinesDisableFixed))
                for (int r = TitleOffset(); r <= lastRow; ++r) {
                    const TRect cell = CellRect(0, r);
                    if (cell.IsEmpty()) continue;
                    const int y = cell.Top + DataRowHeight();
                    HLine(c, lc.FixedColor(), 0, fixedRight, y);
                    HLine(c, lc.HighlightColor(), 0, fixedRight, y + 1);
                }
        }
        // The titles.
        if (TitleOffset() > 0) {
            // A column in a group splits its title in half: the upper half holds the group, so a
            // title 34 high starting at 0 has its group boundary at 17.
            auto titleFrame = [&](int col) {
                const TRect cell = CellRect(col, 0);
                if (cell.IsEmpty()) return;
                const int x0 = cell.Left;
                const int x1 = cell.Left + ColWidths(col);
                const int k = col - IndicatorOffset();
                const QString group = k >= 0 ? ColumnGroupName(k) : QString();
                const int groupBottom = group.isEmpty() ? 0 : cell.Top + cell.Height() / 2;
                HLine(c, lc.HighlightColor(), x0, x1, cell.Top);
                // A grouped column's left highlight starts at the group boundary, so it does not
                // cut through the shared group area.
                VLine(c, lc.HighlightColor(), x0, group.isEmpty() ? cell.Top : groupBottom,
                      titleBottom);
                // A group's columns share its upper part: no line between them up there.
                const QString next = k + 1 >= 0 ? ColumnGroupName(k + 1) : QString();
                const bool sameGroup = !group.isEmpty() && group == next;
                // The right line of a column followed by one of the same group also starts at the
                // group boundary; otherwise it runs the full title height.
                VLine(c, lc.FixedColor(), x1, sameGroup ? groupBottom : cell.Top, titleBottom);
                HLine(c, lc.FixedColor(), x0, x1 + 1, titleBottom);
                // Grouped titles get a fixed line and a highlight pair at the group boundary.
                if (!group.isEmpty()) {
                    HLine(c, lc.FixedColor(), x0, x1, groupBottom - 1);
                    HLine(c, lc.HighlightColor(), x0, x1, groupBottom);
                }
                // Title buttons add an inner shadow on the right and bottom for a raised look.
                if (TitleButtons()) {
                    VLine(c, lc.ShadowColor(), x1 - 1, cell.Top + 1, titleBottom - 1);
                    HLine(c, lc.ShadowColor(), x0 + 1, x1 - 1, titleBottom - 1);
                }
            };
            // The fixed titles come first, then the scrollable ones from LeftCol.
            for (int col = 0; col < fixedCols && col <= lastCol; ++col)
                titleFrame(col);
            for (int col = LeftCol(); col <= lastCol; ++col)
                titleFrame(col);
        }
    }
    // The last column shown whole: its right edge over the title row.
    if (info.Horz.LastFullVisibleCell >= ColCount() - 1 && TitleOffset() > 0 &&
        !(Options().Contains(dgRowLines) && Options().Contains(dgColLines))) {
        // x is -1 when the last column is off screen, and then no edge is drawn.
        const int x = right(ColCount() - 1);
        if (x >= 0) VLine(c, lc.FixedColor(), x, 0, titleBottom);
    }
}

// ---- the pads

void TwwCustomDBGrid::DrawPads() {
    TCanvas& c = *PaintCanvas();
    const TRect client = ClientRect();
    const TwwGridLineColors& lc = *LineColors();
    const TRect last = CellRect(ColCount() - 1, 0);
    if (last.IsEmpty()) return;
    // The pad starts right after the last column, one pixel further when column lines are drawn.
    const int padLeft =
        last.Left + ColWidths(ColCount() - 1) + (Options().Contains(dgColLines) ? 1 : 0);
    const int titleBottom = TitleOffset() ? RowHeights(0) : 0;
    TwwPadColumnStyle style = PadColumnStyle();
    // A background picture always takes the full pad, so the blended picture covers the area
    // outside the columns too.
    if (PaintOptions()->HasBackground()) style = pcsPadHeaderAndData;
    if (style == pcsPlain) return;
    if (style == pcsPadHeader) {
        // The pad-header style fills only the title strip and does nothing without titles.
        if (TitleOffset() == 0) return;
        FillFixedCell(TRect(padLeft, 0, client.Width(), titleBottom), -1, TitleColor());
        HLine(c, lc.HighlightColor(), padLeft, client.Width(), 0);
        if (Options().Contains(dgColLines)) VLine(c, lc.HighlightColor(), padLeft, 0, titleBottom);
        HLine(c, lc.FixedColor(), padLeft, client.Width(), titleBottom);
        return;
    }
    // The whole strip right of the last column, and the band below the last record.
    FillFixedCell(TRect(padLeft, 0, client.Width(), client.Height()), -1, TitleColor());
    HLine(c, lc.HighlightColor(), padLeft, client.Width(), 0);
    VLine(c, lc.HighlightColor(), padLeft, 0, client.Height());
    // At least one row counts as shown, matching the row count that DrawGridLines uses.
    const int records = dataLink_->Active() ? std::max(1, dataLink_->RecordCount()) : 1;
    const int lastRow = TitleOffset() + records - 1;
    // The row is capped at RowCount - 1 so the cell asked for always exists.
    const TRect lastCell = CellRect(0, std::min(lastRow, RowCount() - 1));
    if (lastCell.IsEmpty()) return;
    const int bandTop = lastCell.Top + DataRowHeight();
    // There is no band when the last record's row reaches the bottom of the client area.
    if (bandTop >= client.Height()) return;
    // The band starts at x 1, and the highlight drawn down x 1 below gives its left edge.
    FillFixedCell(TRect(1, bandTop, client.Width(), client.Height()), -1, TitleColor());
    const int fixedRight = TCustomGrid::FixedCols() > 0
                               ? CellRect(TCustomGrid::FixedCols() - 1, 0).Left +
                                     ColWidths(TCustomGrid::FixedCols() - 1)
                               : 0;
    HLine(c, lc.FixedColor(), 0, fixedRight, bandTop);
    const bool whiteGrid = IsWhite(Color()) || PaintOptions()->HasBackground();
    // Under the fixed columns the band's top line is fixed-coloured; under the data columns it
    // takes the data or shadow colour by the same white rule as the column lines.
    HLine(c, whiteGrid ? lc.DataColor() : lc.ShadowColor(), fixedRight, padLeft, bandTop);
    HLine(c, lc.HighlightColor(), 1, client.Width(), bandTop + 1);
    VLine(c, lc.HighlightColor(), 1, bandTop + 1, client.Height());
}

// ---- the group field

void TwwCustomDBGrid::ApplyGroupRule(TwwCustomDrawGridCellInfo& Info) {
    // The rule applies only to the group field, whose name is matched without regard to case.
    if (!Info.Field || Info.Field->FieldName().compare(GroupFieldName(), Qt::CaseInsensitive) != 0)
        return;
    const int row = Info.DataRow;
    const QString text = Info.Field->DisplayText();
    // Another buffered record's text is read by making it active for a moment. A row outside the
    // window sets exists to false and gives an empty string.
    auto textAt = [&](int r, bool& exists) {
        exists = r >= 0 && r < dataLink_->RecordCount();
        if (!exists) return QString();
        const int active = dataLink_->ActiveRecord();
        const auto restore = qScopeGuard([this, active] { dataLink_->SetActiveRecord(active); });
        dataLink_->SetActiveRecord(r);
        return Info.Field->DisplayText();
    };
    bool exists = false;
    // A row equal to the one above hides its text and top line, so a run shows its value once: for
    // "A", "A", "B", row 1 shows neither, and row 0 loses its bottom line.
    if (textAt(row - 1, exists) == text && exists) {
        Info.DrawTopLine = false;
        Info.DrawText = false;
    }
    if (textAt(row + 1, exists) == text && exists) Info.DrawBottomLine = false;
}

void TwwCustomDBGrid::DrawGroupEndLine(const TwwCustomDrawGridCellInfo& Info) {
    if (!Info.Field || Info.Field->FieldName().compare(GroupFieldName(), Qt::CaseInsensitive) != 0)
        return;
    const int next = Info.DataRow + 1;
    // The last buffered record never gets an end line, because the record after it is not loaded.
    if (next >= dataLink_->RecordCount()) return;
    const QString text = Info.Field->DisplayText();
    QString following;
    {
        const int active = dataLink_->ActiveRecord();
        const auto restore = qScopeGuard([this, active] { dataLink_->SetActiveRecord(active); });
        dataLink_->SetActiveRecord(next);
        following = Info.Field->DisplayText();
    }
    // A black line marks the bottom of the last row of each run, one pixel above the cell's bottom
    // edge.
    if (following != text)
        HLine(*PaintCanvas(), clBlack, Info.Rect.Left, Info.Rect.Right, Info.Rect.Bottom - 1);
}
