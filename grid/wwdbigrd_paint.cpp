// TwwCustomDBGrid painting: the paint request (double-buffered), the paint pass region by
// region, the cell painter with its events, the title, indicator and data cells, the text
// routine and the focus frame.
#include "common/wwintl.h"
#include "data/dataset.h"
#include "data/fields.h"
#include "grid/wwcolumn.h"
#include "grid/wwdbigrd.h"
#include "grid/wwdbigrd_state.h"
#include "grid/wwgriddatalink.h"
#include "grid/wwgridglyphs.h"
#include "grid/wwpaintoptions.h"
#include "grid/wwselected.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/drawing.h"
#include "platform/font.h"
#include "platform/form.h"
#include "platform/imagelist.h"
#include "platform/strings.h"

#include <QPainter>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>

// ---- the paint request

TCanvas* TwwCustomDBGrid::PaintCanvas() const {
    // The paint canvas is non-null only while PaintWindow runs; the scope guard there clears it.
    return s_->paintCanvas;
}

TCanvas* TwwCustomDBGrid::Canvas() const {
    // Outside a paint request, drawing falls back to the grid's own canvas.
    return s_->paintCanvas ? s_->paintCanvas : TCustomGrid::Canvas();
}

void TwwCustomDBGrid::PaintWindow(QPainter& painter, const TRect& updateRect) {
    // The footer band lies below the client rectangle the rows use, but is painted here too.
    const int width = ClientWidth();
    // The height includes the footer band, and it sizes both the clip and the memory bitmap.
    const int height = ClientHeight() + FooterBandHeight();
    painter.setClipRect(QRect(0, 0, width, height));
    TRect paint = updateRect;
    // With row lines a row's top line belongs to the cell above.
    if (RowLineWidth() > 0 && paint.Top > 0) --paint.Top;
    // The request is clipped to the grid plus footer. A request lying wholly outside it paints
    // nothing.
    IntersectRect(paint, paint, TRect(0, 0, width, height));
    if (paint.IsEmpty()) return;
    s_->paintRect = paint;
    const TwwIntl* intl = wwIntl();
    // With the bitmap-canvas paint style, one bitmap is kept and resized only when the size
    // changes. Otherwise a new bitmap is made for each request and freed on return.
    const bool persistent = intl && intl->GridPaintStyle() == gpsBitmapCanvas;
    // A memory bitmap as large as the client area for this request, or the grid's own one.
    std::unique_ptr<TBitmap> memory;
    TBitmap* target = nullptr;
    if (persistent) {
        if (!s_->offscreen) s_->offscreen = std::make_unique<TBitmap>();
        if (s_->offscreen->Width() != width || s_->offscreen->Height() != height)
            s_->offscreen->SetSize(width, height);
        target = s_->offscreen.get();
    } else {
        memory = std::make_unique<TBitmap>(width, height);
        target = memory.get();
    }
    s_->paintCanvas = target->Canvas();
    // paintCanvas is reset even if Paint throws, so later Canvas() calls never reach a freed
    // bitmap.
    const auto done = qScopeGuard([this] { s_->paintCanvas = nullptr; });
    // Clipping to the paint rectangle limits drawing to the area that will be copied out.
    target->Canvas()->SetClipRect(paint);
    Paint();
    target->Canvas()->ResetClipRect();
    // Only the paint rectangle is copied to the window; the rest of the bitmap may hold older
    // pixels.
    painter.drawImage(paint.toQRect(), target->Image(), paint.toQRect());
    ++s_->paintPasses;
}

// ---- the paint pass

