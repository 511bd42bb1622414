// TwwCustomDBGrid: the data grid. It shows the records of a dataset through one TwwGridDataLink
// (wwgriddatalink.h): its data rows are the link's record window, its data columns the fields of
// the link's field map. Vertical movement always moves the dataset and lets the window follow;
// the base grid's top row never changes.
//
// Grid coordinates: grid rows count the title row, grid columns the indicator column;
// data row = grid row - TitleOffset(), data column = grid column - IndicatorOffset().
//
// The class is split over files by concern: wwdbigrd.cpp (construction, properties, options),
// wwdbigrd_link.cpp (what each data link notification does, the record window), _columns.cpp
// (the column model: field map, widths, tab stops, moves, Selected), _layout.cpp (layout pass,
// row heights, scroll bars, scrolling, resizing), _paint.cpp (painting). Its private working
// state lives in wwdbigrd_state.h.
#pragma once

#include "data/db.h"
#include "platform/controltypes.h"
#include "platform/grids.h"
#include "platform/sets.h"

#include <QString>
#include <functional>
#include <memory>

class TDataSource;
class TDataSet;
class TField;
class TFont;
class TStrings;
class TBitmap;
class TBrush;
class TCanvas;
class TImageList;
class TwwColumn;
class TwwGridDataLink;
class TwwGridGlyphs;
class TwwGridLineColors;
class TwwGridPaintOptions;

// The order fixes the stored bits: the default set is 7421.
enum TwwDBGridOption {
    dgEditing,
    dgAlwaysShowEditor,
    dgTitles,
    dgIndicator,
    dgColumnResize,
    dgColLines,
    dgRowLines,
    dgTabs,
    dgRowSelect,
    dgAlwaysShowSelection,
    dgConfirmDelete,
    dgCancelOnExit,
    dgWordWrap,
    dgPerfectRowFit,
    dgMultiSelect,
    dgShowFooter,
    dgFooter3DCells,
    dgNoLimitColSize,
    dgTrailingEllipsis,
    dgShowCellHint,
    dgTabExitsOnLastCol,
    dgDblClickColSizing,
    dgProportionalColResize,
    dgRowResize,
    dgRowLinesDisableFixed,
    dgColLinesDisableFixed,
    dgFixedResizable,
    dgFixedEditable,
    dgFixedProportionalResize,
    dgHideBottomDataLine
};
using TwwDBGridOptions = TSet<TwwDBGridOption>;

enum TwwDBGridKeyOption { dgEnterToTab, dgAllowDelete, dgAllowInsert };
using TwwDBGridKeyOptions = TSet<TwwDBGridKeyOption>;

enum TwwPadColumnStyle { pcsPlain, pcsPadHeader, pcsPadHeaderAndData };
enum TwwGridLineStyle { glsSingle, gls3D, glsDynamic };
enum TIndicatorColorType { icBlack, icYellow };
enum TwwMemoAttribute { mSizeable, mWordWrap, mGridShow, mDisableDialog, mViewOnly };
using TwwMemoAttributes = TSet<TwwMemoAttribute>;

// What the cell painter hands OnBeforeDrawCell and OnAfterDrawCell, refilled for every cell.
struct TwwCustomDrawGridCellInfo {
    TRect Rect;
    TField* Field = nullptr; // nullptr in the indicator column and outside the columns
    TGridDrawState State;
    int DataCol = -1; // -1 in the indicator column
    int DataRow = -1; // -1 in the title row
    bool PaintBackground = true;
    bool DrawTopLine = true;
    bool DrawBottomLine = true;
    bool DrawText = true;
};

// A title's image (OnCalcTitleImage): an image of TitleImageList, placed left, right or in the
// middle, Margin pixels from its edge.
enum TwwTitleImagePlacement { tipLeft, tipRight, tipCenter };
struct TwwTitleImageAttributes {
    int ImageIndex = -1;
    TwwTitleImagePlacement Placement = tipRight;
    int Margin = 3;
};

