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
class TwwColumn;
class TwwGridDataLink;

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

using TwwFieldChangedEvent = std::function<void(TObject* Sender, TField* Field)>;
using TMovedEvent = std::function<void(TObject* Sender, int FromIndex, int ToIndex)>;
using TwwLeftColChangedEvent = std::function<void(TObject* Sender, int NewLeftCol)>;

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
    bool FastRecordScrolling() const { return fastRecordScrolling_; }
    void SetFastRecordScrolling(bool Value) { fastRecordScrolling_ = Value; }
    const QString& GroupFieldName() const { return groupFieldName_; }
    void SetGroupFieldName(const QString& Value);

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
    void Paint() override;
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
    bool fastRecordScrolling_ = true;
    QString groupFieldName_;
    int indicatorWidth_ = 11;
};