void TwwCustomDBGrid::Paint() {
    // The paint pass works only inside PaintWindow, because it dereferences the paint canvas
    // without a check.
    TCanvas& c = *PaintCanvas();
    const TRect client = ClientRect();
    const TGridDrawInfo info = CalcDrawInfo();
    BeforePaintStep();
    // Stale blend bitmaps are rebuilt before the background is copied from them.
    if (PaintOptions()->HasBackground() && PaintOptions()->BlendsStale()) MakeBlendBitmaps();
    // The background of the paint rectangle.
    c.Brush()->SetStyle(bsSolid);
    if (PaintOptions()->HasBackground() && s_->background)
        c.CopyImage(s_->paintRect, s_->background->Image(), s_->paintRect, cmSrcCopy);
    else {
        c.Brush()->SetColor(Color());
        c.FillRect(s_->paintRect);
    }
    // With an inactive link, the whole client is first filled in the title colour and the data
    // area is then overpainted in the grid colour, so only the fixed rows and columns keep the
    // title colour.
    if (!dataLink_->Active()) {
        c.Brush()->SetColor(TitleColor());
        c.FillRect(client);
        c.Brush()->SetColor(Color());
        c.FillRect(
            TRect(info.Horz.FixedBoundary, info.Vert.FixedBoundary, client.Right, client.Bottom));
    }
    Fire(OnBeforePaint, this);
    // The cells region by region: the fixed title cells, the scrollable titles, then (with an
    // active link) the fixed cells of the data rows and the scrollable data cells.
    const int fixedCols = TCustomGrid::FixedCols();
    const int fixedRows = FixedRows();
    const int lastCol = info.Horz.LastVisibleCell();
    // The last row is capped at RowCount() - 1 even when more rows would fit on screen.
    const int lastRow = std::min(info.Vert.LastVisibleCell(), RowCount() - 1);
    const TGridRect selection = Selection();
    const bool focused = Focused();
    // DrawGridCell switches the link's active record row by row, so the indicator compares rows
    // against the record that was active before painting.
    s_->activeBeforePaint = dataLink_->Active() ? dataLink_->ActiveRecord() : -1;
    auto region = [&](int col0, int col1, int row0, int row1, bool fixed) {
        for (int r = row0; r <= row1; ++r)
            for (int col = col0; col <= col1; ++col) {
                TRect cell = CellRect(col, r);
                TRect hit;
                if (cell.IsEmpty() || !IntersectRect(hit, cell, s_->paintRect)) continue;
                TGridDrawState state;
                if (fixed) state.Include(gdFixed);
                const bool current = col == Col() && r == Row();
                if (focused && current) state.Include(gdFocused);
                if (selection.Contains(col, r)) state.Include(gdSelected);
                // The current cell is skipped while a visible in-place editor covers it.
                if (current && EditorMode() && InplaceEditor() && InplaceEditor()->EditorVisible())
                    continue;
                // For a column with a group name, the group half of the title is drawn before the
                // cell's own title half.
                if (r < TitleOffset() && col >= IndicatorOffset() &&
                    !ColumnGroupName(col - IndicatorOffset()).isEmpty()) {
                    DrawTitleCell(col, cell, true);
                }
                DrawGridCell(col, r, cell, state);
            }
    };
    // The fixed title cells come first, then the scrolled titles. Data rows are drawn only with an
    // active link.
    region(0, std::min(fixedCols - 1, lastCol), 0, std::min(fixedRows - 1, lastRow), true);
    region(LeftCol(), lastCol, 0, std::min(fixedRows - 1, lastRow), true);
    if (dataLink_->Active()) {
        region(0, std::min(fixedCols - 1, lastCol), fixedRows, lastRow, true);
        region(LeftCol(), lastCol, fixedRows, lastRow, false);
    }
    // Pads are drawn only when the last column is fully visible.
    if (info.Horz.LastFullVisibleCell >= ColCount() - 1) DrawPads();
    DrawGridLines();
    DrawFocusFrame();
    if (Options().Contains(dgShowFooter)) DrawFooter();
}

// ---- the cell painter