using TwwFieldChangedEvent = std::function<void(TObject* Sender, TField* Field)>;
using TMovedEvent = std::function<void(TObject* Sender, int FromIndex, int ToIndex)>;
using TwwLeftColChangedEvent = std::function<void(TObject* Sender, int NewLeftCol)>;
using TwwCustomDrawCellEvent =
    std::function<void(TObject* Sender, TwwCustomDrawGridCellInfo* DrawCellInfo)>;
using TCalcTitleAttributesEvent =
    std::function<void(TObject* Sender, const QString& AFieldName, TFont* AFont, TBrush* ABrush,
                       TAlignment& ATitleAlignment)>;
using TwwCalcTitleImageEvent = std::function<void(TObject* Sender, TField* Field,
                                                  TwwTitleImageAttributes& TitleImageAttributes)>;
using TwwDrawTitleCellEvent = std::function<void(TObject* Sender, TCanvas* Canvas, TField* Field,
                                                 TRect Rect, bool& DefaultDrawing)>;
using TwwDrawGroupHeaderCellEvent =
    std::function<void(TObject* Sender, TCanvas* Canvas, const QString& GroupHeaderName, TRect Rect,
                       bool& DefaultDrawing)>;
using TCalcCellColorsEvent =
    std::function<void(TObject* Sender, TField* Field, TGridDrawState State, bool Highlight,
                       TFont* AFont, TBrush* ABrush)>;
using TwwDrawDataCellEvent =
    std::function<void(TObject* Sender, const TRect& Rect, TField* Field, TGridDrawState State)>;
using TDrawFooterCellEvent =
    std::function<void(TObject* Sender, TCanvas* Canvas, TRect FooterCellRect, TField* Field,
                       const QString& FooterText, bool& DefaultDrawing)>;

// The bitmap a picture blob holds: after an 8-byte header (1, $0100 and the length of the rest,
// little-endian) when the blob starts with one whose length fits, else the whole blob.
QByteArray wwPictureBlobBitmap(const QByteArray& Blob);

// The default options (7421) and key options (6).
TwwDBGridOptions DefaultGridOptions();
TwwDBGridKeyOptions DefaultGridKeyOptions();

class TwwCustomDBGrid : public TCustomGrid {
    RAVELDA_CLASS(TwwCustomDBGrid, TCustomGrid)
public:
    explicit TwwCustomDBGrid(TComponent* AOwner);
    ~TwwCustomDBGrid() override;

    // ---- Data.
    TDataSource* DataSource() const;
    // Hands the source to the link, then runs the link-active step with the link's state.
    void SetDataSource(TDataSource* Value);
    TwwGridDataLink* DataLink() const { return dataLink_.get(); }
    // The link's dataset (nullptr without a source).
    TDataSet* DataSet() const;

