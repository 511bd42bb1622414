// The base grid: TCustomGrid, a windowed control of ColCount x RowCount cells, the first FixedCols
// columns and FixedRows rows fixed (they never scroll), per-column widths and per-row heights,
// tab stops per column, a current cell, a top-left scrollable cell, scroll bars, column and row
// sizing and column moving with the mouse, and an in-place editor (TInplaceEdit) over the current
// cell. Derived grids override the virtual hooks (DrawCell, SelectCell, TopLeftChanged,
// ColWidthsChanged, ColumnMoved, SizeChanged, the editor hooks) and whatever input they handle
// themselves. Coordinates are client pixels; cells are (column, row).
#pragma once

#include "platform/customcontrol.h"
#include "platform/gridaxis.h"
#include "platform/sets.h"

#include <QString>
#include <memory>
#include <vector>

class QLineEdit;
class TCustomGrid;

enum TGridOption {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking
};
using TGridOptions = TSet<TGridOption>;

enum TGridDrawStateFlag { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateFlag>;

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

struct TGridCoord {
    int X = 0;
    int Y = 0;
    friend constexpr bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend constexpr bool operator==(const TGridRect&, const TGridRect&) = default;
    bool Contains(int ACol, int ARow) const {
        return ACol >= Left && ACol <= Right && ARow >= Top && ARow <= Bottom;
    }
};

// Both axes of a grid as they are now.
struct TGridDrawInfo {
    TGridAxis Horz;
    TGridAxis Vert;
};

// The edit control over the current cell. The grid creates it on first use (CreateEditor) and
// reuses it for every cell; it asks the grid for the cell's text, limit and mask, hands the keys
// it does not use to the grid, and gives its text back through the grid's SetEditText.
class TInplaceEdit : public TWinControl {
    RAVELDA_CLASS(TInplaceEdit, TWinControl)
public:
    explicit TInplaceEdit(TComponent* AOwner);
    ~TInplaceEdit() override;

    TCustomGrid* Grid() const { return grid_; }
    void SetGrid(TCustomGrid* Value) { grid_ = Value; }

    QString Text() const;
    void SetEditText(const QString& Value);
    // 0: no limit.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int Value);
    const QString& EditMask() const { return editMask_; }
    void SetEditMask(const QString& Value) { editMask_ = Value; }
    int SelStart() const;
    int SelLength() const;
    void SetSel(int Start, int Length);
    void SelectAll();
    void Deselect();
    bool Modified() const { return modified_; }
    void SetModified(bool Value) { modified_ = Value; }

    // Fills the editor for the grid's current cell: mask, text, limit (UpdateContents), places it
    // on Rect and shows it.
    virtual void UpdateContents();
    void Move(const TRect& Rect);
    // Hides the editor and leaves the focus with the grid when the editor had it.
    void HideEditor();
    bool EditorVisible() const { return Visible(); }
    // Types a character into the editor as the keyboard would.
    void PostCharacter(QChar Key);

    QLineEdit* LineEdit() const { return edit_; }

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void Resize() override;
    // Sends the key to the grid's own key handling.
    void SendToGrid(Word& Key, TShiftState Shift);
    // Whether the grid allows a change of the text now (its CanEditModify).
    bool EditCanModify();

private:
    friend class TInplaceEditFilter;
    // A key the edit control got: through KeyDown/KeyPress first; true when it was used up.
    bool FilterKey(Word Key, TShiftState Shift, const QString& Text);
    void TextEdited();

    TCustomGrid* grid_ = nullptr;
    QLineEdit* edit_ = nullptr;
    int maxLength_ = 0;
    QString editMask_;
    bool modified_ = false;
    bool settingText_ = false;
};

class TCustomGrid : public TCustomControl {
    RAVELDA_CLASS(TCustomGrid, TCustomControl)
public:
    explicit TCustomGrid(TComponent* AOwner);
    ~TCustomGrid() override;

    // ---- Size.
    int ColCount() const { return colCount_; }
    void SetColCount(int Value);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int Value);
    // Raise EInvalidGridOperation "Fixed column count must be less than column count" (rows
    // likewise) when not below the count.
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int Value);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int Value);
    int DefaultColWidth() const { return defaultColWidth_; }
    // Every column takes the new width.
    void SetDefaultColWidth(int Value);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    // Every row takes the new height.
    void SetDefaultRowHeight(int Value);
    int ColWidths(int Index) const;
    void SetColWidths(int Index, int Value);
    int RowHeights(int Index) const;
    void SetRowHeights(int Index, int Value);
    bool TabStops(int Index) const;
    void SetTabStops(int Index, bool Value);
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int Value);
    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions Value);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle Value);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle Value);
    TRect BorderInsets() const override;

    // ---- The current cell and what is shown.
    int Col() const { return current_.X; }
    void SetCol(int Value);
    int Row() const { return current_.Y; }
    void SetRow(int Value);
    int LeftCol() const { return topLeft_.X; }
    void SetLeftCol(int Value);
    int TopRow() const { return topLeft_.Y; }
    void SetTopRow(int Value);
    TGridRect Selection() const;
    // Fully visible scrollable columns and rows.
    int VisibleColCount() const;
    int VisibleRowCount() const;
    TGridState GridState() const { return gridState_; }

    // ---- Geometry. Cell rectangles exclude the grid line; a cell cut by the window edge ends
    // there; a cell not shown has an empty rectangle.
    TGridDrawInfo CalcDrawInfo() const;
    TRect CellRect(int ACol, int ARow) const;
    // The cell under a client point ((-1, -1) parts where none).
    TGridCoord MouseCoord(int X, int Y) const;
    void MouseToCell(int X, int Y, int& ACol, int& ARow) const;

    // Moves a column with its width and tab stop (the operator's drag ends here); the grid hears
    // ColumnMoved.
    void MoveColumn(int FromIndex, int ToIndex);

    // ---- The in-place editor.
    bool EditorMode() const { return editorMode_; }
    void SetEditorMode(bool Value);
    TInplaceEdit* InplaceEditor() const { return inplaceEdit_; }

    // ---- Hooks of the in-place editor (public: the editor calls them).
    virtual bool CanEditAcceptKey(QChar Key) {
        (void)Key;
        return true;
    }
    virtual bool CanEditModify() { return canEditModify_; }
    virtual QString GetEditText(int ACol, int ARow) {
        (void)ACol;
        (void)ARow;
        return QString();
    }
    virtual void SetEditText(int ACol, int ARow, const QString& Value) {
        (void)ACol;
        (void)ARow;
        (void)Value;
    }
    virtual int GetEditLimit() { return 0; }
    virtual QString GetEditMask(int ACol, int ARow) {
        (void)ACol;
        (void)ARow;
        return QString();
    }
    // The grid's key handling, also for keys the editor passes on.
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    // Typing in an editable grid opens the editor with the character.
    void CharMessage(QChar& Key) override;

    unsigned WantedKeys() const override;

    TNotifyEvent OnTopLeftChanged;