void TwwCustomDBGrid::DrawGridCell(int ACol, int ARow, TRect R, TGridDrawState AState) {
    const int dataRow = ARow - TitleOffset();
    const int dataCol = ACol - IndicatorOffset();
    TDataSet* ds = DataSet();
    // Rows past the visible window are skipped, as are rows past the loaded records. An empty data
    // set does not skip rows on the record-count test.
    if (dataRow >= VisibleDataRows()) return;
    if (dataRow >= 0 && ds && ds->Active() && !ds->IsEmpty() && dataRow >= dataLink_->RecordCount())
        return;
    TCanvas& c = *PaintCanvas();
    R.Right = std::min(R.Right, 2 * Width());
    const bool fixed = AState.Contains(gdFixed);
    c.Font()->Assign(fixed ? TitleFont() : Font());
    TwwCustomDrawGridCellInfo& info = s_->cellInfo;
    // The cell info is reset for each cell, so handlers always start from the default flags.
    info = TwwCustomDrawGridCellInfo{};
    info.Rect = R;
    info.Field = dataLink_->Fields(dataCol);
    info.State = AState;
    info.DataCol = ACol < IndicatorOffset() ? -1 : dataCol;
    info.DataRow = dataRow;
    s_->rowLineDrawn = false;
    // The row's record stays the link's active record while the handlers run, and the previous
    // one comes back in every case.
    const int active = dataLink_->ActiveRecord();
    const bool recordRow =
        dataRow >= 0 && dataLink_->Active() && dataRow < dataLink_->RecordCount();
    // The guard restores the link's active record on every exit, including the early return after
    // a control cell and a throwing handler.
    const auto restore = qScopeGuard([this, active, recordRow] {
        if (recordRow) dataLink_->SetActiveRecord(active);
    });
    if (recordRow) dataLink_->SetActiveRecord(dataRow);
    if (!GroupFieldName().isEmpty() || OnBeforeDrawCell) {
        if (recordRow && info.Field) ApplyGroupRule(info);
        Fire(OnBeforeDrawCell, this, &info);
        // Line flags are stored only for data rows 0 to 255. Bit 1 marks no bottom line and bit 2
        // marks no top line, so a handler that clears both gives 3.
        if (dataRow >= 0 && dataRow <= 255) {
            TwwColumn* column = Columns(dataCol);
            std::uint8_t flags = 0;
            if (!info.DrawBottomLine) flags |= 1;
            if (!info.DrawTopLine) flags |= 2;
            column->SetRowFlags(dataRow, flags);
        }
    }
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(fixed ? TitleColor() : Color());
    const bool dataCell = dataRow >= 0 && ACol >= IndicatorOffset() && info.Field;
    if (dataCell) {
        // The background of a frozen cell starts one pixel to the left. When the options disable
        // row lines on fixed cells while row lines are on, it also starts one pixel higher.
        const bool frozen = ACol < TCustomGrid::FixedCols();
        if (info.PaintBackground) {
            if (frozen) {
                TRect r(R.Left - 1, R.Top, R.Right, R.Bottom);
                if (Options().Contains(dgRowLinesDisableFixed) && Options().Contains(dgRowLines))
                    --r.Top;
                FillFixedCell(r, dataRow, TitleColor());
            } else if (!OnBeforePaint) {
                FillDataCell(R, dataRow, Color());
            }
        }
        // When a control cell draws itself, the row line and OnAfterDrawCell still follow, but
        // DrawDataCell is skipped.
        if (DrawControlCell(ACol, ARow, R, AState)) {
            DrawRowLine(R, AState, ACol, ARow);
            Fire(OnAfterDrawCell, this, &info);
            return;
        }
    }
    // Negative data rows are titles, columns before the indicator offset are the indicator, and
    // all other cells are data.
    if (dataRow < 0)
        DrawTitleCell(ACol, R, false);
    else if (ACol < IndicatorOffset())
        DrawIndicatorCell(ARow, R);
    else
        DrawDataCell(ACol, ARow, R, AState);
    if (recordRow && info.Field && !GroupFieldName().isEmpty()) DrawGroupEndLine(info);
    Fire(OnAfterDrawCell, this, &info);
}

// ---- title cells

