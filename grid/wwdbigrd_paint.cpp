// TwwCustomDBGrid painting: the title row, the indicator column with the current record's arrow,
// the data cells read through the record window, the lines and the pad areas.
#include "data/dataset.h"
#include "data/fields.h"
#include "grid/wwcolumn.h"
#include "grid/wwdbigrd.h"
#include "grid/wwdbigrd_state.h"
#include "grid/wwgriddatalink.h"
#include "platform/canvas.h"
#include "platform/drawing.h"
#include "platform/font.h"

#include <QScopeGuard>
#include <algorithm>

void TwwCustomDBGrid::Paint() {
    TCanvas& c = *Canvas();
    const TGridDrawInfo info = CalcDrawInfo();
    const TRect client = ClientRect();
    const int titles = TitleOffset();
    const int offset = IndicatorOffset();
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(TitleColor());
    c.FillRect(client);
    const int lastCol = info.Horz.LastVisibleCell();
    const int records = dataLink_->Active() ? std::max(dataLink_->RecordCount(), 1) : 1;
    const int lastRow = std::min(info.Vert.LastVisibleCell(), titles + records - 1);
    const bool focused = Focused();
    auto text = [&c](const TRect& r, const QString& s, TAlignment align) {
        TRect t(r.Left + 2, r.Top + 2, r.Right - (align == taRightJustify ? 2 : 0), r.Bottom - 1);
        unsigned format = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
        format |= align == taRightJustify ? DT_RIGHT : align == taCenter ? DT_CENTER : DT_LEFT;
        c.Brush()->SetStyle(bsClear);
        DrawText(c, s, t, format);
        c.Brush()->SetStyle(bsSolid);
    };
    const int active = dataLink_->ActiveRecord();
    const auto restore = qScopeGuard([this, active] {
        if (dataLink_->Active()) dataLink_->SetActiveRecord(active);
    });
    for (int r = 0; r <= lastRow; ++r) {
        const bool titleRow = r < titles;
        if (!titleRow && dataLink_->Active()) dataLink_->SetActiveRecord(r - titles);
        for (int col = 0; col <= lastCol; ++col) {
            const TRect cell = GridCellRect(col, r);
            if (cell.IsEmpty()) continue;
            const int dataCol = col - offset;
            TField* field = dataLink_->Fields(dataCol);
            if (titleRow || col < offset) {
                c.Brush()->SetColor(TitleColor());
                c.FillRect(cell);
                c.Font()->Assign(TitleFont());
                if (titleRow && field) text(cell, field->DisplayLabel(), TitleAlignment());
                if (!titleRow && col < offset && r == Row() && dataLink_->Active()) {
                    // The current record's arrow.
                    const int x = (cell.Right - 6) / 2 + 1;
                    const int y = (2 * cell.Top + DataRowHeight() - 11) / 2;
                    c.Brush()->SetColor(clBlack);
                    c.Pen()->SetColor(clBlack);
                    c.Polygon({{x, y}, {x + 5, y + 5}, {x, y + 10}});
                    s_->lastIndicatorRow = r;
                }
                continue;
            }
            const bool current = col == Col() && r == Row();
            const bool highlight = current && focused;
            c.Brush()->SetColor(highlight ? clHighlight : Color());
            c.FillRect(cell);
            c.Font()->Assign(Font());
            if (highlight) c.Font()->SetColor(clHighlightText);
            if (field && dataLink_->Active() && !DataSet()->IsEmpty())
                text(cell, field->DisplayText(), field->Alignment());
        }
    }
    // Lines between the cells shown.
    const int bottom = std::min(info.Vert.GridBoundary, client.Height());
    for (int col = 0; col <= lastCol; ++col) {
        const TRect cell = CellRect(col, 0);
        if (cell.IsEmpty()) continue;
        c.Brush()->SetColor(col < offset ? clBlack : clSilver);
        c.FillRect(TRect(cell.Left + ColWidths(col), 0, cell.Left + ColWidths(col) + 1, bottom));
    }
    for (int r = 0; r <= lastRow; ++r) {
        const TRect cell = CellRect(0, r);
        if (cell.IsEmpty()) continue;
        const int y = cell.Top + RowHeights(r);
        c.Brush()->SetColor(r < titles ? clBlack : clSilver);
        c.FillRect(TRect(0, y, info.Horz.GridBoundary, y + 1));
    }
}