    // ---- Options and layout properties.
    TwwDBGridOptions Options() const { return options_; }
    void SetOptions(TwwDBGridOptions Value);
    TwwDBGridKeyOptions KeyOptions() const { return keyOptions_; }
    void SetKeyOptions(TwwDBGridKeyOptions Value) { keyOptions_ = Value; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value) { readOnly_ = Value; }
    bool EditCalculated() const { return editCalculated_; }
    void SetEditCalculated(bool Value);
    bool UseTFields() const { return useTFields_; }
    void SetUseTFields(bool Value);
    TStrings* Selected() const { return selected_.get(); }
    void SetSelected(const TStrings* Value);
    TStrings* ControlType() const { return controlType_.get(); }
    void SetControlType(const TStrings* Value);
    TStrings* PictureMasks() const { return pictureMasks_.get(); }
    void SetPictureMasks(const TStrings* Value);
    bool ControlInfoInDataset() const { return controlInfoInDataset_; }
    void SetControlInfoInDataset(bool Value) { controlInfoInDataset_ = Value; }
    bool PictureMaskFromDataSet() const { return pictureMaskFromDataSet_; }
    void SetPictureMaskFromDataSet(bool Value) { pictureMaskFromDataSet_ = Value; }
    int RowHeightPercent() const { return rowHeightPercent_; }
    // A value below 1 resets it to 100 without a layout pass.
    void SetRowHeightPercent(int Value);
    int TitleLines() const { return titleLines_; }
    // Values below 1 are ignored.
    void SetTitleLines(int Value);
    TFont* TitleFont() const { return titleFont_.get(); }
    void SetTitleFont(const TFont* Value);
    TColor TitleColor() const { return titleColor_; }
    void SetTitleColor(TColor Value);
    TAlignment TitleAlignment() const { return titleAlignment_; }
    void SetTitleAlignment(TAlignment Value);
    bool TitleButtons() const { return titleButtons_; }
    void SetTitleButtons(bool Value);
    bool ShowHorzScrollBar() const { return showHorzScrollBar_; }
    void SetShowHorzScrollBar(bool Value);
    bool ShowVertScrollBar() const { return showVertScrollBar_; }
    void SetShowVertScrollBar(bool Value);
    TwwPadColumnStyle PadColumnStyle() const { return padColumnStyle_; }
    void SetPadColumnStyle(TwwPadColumnStyle Value);
    int DragVertOffset() const { return dragVertOffset_; }
    void SetDragVertOffset(int Value) { dragVertOffset_ = Value; }
    // ---- Painting properties.
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool Value);
    TwwGridLineStyle LineStyle() const { return lineStyle_; }
    void SetLineStyle(TwwGridLineStyle Value);
    TwwGridLineColors* LineColors() const { return lineColors_.get(); }
    void SetLineColors(const TwwGridLineColors* Value);
    bool HideAllLines() const { return hideAllLines_; }
    void SetHideAllLines(bool Value);
    TIndicatorColorType IndicatorColor() const { return indicatorColor_; }
    // icYellow makes the glyphs yellow ($00FFFF), icBlack black.
    void SetIndicatorColor(TIndicatorColorType Value);
    TColor IndicatorIconColor() const { return indicatorIconColor_; }
    void SetIndicatorIconColor(TColor Value);
    TwwGridPaintOptions* PaintOptions() const { return paintOptions_.get(); }
    void SetPaintOptions(const TwwGridPaintOptions* Value);
    TImageList* ImageList() const { return imageList_; }
    void SetImageList(TImageList* Value);
    TImageList* TitleImageList() const { return titleImageList_; }
    void SetTitleImageList(TImageList* Value);
    TwwMemoAttributes MemoAttributes() const { return memoAttributes_; }
    void SetMemoAttributes(TwwMemoAttributes Value) { memoAttributes_ = Value; }
    // The footer band (dgShowFooter).
    TColor FooterColor() const { return footerColor_; }
    void SetFooterColor(TColor Value);
    TColor FooterCellColor() const { return footerCellColor_; }
    void SetFooterCellColor(TColor Value);
    int FooterHeight() const { return footerHeight_; }
    // A negative height is stored as 0 (the height follows the font).
    void SetFooterHeight(int Value);
    // The footer band's height (0 without dgShowFooter) and rectangle.
    int FooterBandHeight() const;
    TRect FooterRect() const;
    void InvalidateFooter();
    // The client area less the footer band.
    TRect ClientRect() const override;
    bool FastRecordScrolling() const;
    void SetFastRecordScrolling(bool Value);
    const QString& GroupFieldName() const { return groupFieldName_; }
    void SetGroupFieldName(const QString& Value);

    // The canvas the grid paints on: during a paint pass its memory bitmap, where handlers of the
    // paint events draw too.
    TCanvas* Canvas() const;
    TCanvas* PaintCanvas() const;

    // ---- Geometry the other parts use.
    int TitleOffset() const;
    int IndicatorOffset() const;
    int DataRowHeight() const { return DefaultRowHeight(); }
    // The data rows the client height holds whole, however many records there are.
    int VisibleDataRows() const;
    // 1 with row lines (dgRowLines, or dgRowLinesDisableFixed absent), else 0.
    int RowLineWidth() const;
    int IndicatorWidth() const { return indicatorWidth_; }
    void SetIndicatorWidth(int Value);
    // The cell's rectangle, the right edge at the column's full width and data rows at the data
    // row height; empty when the cell is not shown.
    TRect GridCellRect(int ACol, int ARow) const;

    // ---- The column model.
    // Data columns: the field map's count (UseTFields or a map), else the Selected lines.
    int DataColCount() const;
    // The column record of a data column; the default column (no field) outside the list.
    TwwColumn* Columns(int DataCol) const;
    TwwColumn* ColumnByName(const QString& FieldName) const;
    // The field of the current data column (nullptr when none).
    TField* SelectedField() const;
    // The data column of the current cell (-1 in the indicator column).
    int SelectedIndex() const { return Col() - IndicatorOffset(); }
    // The display width a field has in the grid: the field's (UseTFields) or its Selected line's.
    int ColumnDisplayWidth(int DataCol) const;
    // The group name of a data column (position 5 of its Selected line); empty when none.
    QString ColumnGroupName(int DataCol) const;
    // Sets a column's display width (characters) where the column keeps it, and re-runs the
    // widths.
    void SetColumnDisplayWidth(int DataCol, int Characters);

    // ---- Operations of the layout and the link, for the other parts and tests.
    // The layout pass: offsets, row heights, field map, columns, widths, record window.
    void LayoutChanged();
    void UpdateScrollBar();
    // Sizes a column (grid index) to its widest shown text (the double-click on a title edge).
    void SizeColumnToContent(int ACol);
    // The text that the editor last read or wrote for the current cell.
    const QString& CachedEditText() const;
    // Focus acquisition: true when the grid (or its editor) has the focus afterwards, or cannot
    // take it at all.
    bool AcquireFocus();

    // ---- Events.
    TNotifyEvent OnTopRowChanged;
    TNotifyEvent OnRowChanged;
    TNotifyEvent OnCellChanged;
    TwwFieldChangedEvent OnFieldChanged;
    TNotifyEvent OnUpdateFooter;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;
    TMovedEvent OnColumnMoved;
    TwwLeftColChangedEvent OnLeftColChanged;
    TNotifyEvent OnBeforePaint;
    TwwCustomDrawCellEvent OnBeforeDrawCell;
    TwwCustomDrawCellEvent OnAfterDrawCell;
    TCalcTitleAttributesEvent OnCalcTitleAttributes;
    TwwCalcTitleImageEvent OnCalcTitleImage;
    TwwDrawTitleCellEvent OnDrawTitleCell;
    TwwDrawGroupHeaderCellEvent OnDrawGroupHeaderCell;
    TCalcCellColorsEvent OnCalcCellColors;
    TwwDrawDataCellEvent OnDrawDataCell;
    TDrawFooterCellEvent OnDrawFooterCell;

    // ---- Editor hooks of the base grid.
    QString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const QString& Value) override;
    int GetEditLimit() override;
    QString GetEditMask(int ACol, int ARow) override;

    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    friend class TwwGridDataLink;
    struct State;

    // ---- What the data link's notifications start (the link calls these).
    virtual void LinkActive(bool Value);
    virtual void DataChanged();
    virtual void Scroll(int Distance);
    virtual void EditingChanged();
    virtual void RecordChanged(TField* Field);
    virtual void UpdateData();
    virtual void FocusControl(TField** Field);
    // Escape: reloads unwritten editor text, else asks whether to discard the row's changes.
    void DiscardEdit();
    // Writes the editor's text (the cached edit text) into the current field.
    virtual void WriteBack();
    // The record-changed notification named a field while editing (TwwDBGrid remembers it).
    virtual void FieldChangeNotified() {}
    // Whether the row-change check has anyone to tell.
    virtual bool RowCheckWanted() const;
    // Column selection: writes the pending edit, fires OnColExit and OnColEnter around the move
    // to data column DataCol (clamped), hides and re-shows the editor as the options say.
    void SelectColumn(int DataCol);

    // ---- Steps the parts share.
    // Sizes the record window to the rows that fit and sets the row count.
    void SizeRecordWindow();
    // Makes the grid row of the link's active record current.
    void SyncCurrentRow();
    void RowChangeCheck();
    void FooterCheck();
    void ColEnterStep();
    void InvalidateTitles();
    void InvalidateCurrentRow();

    // ---- Hooks of later concerns (attached edit controls, the frozen columns of TwwDBGrid).
    virtual void HideAttachedControl() {}
    virtual void ApplyFrozenColumns() {}
    // The frozen data columns the base grid keeps fixed after the indicator (TwwDBGrid).
    virtual int FrozenDataCols() const { return 0; }
    virtual void AttachCustomControls() {}
    virtual void ActivationStep() {}
    // The column pass of TwwDBGrid after the widths (tab stops of special calculated columns).
    virtual void AfterColumnWidths() {}
    virtual void CellChangedStep();

    // ---- Base grid hooks.
    void TopLeftChanged() override;
    void ColWidthsChanged() override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void Resize() override;
    void WMVScroll(int Code, int Pos) override;
    void WMHScroll(int Code, int Pos) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    void CMFontChanged() override;
    void CMParentFontChanged() override;
    void CMColorChanged() override;
    void Paint() override;
    void PaintWindow(QPainter& painter, const TRect& updateRect) override;
    void WMSetFocus() override;
    void WMKillFocus() override;

    // ---- Painting (wwdbigrd_paint.cpp, _lines.cpp, _fills.cpp, _cells.cpp, _footer.cpp).
    // Paints one cell: colours, fonts, events, text or content, its row line.
    virtual void DrawGridCell(int ACol, int ARow, TRect ARect, TGridDrawState AState);
    void DrawTitleCell(int ACol, const TRect& ARect, bool GroupPart);
    void DrawIndicatorCell(int ARow, const TRect& ARect);
    void DrawDataCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
    // The text routine: title mode, or data mode for data cells.
    void WriteCellText(const TRect& ARect, int DX, int DY, const QString& Text,
                       TAlignment Alignment, bool TitleMode, bool Fill);
    void DrawFocusFrame();
    // Lines and pads (wwdbigrd_lines.cpp).
    void DrawRowLine(const TRect& ARect, TGridDrawState AState, int ACol, int ARow);
    void DrawGridLines();
    void DrawPads();
    // Fills (wwdbigrd_fills.cpp).
    void FillDataCell(const TRect& ARect, int DataRow, TColor Colour);
    void FillFixedCell(const TRect& ARect, int DataRow, TColor Colour);
    bool AlternateRow(int DataRow) const;
    void MakeBlendBitmaps();
    // Control cells (wwdbigrd_cells.cpp): true when the cell was painted as one.
    bool DrawControlCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
    void BuildControlCache();
    QString ColumnControlType(int ACol, QString* Parameters = nullptr) const;
    // The footer band (wwdbigrd_footer.cpp).
    void DrawFooter();
    // The text a data cell shows for the field of the active record.
    QString DisplayTextOf(TField* Field) const;
    // Whether the cell of the active record is highlighted (state, active-record colour,
    // focus).
    bool HighlightOf(int ARow, TGridDrawState AState) const;
    void DrawFooterCell(int ACol, const TRect& Band);
    // The colours of a control cell (as for text cells); true when OnCalcCellColors changed the
    // brush.
    bool CellColourStep(TField* Field, const TRect& ACell, int ARow, TGridDrawState AState);
    void DrawBitmapCell(TField* Field, const QString& Parameters, const TRect& R, int ARow,
                        TGridDrawState AState);
    void DrawImageIndexCell(TField* Field, const QString& Parameters, const TRect& R, int ARow,
                            TGridDrawState AState);
    void DrawCheckBoxCell(TField* Field, const QString& Parameters, const TRect& R, int ACol,
                          int ARow, TGridDrawState AState);
    void DrawAttachedCell(TWinControl* Control, TField* Field, const TRect& R, int ACol, int ARow,
                          TGridDrawState AState);
    // The group field: equal neighbours share one cell without lines between them.
    void ApplyGroupRule(TwwCustomDrawGridCellInfo& Info);
    void DrawGroupEndLine(const TwwCustomDrawGridCellInfo& Info);
    // The attached edit control of a grid column (TwwDBGrid); none here.
    virtual TWinControl* AttachedControlOf(int ACol) const {
        (void)ACol;
        return nullptr;
    }
    // Whether the record in data row DataRow is multi-selected (TwwDBGrid).
    virtual bool RowMultiSelected(int DataRow) const {
        (void)DataRow;
        return false;
    }
    // TwwDBGrid's first step of every paint.
    virtual void BeforePaintStep() {}
    bool CanEditShow() override;

    // ---- The column model's steps.
    // Whether the column's Selected line marks it read-only ("T").
    bool ColumnReadOnly(int DataCol) const;
    // Selected applied to the fields (UseTFields): hides every field, then shows, orders,
    // labels and sizes those the lines name; then a layout pass.
    void ApplySelectedToFields();
    void BuildFieldMap();
    void BuildColumnList();
    void ColumnWidthPass();
    // Whether the rows and columns are being laid out (width changes are then not written back).
    bool Updating() const;

    // The options mapped onto the base grid's.
    void ApplyBaseOptions();
    void CalcRowHeights();
    int TextHeightOf(const TFont* Font) const;
    int ZeroWidth() const;
    int TitleWidthOf(const QString& Title) const;

    std::unique_ptr<State> s_;