void TwwCustomDBGrid::DrawTitleCell(int ACol, const TRect& ARect, bool GroupPart) {
    TCanvas& c = *PaintCanvas();
    const int k = ACol - IndicatorOffset();
    // A column exists from the indicator offset on. With TFields it exists only up to the link's
    // field count; without TFields any column index counts.
    const bool hasColumn = k >= 0 && (k < dataLink_->FieldCount() || !UseTFields());
    TAlignment alignment = TitleAlignment();
    TField* field = dataLink_->Fields(k);
    QString label = field ? field->DisplayLabel() : QString();
    QString name;
    // The field name comes from the field. Without TFields and without a field, it is the first
    // token of the matching entry in Selected().
    if (UseTFields() || field)
        name = field ? field->FieldName() : QString();
    else if (k >= 0 && k < Selected()->Count()) {
        int pos = 1;
        name = wwGetToken(Selected()->Strings(k), pos);
    }
    // Without TFields, the label is replaced by the title of the first Selected() entry whose
    // field name matches case-insensitively.
    if (!UseTFields() && hasColumn) {
        for (int i = 0; i < Selected()->Count(); ++i) {
            const TwwSelectedEntry entry = TwwSelectedEntry::Parse(Selected()->Strings(i));
            if (entry.FieldName.compare(name, Qt::CaseInsensitive) == 0) {
                label = entry.Title;
                break;
            }
        }
    }
    TRect r = ARect;
    const QString group = hasColumn ? ColumnGroupName(k) : QString();
    // A group name splits the title in half. For example, a 40-pixel title puts the group in the
    // top 20 pixels and the column title in the bottom 20.
    const int groupHeight = group.isEmpty() ? 0 : r.Height() / 2;
    if (GroupPart) {
        r.Bottom = r.Top + groupHeight;
        name = group;
        alignment = taCenter;
    } else {
        r.Top += groupHeight;
    }
    c.Font()->Assign(TitleFont());
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(TitleColor());
    if (hasColumn) Fire(OnCalcTitleAttributes, this, name, c.Font(), c.Brush(), alignment);
    // When the attribute handler changed the brush, a plain fill uses that colour. Otherwise the
    // standard fixed-cell fill is used, starting one pixel to the left.
    const bool brushChanged = c.Brush()->Color() != TitleColor();
    if (s_->cellInfo.PaintBackground) {
        TRect back = r;
        const int frozenEdge = CalcDrawInfo().Horz.FixedBoundary;
        // The background of a scrolled title never reaches into the frozen columns.
        if (ACol >= TCustomGrid::FixedCols() && back.Left < frozenEdge) back.Left = frozenEdge;
        if (brushChanged) {
            c.FillRect(back);
        } else {
            --back.Left;
            FillFixedCell(back, -1, TitleColor());
        }
    }
    if (!hasColumn) return;
    TRect textRect = r;
    // The image is centred by default. Left or right placement also narrows the text. For example,
    // a 16-pixel image with a margin of 4 on the left starts the text 20 pixels in.
    if (field && !GroupPart && OnCalcTitleImage) {
        TwwTitleImageAttributes image;
        Fire(OnCalcTitleImage, this, field, image);
        if (image.ImageIndex >= 0 && TitleImageList()) {
            const int w = TitleImageList()->Width();
            const int y = r.Top + (r.Height() - TitleImageList()->Height()) / 2;
            int x = r.Left + (r.Width() - w) / 2;
            if (image.Placement == tipLeft) {
                x = r.Left + image.Margin;
                textRect.Left += w + image.Margin;
            } else if (image.Placement == tipRight) {
                x = r.Right - image.Margin - w;
                textRect.Right -= w + image.Margin;
            }
            TitleImageList()->Draw(c, x, y, image.ImageIndex);
        }
    }
    bool defaultDrawing = true;
    if (GroupPart)
        Fire(OnDrawGroupHeaderCell, this, &c, group, r, defaultDrawing);
    else
        Fire(OnDrawTitleCell, this, &c, field, r, defaultDrawing);
    // A handler that clears defaultDrawing takes over the text, and nothing more is drawn here.
    if (!defaultDrawing) return;
    const QString text = GroupPart ? group : label;
    // With more than one title line, each "~" adds a line, so "Unit~Price" counts 2.
    const int lines = TitleLines() == 1 ? 1 : 1 + static_cast<int>(text.count(QLatin1Char('~')));
    const int textHeight = c.TextHeight(QStringLiteral("W"));
    // The text block is centred vertically. For example, a height of 40 with text 13 high on 2
    // lines gives trunc(20 - 13) = 7.
    const int dy = static_cast<int>(std::trunc(r.Height() / 2.0 - textHeight * lines / 2.0));
    // The frozen columns are not painted over by a title that lies partly under them.
    const int frozenEdge = CalcDrawInfo().Horz.FixedBoundary;
    if (ACol >= TCustomGrid::FixedCols() && textRect.Left < frozenEdge) {
        TRect clip = c.ClipRect();
        clip.Left = std::max(clip.Left, frozenEdge);
        c.SetClipRect(clip);
        WriteCellText(textRect, 2, dy, text, alignment, true, false);
        // The clip goes back to the whole paint rectangle, not to the clip that was in force
        // before.
        c.SetClipRect(s_->paintRect);
        return;
    }
    WriteCellText(textRect, 2, dy, text, alignment, true, false);
}