protected:
    // ---- Virtual hooks.
    virtual void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
    // Asked before a cell becomes current; false keeps the old one.
    virtual bool SelectCell(int ACol, int ARow) {
        (void)ACol;
        (void)ARow;
        return true;
    }
    virtual void TopLeftChanged();
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void ColumnMoved(int FromIndex, int ToIndex) {
        (void)FromIndex;
        (void)ToIndex;
    }
    virtual void RowMoved(int FromIndex, int ToIndex) {
        (void)FromIndex;
        (void)ToIndex;
    }
    virtual void SizeChanged(int OldColCount, int OldRowCount) {
        (void)OldColCount;
        (void)OldRowCount;
    }
    virtual bool CanEditShow();
    virtual TInplaceEdit* CreateEditor();
    // The sizing line under a point: gsColSizing or gsRowSizing with the cell it sizes, else
    // gsNormal. Only the title rows size columns, only scrollable columns, only with goColSizing.
    virtual void CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos,
                                 int& SizingOfs) const;

    // ---- Operations for derived grids.
    // Makes (ACol, ARow) current: SelectCell may refuse; MoveAnchor moves the selection's anchor
    // too; Show scrolls the cell into view.
    void MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show);
    void FocusCell(int ACol, int ARow, bool MoveAnchor);
    void MoveRow(int FromIndex, int ToIndex);
    void MoveTopLeft(int ALeft, int ATop);
    void ClampInView(const TGridCoord& Coord);
    void InvalidateCell(int ACol, int ARow);
    void InvalidateCol(int ACol);
    void InvalidateRow(int ARow);
    void InvalidateGrid();
    void InvalidateEditor();
    void ShowEditor();
    void HideEditor();
    // Shows the editor and types Ch into it.
    void ShowEditorChar(QChar Ch);
    void UpdateEdit();
    // Hands the editor's text to SetEditText and hides it.
    void HideEdit();
    void UpdateText();
    void UpdateScrollRange();
    void UpdateScrollPos();
    // The window's focus is on the grid or its editor.
    bool IsActiveControl() const;

    // ---- Painting: Paint draws every cell shown (DrawCell) and the grid lines.
    void Paint() override;
    void PaintWindow(QPainter& painter, const TRect& updateRect) override;
    // Draws the lines of cells [FirstCol..LastCol] x [FirstRow..LastRow] of the default paint.
    void DrawLines(const TGridDrawInfo& Info);

    // ---- Input.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMHScroll(int Code, int Pos) override;
    void WMVScroll(int Code, int Pos) override;
    void DoEnter() override;
    void DoExit() override;
    void Resize() override;
    // Changes the scroll position by a scroll code (column or row numbers).
    void ModifyScrollBar(int Bar, int Code, int Pos);
    // The sizing line of a column or row sizing under way (client x or y), -1 when none.
    int SizingLinePos() const {
        return gridState_ == gsColSizing || gridState_ == gsRowSizing ? sizingPos_ : -1;
    }

    // Editor mode without showing or hiding it.
    void SetEditorModeFlag(bool Value) { editorMode_ = Value; }
    bool canEditModify_ = true;
    int inplaceCol_ = -1;
    int inplaceRow_ = -1;

private:
    friend class TInplaceEdit;
    void ChangeSize(int NewColCount, int NewRowCount);
    void MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show);
    void SelectionMoved(const TGridRect& OldSel);
    void InvalidateRect(const TGridRect& ARect);
    int ColExtent(int Index) const;
    int RowExtent(int Index) const;
    TGridAxis Axis(bool Horizontal) const;
    int LineWidthOf(bool Horizontal) const;
    void StartMoving(int Index, int X, int Y);

    int colCount_ = 5;
    int rowCount_ = 5;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    int gridLineWidth_ = 1;
    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
    std::vector<bool> tabStops_;
    TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    TScrollStyle scrollBars_ = ssBoth;
    TFormBorderStyle borderStyle_ = bsSingle;
    TGridCoord current_{1, 1};
    TGridCoord anchor_{1, 1};
    TGridCoord topLeft_{1, 1};
    TGridState gridState_ = gsNormal;
    int sizingIndex_ = -1;
    int sizingPos_ = 0;
    int sizingOfs_ = 0;
    int moveIndex_ = -1;
    int movePos_ = -1;
    TPoint moveStart_;
    bool editorMode_ = false;
    TInplaceEdit* inplaceEdit_ = nullptr;
    int updatingScrollRange_ = 0;
};