private:
    void TitleFontChanged(TObject* Sender);
    void VerticalLineStep(bool Down);
    // The thumb dragged to TrackPos on a dataset that numbers its records.
    void ThumbStep(int TrackPos);

    std::unique_ptr<TwwGridDataLink> dataLink_;
    std::unique_ptr<TwwGridPaintOptions> paintOptions_;
    std::unique_ptr<TwwGridLineColors> lineColors_;
    std::unique_ptr<TwwGridGlyphs> glyphs_;
    std::unique_ptr<TStrings> selected_;
    std::unique_ptr<TStrings> controlType_;
    std::unique_ptr<TStrings> pictureMasks_;
    std::unique_ptr<TFont> titleFont_;
    TwwDBGridOptions options_;
    TwwDBGridKeyOptions keyOptions_;
    bool readOnly_ = false;
    bool editCalculated_ = false;
    bool useTFields_ = true;
    bool controlInfoInDataset_ = true;
    bool pictureMaskFromDataSet_ = true;
    int rowHeightPercent_ = 100;
    int titleLines_ = 1;
    TColor titleColor_ = clBtnFace;
    TAlignment titleAlignment_ = taLeftJustify;
    bool titleButtons_ = false;
    bool showHorzScrollBar_ = true;
    bool showVertScrollBar_ = true;
    TwwPadColumnStyle padColumnStyle_ = pcsPadHeaderAndData;
    int dragVertOffset_ = 15;
    QString groupFieldName_;
    bool defaultDrawing_ = true;
    TwwGridLineStyle lineStyle_ = glsDynamic;
    bool hideAllLines_ = false;
    TIndicatorColorType indicatorColor_ = icBlack;
    TColor indicatorIconColor_ = clBlack;
    TImageList* imageList_ = nullptr;
    TImageList* titleImageList_ = nullptr;
    TwwMemoAttributes memoAttributes_{mSizeable, mWordWrap};
    TColor footerColor_ = clBtnFace;
    TColor footerCellColor_ = clBtnFace;
    int footerHeight_ = 0;
    int indicatorWidth_ = 11;
};