// ---- indicator cells

void TwwCustomDBGrid::DrawIndicatorCell(int ARow, const TRect& ARect) {
    TCanvas& c = *PaintCanvas();
    if (s_->cellInfo.PaintBackground) {
        // The indicator background extends one pixel up, left and down, or not down when the
        // bottom data line is hidden.
        TRect back(ARect.Left - 1, ARect.Top - 1, ARect.Right, ARect.Bottom + 1);
        if (Options().Contains(dgHideBottomDataLine)) --back.Bottom;
        FillFixedCell(back, ARow - TitleOffset(), TitleColor());
    }
    if (!dataLink_->Active()) return;
    const int dataRow = ARow - TitleOffset();
    // This comparison uses the record saved before painting, since the link's active record
    // currently points at this row.
    const bool activeRow = dataRow == s_->activeBeforePaint;
    const TDataSetState state = DataSet()->State();
    const bool multi = Options().Contains(dgMultiSelect) && RowMultiSelected(dataRow);
    int glyph = -1;
    // In edit or insert state, only the active row shows a glyph. In other states the active row
    // shows an arrow, and other rows show the multi-select glyph only when they are selected.
    if (state == dsEdit && activeRow)
        glyph = wwIndicatorEdit;
    else if (state == dsInsert && activeRow)
        glyph = wwIndicatorInsert;
    else if (state != dsEdit && state != dsInsert)
        glyph = activeRow ? (multi ? wwIndicatorMultiArrow : wwIndicatorArrow)
                          : (multi ? wwIndicatorMultiSelect : -1);
    // The row is recorded for Scroll and EditingChanged, which repaint that cell later.
    if (activeRow) s_->lastIndicatorRow = ARow;
    if (glyph < 0) return;
    // The glyph's black pixels in the indicator colour, its white ones transparent.
    QImage image = glyphs_->Indicators()->GetImage(glyph).copy();
    const QRgb colour = ToQColor(IndicatorIconColor()).rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) image.setPixel(x, y, colour);
    // For example, ARect.Right of 12 gives x = 4, and a top of 20 with rows 18 high gives y = (40
    // + 7) / 2 = 23.
    const int x = (ARect.Right - 6) / 2 + 1;
    const int y = (2 * ARect.Top + DataRowHeight() - 11) / 2;
    c.Painter().drawImage(QPoint(x, y), image);
}

// ---- data cells

QString TwwCustomDBGrid::DisplayTextOf(TField* Field) const {
    if (!Field) return QString();
    TDataSet* ds = DataSet();
    // An empty data set that is not inserting shows blank cells.
    if (ds && ds->IsEmpty() && ds->State() != dsInsert) return QString();
    if (Field->DataType() == ftMemo || Field->DataType() == ftFmtMemo) {
        // Memo fields show the placeholder unless grid display is enabled. A DisplayText that
        // throws also falls back to the placeholder.
        if (!MemoAttributes().Contains(mGridShow)) return QStringLiteral("(Memo)");
        try {
            return Field->DisplayText();
        } catch (...) {
            return QStringLiteral("(Memo)");
        }
    }
    return Field->DisplayText();
}

bool TwwCustomDBGrid::HighlightOf(int ARow, TGridDrawState AState) const {
    const int dataRow = ARow - TitleOffset();
    // With multi-select, the highlight depends only on the row's selection, not on focus or the
    // current cell.
    if (Options().Contains(dgMultiSelect)) return RowMultiSelected(dataRow);
    // A set active-record colour highlights every cell of the current row.
    bool highlight = AState.Contains(gdSelected) ||
                     (ARow == Row() && PaintOptions()->ActiveRecordColor() != clNone);
    // Without always-show-selection, nothing is highlighted unless the grid or its editor has
    // focus.
    if (!Options().Contains(dgAlwaysShowSelection) &&
        !(Focused() || (InplaceEditor() && InplaceEditor()->Focused())))
        highlight = false;
    return highlight;
}

