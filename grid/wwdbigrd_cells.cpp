// TwwCustomDBGrid's control cells: the column control cache, and the cells drawn by a content
// painter instead of their text: "Bitmap" (a picture from a blob), "ImageIndex" (an image of
// ImageList chosen by a number), "CheckBox" and attached controls painted into every cell.
#include "common/wwintl.h"
#include "data/dataset.h"
#include "data/fields.h"
#include "data/wwtable.h"
#include "grid/wwdbigrd.h"
#include "grid/wwdbigrd_state.h"
#include "grid/wwgriddatalink.h"
#include "grid/wwpaintoptions.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/drawing.h"
#include "platform/form.h"
#include "platform/imagelist.h"
#include "platform/properties.h"

#include <QPainter>
#include <QScopeGuard>
#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace {

// Matches the four column kinds that use a separate control, ignoring case. BuildControlCache
// looks up an attached control only for these kinds; any other type is kept without a control.
bool IsAttachedType(const QString& type) {
    for (const char* t : {"CustomEdit", "LookupCombo", "Combo", "RichEdit"})
        if (type.compare(QLatin1String(t), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Maps the second Parameters token of a "Bitmap" column to a canvas copy mode by exact,
// case-sensitive text. An empty or unknown name gives the same mode as "Source Copy".
TCopyMode CopyModeOf(const QString& name) {
    static const std::pair<const char*, TCopyMode> modes[] = {
        {"Source Copy", 0x00CC0020},      {"Source Paint", 0x00EE0086},
        {"Source And", 0x008800C6},       {"Source Invert", 0x00660046},
        {"Source Erase", 0x00440328},     {"Not Source Copy", 0x00330008},
        {"Not Source Erase", 0x001100A6}, {"Merge Paint", 0x00BB0226}};
    for (const auto& [text, mode] : modes)
        if (name == QLatin1String(text)) return mode;
    return 0x00CC0020;
}

} // namespace

// The bitmap stored in a picture blob: after an 8-byte header (1, $0100, the length of the rest)
// when the blob starts with one that fits, else from its first byte.
QByteArray wwPictureBlobBitmap(const QByteArray& Blob) {
    // A blob shorter than 8 bytes cannot hold the header, so it is returned whole.
    if (Blob.size() >= 8) {
        const auto* p = reinterpret_cast<const uchar*>(Blob.constData());
        // All three header fields must match, read little-endian. For example, a 108-byte blob
        // whose bytes 4 to 7 hold 100 yields its last 100 bytes, while a stored length of 99
        // returns all 108 bytes unchanged.
        if (qFromLittleEndian<quint16>(p) == 1 && qFromLittleEndian<quint16>(p + 2) == 0x0100 &&
            qFromLittleEndian<quint32>(p + 4) == static_cast<quint32>(Blob.size() - 8))
            return Blob.mid(8);
    }
    return Blob;
}

// ---- the cache

QString TwwCustomDBGrid::ColumnControlType(int ACol, QString* Parameters) const {
    // ACol is a grid column. A column with no field yields an empty type and leaves Parameters
    // untouched.
    TField* field = dataLink_->Fields(ACol - IndicatorOffset());
    if (!field) return QString();
    // The grid's own ControlType list is the default. With ControlInfoInDataset set, a ControlType
    // strings property on the dataset replaces it when the dataset has one.
    const TStrings* list = ControlType();
    if (ControlInfoInDataset() && DataSet())
        if (const TStrings* own = GetStringsProp(DataSet(), QStringLiteral("ControlType")))
            list = own;
    QString kind, parameters;
    // wwControlTypeOf finds the field's entry in the list. With no entry the result is empty and
    // Parameters keeps its old value.
    if (!wwControlTypeOf(list, field->FieldName(), kind, parameters)) return QString();
    if (Parameters) *Parameters = parameters;
    return kind;
}

void TwwCustomDBGrid::BuildControlCache() {
    // Every slot is reset first, so the indicator column and untyped columns keep an empty default
    // item. The cache is indexed by grid column, and DrawControlCell returns false for columns
    // past its size.
    s_->controlCache.assign(static_cast<std::size_t>(ColCount()), TwwCacheColInfoItem{});
    for (int col = IndicatorOffset(); col < ColCount(); ++col) {
        TwwCacheColInfoItem& item = s_->controlCache[static_cast<std::size_t>(col)];
        item.controlType = ColumnControlType(col, &item.parameters);
        if (!IsAttachedType(item.controlType)) continue;
        // Painting into cells needs the second Parameters token to be exactly "T". For example,
        // "x;T" turns it on and "x;t" does not.
        item.paintInCells = wwGetToken(item.parameters, QLatin1Char(';'), 1) == QStringLiteral("T");
        item.attached = AttachedControlOf(col);
        if (!item.attached) {
            // No control to paint or edit with: the column shows its text.
            item.paintInCells = false;
            item.controlType.clear();
        }
    }
}

// ---- dispatch

bool TwwCustomDBGrid::DrawControlCell(int ACol, int ARow, const TRect& ARect,
                                      TGridDrawState AState) {
    TDataSet* ds = DataSet();
    const int dataCol = ACol - IndicatorOffset();
    const int dataRow = ARow - TitleOffset();
    // Title rows and the indicator column give negative data indexes and fall back to ordinary
    // drawing. So does every cell of a closed or missing dataset.
    if (!ds || !ds->Active() || dataRow < 0 || dataCol < 0 || dataCol >= dataLink_->FieldCount())
        return false;
    TField* field = dataLink_->Fields(dataCol);
    if (!field || ACol >= static_cast<int>(s_->controlCache.size())) return false;
    const TwwCacheColInfoItem& item = s_->controlCache[static_cast<std::size_t>(ACol)];
    // Bitmap, ImageIndex and CheckBox are chosen by type alone, case-sensitively. CustomEdit and
    // RichEdit also need an attached control with painting in cells on, so LookupCombo and Combo
    // columns fall through to text.
    enum { None, Bitmap, Image, Check, Attached } kind = None;
    if (item.controlType == QStringLiteral("Bitmap"))
        kind = Bitmap;
    else if (item.controlType == QStringLiteral("ImageIndex"))
        kind = Image;
    else if (item.controlType == QStringLiteral("CheckBox"))
        kind = Check;
    else if ((item.controlType == QStringLiteral("CustomEdit") ||
              item.controlType == QStringLiteral("RichEdit")) &&
             item.attached && item.paintInCells)
        kind = Attached;
    // Returning true tells the caller the cell was painted here; false leaves it to text drawing.
    if (kind == None) return false;
    // The rectangle is rebuilt from the column width and the data row height rather than taken
    // from ARect's right and bottom.
    const TRect cell(ARect.Left, ARect.Top, ARect.Left + ColWidths(ACol),
                     ARect.Top + DataRowHeight());
    // The active record is moved to the painted row so the field returns that row's value. The
    // scope guard puts it back even if a draw step throws.
    const int active = dataLink_->ActiveRecord();
    const auto restore = qScopeGuard([this, active] { dataLink_->SetActiveRecord(active); });
    dataLink_->SetActiveRecord(dataRow);
    switch (kind) {
    case Bitmap:
        // With DrawText off, Bitmap and attached cells are not painted at all yet still count as
        // handled. ImageIndex and CheckBox cells still get their colour step.
        if (s_->cellInfo.DrawText) DrawBitmapCell(field, item.parameters, cell, ARow, AState);
        break;
    case Image:
        DrawImageIndexCell(field, item.parameters, cell, ARow, AState);
        break;
    case Check:
        DrawCheckBoxCell(field, item.parameters, cell, ACol, ARow, AState);
        break;
    case Attached:
        if (s_->cellInfo.DrawText) DrawAttachedCell(item.attached, field, cell, ACol, ARow, AState);
        break;
    case None:
        break;
    }
    return true;
}

// ---- the colour step

bool TwwCustomDBGrid::CellColourStep(TField* Field, const TRect& ACell, int ARow,
                                     TGridDrawState AState) {
    TCanvas& c = *PaintCanvas();
    // Starts from the plain cell colours: the title colour for fixed cells, the grid colour
    // otherwise, and the grid's font.
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(AState.Contains(gdFixed) ? TitleColor() : Color());
    c.Font()->Assign(Font());
    // Records which data cell is being painted and clears the focus-frame flag. The flag is set
    // again below only for the focused cell of a highlighted row.
    s_->paintedCell = {s_->cellInfo.DataCol, s_->cellInfo.DataRow};
    s_->cellFocusFrame = false;
    const bool highlight = HighlightOf(ARow, AState);
    if (highlight) {
        const TColor active = PaintOptions()->ActiveRecordColor();
        // A highlighted row uses the paint options' active record colour, or clHighlight when that
        // colour is clNone. The current cell itself gets clHighlight unless dgRowSelect is on.
        c.Brush()->SetColor(active != clNone ? active : clHighlight);
        if (ARow == Row() && ACell.Left == GridCellRect(Col(), Row()).Left &&
            !Options().Contains(dgRowSelect))
            c.Brush()->SetColor(clHighlight);
        c.Font()->SetColor(clHighlightText);
    }
    // The colour before OnCalcCellColors is kept so the result reports whether the handler changed
    // the brush. Callers use this to decide whether to fill the cell, since only highlighted cells
    // are filled here.
    const TColor chosen = c.Brush()->Color();
    Fire(OnCalcCellColors, this, Field, AState, highlight, c.Font(), c.Brush());
    const bool changed = c.Brush()->Color() != chosen;
    if (highlight) c.FillRect(ACell);
    const TCustomForm* form = GetParentForm(this);
    // The focus frame is wanted only outside design mode, when the grid is its form's active
    // control or has no form, and without row select. DrawImageIndexCell reads this flag.
    if (highlight && !IsDesigning() && (!form || form->ActiveControl() == this) &&
        !Options().Contains(dgRowSelect))
        s_->cellFocusFrame = true;
    return changed;
}

// ---- "Bitmap"

void TwwCustomDBGrid::DrawBitmapCell(TField* Field, const QString& Parameters, const TRect& R,
                                     int ARow, TGridDrawState AState) {
    TCanvas& c = *PaintCanvas();
    TField* picture = Field;
    QVariant value;
    // For a lookup field, the picture is fetched from the lookup dataset by this row's key field
    // value. A null or invalid result paints only the background.
    if (Field->Lookup() && Field->LookupDataSet()) {
        const QVariant key = DataSet()->FieldByName(Field->KeyFields())->Value();
        value = Field->LookupDataSet()->Lookup(Field->LookupKeyFields(), key,
                                               Field->LookupResultField());
        if (value.isNull() || !value.isValid()) {
            CellColourStep(Field, R, ARow, AState);
            return;
        }
        // Clearing picture makes the blob come from the looked-up value instead of a field.
        picture = nullptr;
    } else if (Field->Calculated()) {
        // Pictures of calculated fields come from a lookup table this grid does not open.
        CellColourStep(Field, R, ARow, AState);
        return;
    }
    // The row being inserted has nothing stored yet.
    if (picture && DataSet()->State() == dsInsert && ARow == Row()) {
        CellColourStep(Field, R, ARow, AState);
        return;
    }
    const QByteArray blob = picture ? picture->Value().toByteArray() : value.toByteArray();
    TBitmap bitmap;
    // Load failures are swallowed, leaving the bitmap empty so the size check below paints just
    // the background.
    try {
        bitmap.LoadFromData(wwPictureBlobBitmap(blob));
    } catch (const Exception&) {
    }
    if (bitmap.Width() < 1 || bitmap.Height() < 1) {
        CellColourStep(Field, R, ARow, AState);
        return;
    }
    const TCopyMode saved = c.CopyMode();
    // The guard restores the canvas copy mode on every exit from here, including an exception
    // while drawing.
    const auto restore = qScopeGuard([&c, saved] { c.SetCopyMode(saved); });
    // Parameters reads "sizing;copy mode". For example, "Stretch To Fit;Source And" stretches the
    // picture using the Source And mode.
    c.SetCopyMode(CopyModeOf(wwGetToken(Parameters, QLatin1Char(';'), 1)));
    CellColourStep(Field, R, ARow, AState);
    const int W = R.Width(), H = R.Height(), L = R.Left, T = R.Top;
    const int w = bitmap.Width(), h = bitmap.Height();
    // One pixel is left for each grid line when column or row lines are shown.
    const int xIn = Options().Contains(dgColLines) ? 1 : 0;
    const int yIn = Options().Contains(dgRowLines) ? 1 : 0;
    const QString sizing = wwGetToken(Parameters, QLatin1Char(';'), 0);
    const QImage& image = bitmap.Image();
    // An empty or unknown sizing name draws no picture, only the background.
    if (sizing == QStringLiteral("Original Size")) {
        // Copies from the top left, cut to one pixel less than the cell. For example, a 40x30
        // bitmap in a 32x20 cell copies a 31x19 area to a destination one pixel in from the left
        // and top.
        const TRect src(0, 0, std::min(w, W - 1), std::min(h, H - 1));
        c.CopyImage(TRect(L + xIn, T + yIn, L + src.Width() + 1, T + src.Height() + 1), image, src,
                    c.CopyMode());
    } else if (sizing == QStringLiteral("Stretch To Fit")) {
        c.CopyImage(R, image, TRect(0, 0, w, h), c.CopyMode());
    } else if (sizing == QStringLiteral("Fit Height")) {
        // s is the bitmap's width when scaled to the cell height. For example, w=100 and h=50 in a
        // 60x20 cell gives s=40, drawn 40 wide from the whole bitmap; in a 30x20 cell, the left 75
        // source pixels go into 30.
        const int s = w * H / h;
        const int srcW = W < s ? w * W / s : w;
        const int drawnW = W < s ? W : s;
        if (drawnW > 2 && H > 2)
            c.CopyImage(TRect(L + xIn, T, L + drawnW, T + H - yIn), image, TRect(0, 0, srcW, h),
                        c.CopyMode());
    } else if (sizing == QStringLiteral("Fit Width")) {
        // s is the bitmap's height when scaled to the cell width. When s exceeds the cell, only
        // the top of the source is used. For example, w=40 and h=80 in a 20x30 cell gives s=40,
        // then srcH=60 and s=30.
        int s = W * h / w;
        int srcH = h;
        if (H < s) {
            srcH = h * H / s;
            s = H;
        }
        if (W > 2 && s > 2)
            c.CopyImage(TRect(L + xIn, T, L + W, T + s - yIn), image, TRect(0, 0, w, srcH),
                        c.CopyMode());
    }
    // Highlighted cells get a frame in the highlight colour over the picture's edges, and
    // rowLineDrawn is set.
    if (HighlightOf(ARow, AState)) {
        c.Brush()->SetColor(clHighlight);
        c.FrameRect(R);
        s_->rowLineDrawn = true;
    }
}

// ---- "ImageIndex"

void TwwCustomDBGrid::DrawImageIndexCell(TField* Field, const QString& Parameters, const TRect& R,
                                         int ARow, TGridDrawState AState) {
    TCanvas& c = *PaintCanvas();
    // This first colour step fills the cell only when OnCalcCellColors changed the brush, so the
    // background is painted even when no image follows.
    if (CellColourStep(Field, R, ARow, AState)) c.FillRect(R);
    const TFieldType type = Field->DataType();
    // Only numeric fields pick an image. Other field types, a grid without ImageList, or DrawText
    // off leave just the background.
    const bool integer =
        type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc;
    const bool floating = type == ftFloat || type == ftCurrency || type == ftBCD;
    if (!(integer || floating) || !ImageList() || !s_->cellInfo.DrawText) return;
    // Runs the colour step again, so OnCalcCellColors fires a second time, before the brush colour
    // is read for the work bitmap.
    CellColourStep(Field, R, ARow, AState);
    const int iw = ImageList()->Width(), ih = ImageList()->Height();
    // The image is drawn into a work bitmap of the image list's size, filled with the cell
    // background, and then copied to the canvas.
    TBitmap work(iw, ih);
    const TwwGridPaintOptions& o = *PaintOptions();
    TColor back = c.Brush()->Color();
    // The alternating row colour replaces the background only when all of these hold: the colour
    // is set, it covers data columns, the row is an alternate one, and the cell is not selected.
    if (o.AlternatingRowColor() != clNone && o.AlternatingRowRegions().Contains(arrDataColumns) &&
        AlternateRow(ARow - TitleOffset()) && !AState.Contains(gdSelected))
        back = o.AlternatingRowColor();
    // The image is centred but never starts above or left of the cell. For example, a 16x16 image
    // in a cell spanning 100 to 130 across starts at 107.
    const TRect target(std::max(R.Left, (R.Left + R.Right - iw) / 2),
                       std::max(R.Top, (R.Top + R.Bottom - ih) / 2), 0, 0);
    const int tw = std::min(iw, R.Width()), th = std::min(ih, R.Height());
    const TRect dest(target.Left, target.Top, target.Left + tw, target.Top + th);
    // Without Shrink To Fit, the image is copied unscaled and cut to two pixels less than the
    // cell. For example, a 16x16 image in a 14-pixel-high cell shows its top 12 rows.
    const TRect source(0, 0, std::min(R.Width() - 2, iw), std::min(R.Height() - 2, ih));
    work.Canvas()->Brush()->SetColor(back);
    work.Canvas()->FillRect(TRect(0, 0, iw, ih));
    if (!Field->IsNull()) {
        const double value = Field->AsFloat();
        // The image index is the field value truncated toward zero, so 3.7 draws image 3. Negative
        // and null values leave the work bitmap blank.
        if (value >= 0)
            ImageList()->Draw(*work.Canvas(), 0, 0, static_cast<int>(std::trunc(value)));
    }
    // Shrink To Fit scales the whole image into dest, which is at most the cell's size.
    if (wwGetToken(Parameters, QLatin1Char(';'), 0) == QStringLiteral("Shrink To Fit"))
        c.CopyImage(dest, work.Image(), TRect(0, 0, iw, ih), cmSrcCopy);
    else
        c.CopyImage(
            TRect(dest.Left, dest.Top, dest.Left + source.Width(), dest.Top + source.Height()),
            work.Image(), source, cmSrcCopy);
    // This flag is set by CellColourStep for the focused cell of a highlighted row. The cell then
    // gets an outline in the highlight colour plus a focus rectangle.
    if (s_->cellFocusFrame) {
        c.Pen()->SetColor(clHighlight);
        c.Brush()->SetStyle(bsClear);
        c.Rectangle(R);
        c.Brush()->SetStyle(bsSolid);
        DrawFocusRect(c, R);
    }
}

// ---- "CheckBox"

void TwwCustomDBGrid::DrawCheckBoxCell(TField* Field, const QString& Parameters, const TRect& R,
                                       int ACol, int ARow, TGridDrawState AState) {
    TCanvas& c = *PaintCanvas();
    // Parameters reads "checked value;unchecked value". The box is checked when the cell text
    // equals the first value, ignoring case, so any other text shows unchecked.
    const QString checkedValue = wwGetToken(Parameters, QLatin1Char(';'), 0);
    const QString uncheckedValue = wwGetToken(Parameters, QLatin1Char(';'), 1);
    QString text;
    // A calculated field named "selected" shows whether the row is multi-selected, as one of the
    // two parameter values, instead of its own text.
    if (Field->Calculated() &&
        Field->FieldName().compare(QStringLiteral("selected"), Qt::CaseInsensitive) == 0)
        text = RowMultiSelected(ARow - TitleOffset()) ? checkedValue : uncheckedValue;
    else
        text = DisplayTextOf(Field);
    if (CellColourStep(Field, R, ARow, AState)) c.FillRect(R);
    if (!s_->cellInfo.DrawText) return;
    // The box is 10 pixels square and centred. Its frame is one pixel larger at the left and top
    // and two at the right and bottom; for a cell spanning 0 to 30, l=10, r=20 and the frame runs
    // from 9 to 22.
    const int l = (R.Left + R.Right - 10) / 2;
    const int t = (R.Top + R.Bottom - 10) / 2;
    const int r = l + 10, b = t + 10;
    const bool checked = text.compare(checkedValue, Qt::CaseInsensitive) == 0;
    TRect frame(l - 1, t - 1, r + 2, b + 2);
    // Read-only columns draw the box as inactive.
    const bool readOnly = ColumnReadOnly(ACol - IndicatorOffset());
    const TwwIntl* intl = wwIntl();
    // Without the intl object, the automatic style is used.
    const TwwCheckBoxInGridStyle style = intl ? intl->CheckBoxInGridStyle() : cbStyleAuto;
    unsigned state = DFCS_BUTTONCHECK;
    if (readOnly) state |= DFCS_INACTIVE;
    // The X-mark style draws the frame unchecked and, when checked, strokes a cross over it with
    // three parallel lines per diagonal.
    if (style == cbStyleXmark) {
        DrawFrameControl(c, frame, DFC_BUTTON, state);
        if (!checked) return;
        c.Pen()->SetColor(clBlack);
        c.Pen()->SetStyle(psSolid);
        const std::pair<TPoint, TPoint> strokes[] = {
            {{r - 2, t + 2}, {l + 1, b - 1}}, {{r - 3, t + 2}, {l + 1, b - 2}},
            {{r - 2, t + 3}, {l + 2, b - 1}}, {{l + 2, t + 2}, {r - 1, b - 1}},
            {{l + 3, t + 2}, {r - 1, b - 2}}, {{l + 2, t + 3}, {r - 2, b - 1}}};
        for (const auto& [from, to] : strokes) {
            c.MoveTo(from.X, from.Y);
            c.LineTo(to.X, to.Y);
        }
        return;
    }
    // Other styles let the frame control draw the check mark, flat for the flat style.
    if (checked) state |= DFCS_CHECKED;
    if (style == cbStyleCheckmarkFlat) state |= DFCS_FLAT;
    DrawFrameControl(c, frame, DFC_BUTTON, state);
}

// ---- attached controls painted into the cells

void TwwCustomDBGrid::DrawAttachedCell(TWinControl* Control, TField* Field, const TRect& R,
                                       int ACol, int ARow, TGridDrawState AState) {
    // A hidden control is painted into the current cell as well; only a visible one is skipped
    // there.
    if (Control->Visible() && ACol == Col() && ARow == Row()) return; // it is there itself
    TCanvas& c = *PaintCanvas();
    CellColourStep(Field, R, ARow, AState);
    try {
        // An exception from OnDrawDataCell ends this cell after its background, without the
        // control's image.
        Fire(OnDrawDataCell, this, R, Field, AState);
    } catch (...) {
        return;
    }
    (void)c;
    // The control renders itself and its children at the cell's top left, clipped to the cell.
    // Save and restore keep the clip from reaching later cells.
    const QPoint at(R.Left, R.Top);
    QPainter& p = c.Painter();
    p.save();
    p.setClipRect(R.toQRect());
    Control->Handle()->render(&p, at, QRegion(0, 0, R.Width(), R.Height()), QWidget::DrawChildren);
    p.restore();
}