void TwwCustomDBGrid::DrawDataCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    TCanvas& c = *PaintCanvas();
    const int dataCol = ACol - IndicatorOffset();
    const int dataRow = ARow - TitleOffset();
    TField* field = dataLink_->Fields(dataCol);
    if (!dataLink_->Active()) return;
    s_->paintedCell = {dataCol, dataRow};
    const QString text = DisplayTextOf(field);
    const bool highlight = HighlightOf(ARow, AState);
    c.Font()->Assign(Font());
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(Color());
    if (highlight) {
        const TColor active = PaintOptions()->ActiveRecordColor();
        c.Brush()->SetColor(active != clNone ? active : clHighlight);
        // Even with an active-record colour, the current cell itself uses the system highlight,
        // unless whole rows are selected.
        if (ACol == Col() && ARow == Row() && !Options().Contains(dgRowSelect))
            c.Brush()->SetColor(clHighlight);
        c.Font()->SetColor(clHighlightText);
    }
    const TColor chosen = c.Brush()->Color();
    Fire(OnCalcCellColors, this, field, AState, highlight, c.Font(), c.Brush());
    // brushChanged compares against the colour chosen before the handler ran, so only a handler's
    // change counts.
    const bool brushChanged = c.Brush()->Color() != chosen;
    s_->cellBrushWhite = ColorToRGB(c.Brush()->Color()) == 0xFFFFFF;
    const TAlignment alignment = field ? field->Alignment() : taLeftJustify;
    if (s_->cellInfo.PaintBackground) {
        // Frozen cells extend one pixel down unless the bottom data line is hidden. Cells on a
        // background image are filled to their rectangle. A default-drawn cell without text is
        // filled one pixel beyond it above and below.
        if (ACol < TCustomGrid::FixedCols()) {
            TRect r = ARect;
            if (!Options().Contains(dgHideBottomDataLine)) ++r.Bottom;
            FillFixedCell(r, dataRow, c.Brush()->Color());
        } else if (PaintOptions()->HasBackground()) {
            FillDataCell(ARect, dataRow, c.Brush()->Color());
        } else if (DefaultDrawing() && !s_->cellInfo.DrawText) {
            FillDataCell(TRect(ARect.Left, ARect.Top - 1, ARect.Right, ARect.Bottom + 1), dataRow,
                         c.Brush()->Color());
        }
    }
    // The text routine fills the cell first only when it is highlighted or the handler changed the
    // brush.
    if (DefaultDrawing() && s_->cellInfo.DrawText) {
        // Text sits one pixel lower when row lines are drawn.
        const int dy = RowLineWidth() > 0 ? 2 : 1;
        WriteCellText(ARect, 2, dy, text, alignment, false, highlight || brushChanged);
    }
    try {
        Fire(OnDrawDataCell, this, ARect, field, AState);
    } catch (...) {
        // A handler's failure spoils one cell, not the paint.
    }
    DrawRowLine(ARect, AState, ACol, ARow);
}

// ---- the text routine

void TwwCustomDBGrid::WriteCellText(const TRect& ARect, int DX, int DY, const QString& Text,
                                    TAlignment Alignment, bool TitleMode, bool Fill) {
    TCanvas& c = *PaintCanvas();
    // Tabs always expand. Title text keeps prefix handling unless TFields are used, while data
    // text never does.
    unsigned format = DT_EXPANDTABS;
    bool wordBreak = false;
    bool ellipsis = false;
    if (TitleMode) {
        ellipsis = true;
        if (UseTFields()) format |= DT_NOPREFIX;
    } else {
        format |= DT_NOPREFIX;
        wordBreak = Options().Contains(dgWordWrap);
        // A single-line row never wraps.
        const int oneLine = c.TextHeight(QStringLiteral("W")) + 3 + 2;
        const bool singleLine = ARect.Height() <= oneLine;
        // With trailing ellipsis on, the ellipsis applies when word wrap is off or the row holds
        // one line; word breaking is used only when no ellipsis applies.
        if (Options().Contains(dgTrailingEllipsis)) ellipsis = !wordBreak || singleLine;
        if (singleLine) wordBreak = false;
    }
    if (TitleMode) {
        // "~" starts a new title line; the lines always break there.
        wordBreak = false;
    }
    if (wordBreak && !ellipsis) format |= DT_WORDBREAK;
    if (ellipsis) format |= DT_END_ELLIPSIS;
    // Text starts DX and DY inside the cell and stops one pixel above its bottom.
    TRect r(ARect.Left + DX, ARect.Top + DY, ARect.Left + ARect.Width(),
            ARect.Top + ARect.Height() - 1);
    switch (Alignment) {
    case taRightJustify:
        format |= DT_RIGHT;
        // Right-aligned text stops 2 pixels inside the cell's right edge.
        r.Right = ARect.Left + ARect.Width() - 2;
        break;
    case taCenter:
        format |= DT_CENTER;
        // Centred text ignores DX unless it is 3 or more, in which case it starts 2 pixels in.
        r.Left = ARect.Left + (DX < 3 ? 0 : 2);
        break;
    default:
        format |= DT_LEFT;
        break;
    }
    if (Fill) c.FillRect(ARect);
    const QString shown =
        TitleMode ? QString(Text).replace(QLatin1Char('~'), QLatin1Char('\n')) : Text;
    // A multi-line title loses the ellipsis.
    if (TitleMode && shown.contains(QLatin1Char('\n'))) format &= ~DT_END_ELLIPSIS;
    const TBrushStyle style = c.Brush()->Style();
    // A clear brush keeps the text from painting its own background. The caller's brush style is
    // restored afterward.
    c.Brush()->SetStyle(bsClear);
    DrawText(c, shown, r, format);
    c.Brush()->SetStyle(style);
}

// ---- the focus frame

void TwwCustomDBGrid::DrawFocusFrame() {
    // The frame is drawn only when the grid is the form's active control and has focus, and not
    // with always-show-editor or row select.
    if (IsDesigning() || !dataLink_->Active()) return;
    const TCustomForm* form = GetParentForm(this);
    if (form && form->ActiveControl() != this) return;
    if (!Focused()) return;
    if (Options().Contains(dgAlwaysShowEditor) || Options().Contains(dgRowSelect)) return;
    const TGridDrawInfo info = CalcDrawInfo();
    const bool frozen = Col() < TCustomGrid::FixedCols();
    // A scrolled column gets no frame when it lies outside the fully visible columns. A frozen
    // column gets one only with fixed-editable.
    if (!frozen && (Col() < LeftCol() || Col() > info.Horz.LastFullVisibleCell)) return;
    if (frozen && !Options().Contains(dgFixedEditable)) return;
    const TRect r = GridCellRect(Col(), Row());
    if (r.IsEmpty()) return;
    TCanvas& c = *PaintCanvas();
    c.Pen()->SetColor(clHighlight);
    c.Pen()->SetStyle(psSolid);
    c.Brush()->SetStyle(bsClear);
    // A highlight-coloured rectangle is drawn first, then the standard focus rectangle over the
    // same cell.
    c.Rectangle(r);
    c.Brush()->SetStyle(bsSolid);
    DrawFocusRect(c, r);
}

// ---- focus repaints

void TwwCustomDBGrid::WMSetFocus() {
    TCustomGrid::WMSetFocus();
    // When an active-record colour is set and selection shows only with focus, the whole row's
    // look depends on focus, so the whole row is repainted. Otherwise only the current cell is.
    if (PaintOptions()->ActiveRecordColor() != clNone && !Options().Contains(dgAlwaysShowSelection))
        InvalidateCurrentRow();
    else
        InvalidateCell(Col(), Row());
}

void TwwCustomDBGrid::WMKillFocus() {
    TCustomGrid::WMKillFocus();
    // Losing focus repaints the current row only when the selection depends on focus.
    if (!Options().Contains(dgAlwaysShowSelection)) InvalidateCurrentRow();
}
