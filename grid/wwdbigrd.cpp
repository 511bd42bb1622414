// TwwCustomDBGrid: construction, the properties and their setters, the options mapping, fonts,
// geometry accessors and the editor's text hooks.
#include "grid/wwdbigrd.h"

#include "data/dataset.h"
#include "data/datasource.h"
#include "data/fields.h"
#include "grid/wwdbigrd_state.h"
#include "grid/wwgriddatalink.h"
#include "grid/wwgridglyphs.h"
#include "grid/wwpaintoptions.h"
#include "grid/wwselected.h"
#include "platform/canvas.h"
#include "platform/font.h"
#include "platform/imagelist.h"
#include "platform/properties.h"
#include "platform/strings.h"

#include <QFontMetrics>
#include <QScopeGuard>
#include <algorithm>

// Holds the grid's construction and teardown, its property setters and the mapping of its own
// options onto the base grid's. Most setters store the value and then pick the cheapest refresh
// that covers it: a full LayoutChanged pass when sizes or columns may move, Invalidate or a
// narrower invalidation when only the picture changes. Sub-objects (paint options, line colours,
// title font, column footers) report changes through the callbacks the constructor installs. The
// title font follows the grid's font through CMParentFontChanged, with the shared copyingTitleFont
// flag keeping that copy from switching ParentFont off. The editor hooks cache the cell text in
// the shared state, where WriteBack later finds it.
RAVELDA_DEFINE_CLASS(TwwCustomDBGrid) {}

// Bits 0, 2-7 and 10-12 are set here: 1+4+8+16+32+64+128+1024+2048+4096 = 7421.
TwwDBGridOptions DefaultGridOptions() {
    return {dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
            dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit, dgWordWrap};
}

TwwDBGridKeyOptions DefaultGridKeyOptions() {
    // dgAllowDelete is bit 1 and dgAllowInsert bit 2, so the mask is 2+4 = 6.
    return {dgAllowDelete, dgAllowInsert};
}

TwwCustomDBGrid::TwwCustomDBGrid(TComponent* AOwner)
    : TCustomGrid(AOwner), s_(std::make_unique<State>(this)),
      dataLink_(std::make_unique<TwwGridDataLink>(this)),
      paintOptions_(std::make_unique<TwwGridPaintOptions>()),
      lineColors_(std::make_unique<TwwGridLineColors>()),
      glyphs_(std::make_unique<TwwGridGlyphs>()), selected_(std::make_unique<TStringList>()),
      controlType_(std::make_unique<TStringList>()), pictureMasks_(std::make_unique<TStringList>()),
      titleFont_(std::make_unique<TFont>()), options_(DefaultGridOptions()),
      keyOptions_(DefaultGridKeyOptions()) {
    // A column footer change repaints only the footer band, not the whole grid.
    s_->columns.OnFooterChanged = [this] { InvalidateFooter(); };
    paintOptions_->OnChange = [this] { Invalidate(); };
    lineColors_->OnChange = [this] { Invalidate(); };
    // This is exactly what ApplyBaseOptions yields for the default options, so the base grid
    // matches options_ without running the mapping here.
    TCustomGrid::SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing,
                             goColMoving, goEditing, goTabs});
    SetColCount(2);
    SetRowCount(2);
    SetScrollBars(ssHorizontal);
    SetColor(clWindow);
    SetParentColor(false);
    // The title font starts as a copy of the grid font. OnChange is hooked only afterwards, so
    // this copy does not reach TitleFontChanged and does not clear ParentFont.
    titleFont_->Assign(Font());
    titleFont_->OnChange = [this](TObject* Sender) { TitleFontChanged(Sender); };
}

TwwCustomDBGrid::~TwwCustomDBGrid() {
    Destroying();
    // The link goes first, so that no notification reaches a grid half gone.
    dataLink_->SetDataSource(nullptr);
    DestroyComponents();
}

// ---- data

TDataSource* TwwCustomDBGrid::DataSource() const {
    return dataLink_->DataSource();
}

TDataSet* TwwCustomDBGrid::DataSet() const {
    return dataLink_->DataSet();
}

void TwwCustomDBGrid::SetDataSource(TDataSource* Value) {
    // Reassigning the same source does nothing, not even the link-active step.
    if (Value == dataLink_->DataSource()) return;
    if (TDataSource* old = dataLink_->DataSource()) old->RemoveFreeNotification(this);
    dataLink_->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
    // Runs for nullptr too, so clearing the source passes the link's inactive state to LinkActive.
    LinkActive(dataLink_->Active());
}

void TwwCustomDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomGrid::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Going through SetDataSource also drops the free notification and reruns the link-active step
    // for the now empty link.
    if (dataLink_ && AComponent == dataLink_->DataSource()) SetDataSource(nullptr);
    if (AComponent == imageList_) imageList_ = nullptr;
    if (AComponent == titleImageList_) titleImageList_ = nullptr;
}

// ---- options

void TwwCustomDBGrid::ApplyBaseOptions() {
    // The set starts empty, so any base option not produced below is cleared, whatever was set on
    // the base grid before.
    TGridOptions base;
    if (options_.Contains(dgColLines)) base << goFixedVertLine << goVertLine;
    if (options_.Contains(dgRowLines)) base << goHorzLine;
    // Fixed horizontal lines depend only on the absence of dgRowLinesDisableFixed, not on
    // dgRowLines.
    if (!options_.Contains(dgRowLinesDisableFixed)) base << goFixedHorzLine;
    if (options_.Contains(dgColumnResize)) base << goColSizing << goColMoving;
    if (options_.Contains(dgRowResize)) base << goRowSizing;
    if (options_.Contains(dgTabs)) base << goTabs;
    if (options_.Contains(dgRowSelect)) base << goRowSelect;
    // Row selection excludes cell editing even when dgEditing is set.
    if (options_.Contains(dgEditing) && !options_.Contains(dgRowSelect)) base << goEditing;
    if (options_.Contains(dgAlwaysShowEditor)) base << goAlwaysShowEditor;
    TCustomGrid::SetOptions(base);
}

void TwwCustomDBGrid::SetOptions(TwwDBGridOptions Value) {
    if (Value == options_) return;
    // The symmetric difference holds the options that flipped either way. For example, adding only
    // dgWordWrap gives {dgWordWrap}: a repaint and no layout pass, since dgWordWrap is not in the
    // layout set.
    const TwwDBGridOptions changed = TwwDBGridOptions::FromMask(Value.Mask() ^ options_.Mask());
    options_ = Value;
    ApplyBaseOptions();
    if (changed.Contains(dgWordWrap)) Invalidate();
    const TwwDBGridOptions layout{dgEditing,
                                  dgAlwaysShowEditor,
                                  dgTitles,
                                  dgIndicator,
                                  dgColLines,
                                  dgRowLines,
                                  dgRowSelect,
                                  dgAlwaysShowSelection,
                                  dgPerfectRowFit,
                                  dgShowFooter,
                                  dgProportionalColResize};
    // Only a flip of an option that alters sizes, offsets or columns costs a layout pass.
    if (!(changed * layout).Empty()) LayoutChanged();
}

void TwwCustomDBGrid::SetEditCalculated(bool Value) {
    if (Value == editCalculated_) return;
    editCalculated_ = Value;
    LayoutChanged();
}

void TwwCustomDBGrid::SetUseTFields(bool Value) {
    if (Value == useTFields_) return;
    useTFields_ = Value;
    LayoutChanged();
}

void TwwCustomDBGrid::SetSelected(const TStrings* Value) {
    selected_->Assign(Value);
}

void TwwCustomDBGrid::SetControlType(const TStrings* Value) {
    controlType_->Assign(Value);
}

void TwwCustomDBGrid::SetPictureMasks(const TStrings* Value) {
    pictureMasks_->Assign(Value);
}

void TwwCustomDBGrid::SetRowHeightPercent(int Value) {
    // For example, passing 0 while the stored value is 150 stores 100 but lays nothing out until
    // the next pass.
    if (Value < 1) {
        rowHeightPercent_ = 100;
        return;
    }
    if (Value == rowHeightPercent_) return;
    rowHeightPercent_ = Value;
    LayoutChanged();
}

void TwwCustomDBGrid::SetTitleLines(int Value) {
    if (Value < 1 || Value == titleLines_) return;
    titleLines_ = Value;
    LayoutChanged();
}

void TwwCustomDBGrid::SetTitleFont(const TFont* Value) {
    titleFont_->Assign(Value);
}

void TwwCustomDBGrid::TitleFontChanged(TObject*) {
    // A title font of its own: the grid's font no longer follows the parent's.
    if (!s_->copyingTitleFont && !IsLoading()) SetParentFont(false);
    // Without titles the font has no row to size, so no layout pass is needed.
    if (options_.Contains(dgTitles)) LayoutChanged();
}

void TwwCustomDBGrid::SetTitleColor(TColor Value) {
    if (Value == titleColor_) return;
    titleColor_ = Value;
    LayoutChanged();
}

void TwwCustomDBGrid::SetTitleAlignment(TAlignment Value) {
    if (Value == titleAlignment_) return;
    titleAlignment_ = Value;
    LayoutChanged();
}

void TwwCustomDBGrid::SetTitleButtons(bool Value) {
    if (Value == titleButtons_) return;
    titleButtons_ = Value;
    InvalidateTitles();
}

void TwwCustomDBGrid::SetShowHorzScrollBar(bool Value) {
    showHorzScrollBar_ = Value;
    // Proportional column resizing counts only without UseTFields. There is no early return, so
    // every call reapplies the scroll bars: true with UseTFields off and dgProportionalColResize
    // set still gives ssNone.
    const bool proportional = !useTFields_ && options_.Contains(dgProportionalColResize);
    SetScrollBars(Value && !proportional ? ssHorizontal : ssNone);
}

void TwwCustomDBGrid::SetShowVertScrollBar(bool Value) {
    if (Value == showVertScrollBar_) return;
    showVertScrollBar_ = Value;
    UpdateScrollBar();
    Invalidate();
}

void TwwCustomDBGrid::SetPadColumnStyle(TwwPadColumnStyle Value) {
    if (Value == padColumnStyle_) return;
    padColumnStyle_ = Value;
    Invalidate();
}

void TwwCustomDBGrid::SetGroupFieldName(const QString& Value) {
    if (Value == groupFieldName_) return;
    groupFieldName_ = Value;
    Invalidate();
}

void TwwCustomDBGrid::SetIndicatorWidth(int Value) {
    if (Value == indicatorWidth_) return;
    indicatorWidth_ = Value;
    LayoutChanged();
}

// ---- painting properties

void TwwCustomDBGrid::SetDefaultDrawing(bool Value) {
    if (Value == defaultDrawing_) return;
    defaultDrawing_ = Value;
    Invalidate();
}

void TwwCustomDBGrid::SetLineStyle(TwwGridLineStyle Value) {
    if (Value == lineStyle_) return;
    lineStyle_ = Value;
    Invalidate();
}

void TwwCustomDBGrid::SetLineColors(const TwwGridLineColors* Value) {
    lineColors_->Assign(Value);
}

void TwwCustomDBGrid::SetHideAllLines(bool Value) {
    if (Value == hideAllLines_) return;
    hideAllLines_ = Value;
    Invalidate();
}

void TwwCustomDBGrid::SetIndicatorColor(TIndicatorColorType Value) {
    indicatorColor_ = Value;
    // There is no equality check, so every call resets the icon colour and replaces any colour set
    // directly through SetIndicatorIconColor.
    SetIndicatorIconColor(Value == icYellow ? static_cast<TColor>(0x00FFFF) : clBlack);
}

void TwwCustomDBGrid::SetIndicatorIconColor(TColor Value) {
    if (Value == indicatorIconColor_) return;
    indicatorIconColor_ = Value;
    // Only the current row is repainted, the row that shows the indicator glyph.
    InvalidateCurrentRow();
}

void TwwCustomDBGrid::SetPaintOptions(const TwwGridPaintOptions* Value) {
    paintOptions_->Assign(Value);
}

bool TwwCustomDBGrid::FastRecordScrolling() const {
    return paintOptions_->FastRecordScrolling();
}

void TwwCustomDBGrid::SetFastRecordScrolling(bool Value) {
    paintOptions_->SetFastRecordScrolling(Value);
}

void TwwCustomDBGrid::SetImageList(TImageList* Value) {
    if (Value == imageList_) return;
    if (imageList_) imageList_->RemoveFreeNotification(this);
    imageList_ = Value;
    if (Value) Value->FreeNotification(this);
    Invalidate();
}

void TwwCustomDBGrid::SetTitleImageList(TImageList* Value) {
    if (Value == titleImageList_) return;
    if (titleImageList_) titleImageList_->RemoveFreeNotification(this);
    titleImageList_ = Value;
    if (Value) Value->FreeNotification(this);
    Invalidate();
}

void TwwCustomDBGrid::CMColorChanged() {
    TCustomGrid::CMColorChanged();
    // Blend bitmaps derived from the old colour must be rebuilt on the next paint.
    paintOptions_->MarkBlendsStale();
}

QString TwwCustomDBGrid::ColumnGroupName(int DataCol) const {
    TField* field = dataLink_->Fields(DataCol);
    const QString name = field ? field->FieldName() : QString();
    for (int i = 0; i < Selected()->Count(); ++i) {
        const TwwSelectedEntry entry = TwwSelectedEntry::Parse(Selected()->Strings(i));
        if (field ? entry.FieldName.compare(name, Qt::CaseInsensitive) == 0 : i == DataCol)
            return entry.GroupName;
    }
    return QString();
}

// ---- fonts

void TwwCustomDBGrid::CMFontChanged() {
    TCustomGrid::CMFontChanged();
    LayoutChanged();
}

void TwwCustomDBGrid::CMParentFontChanged() {
    TCustomGrid::CMParentFontChanged();
    // The title font is synced only while the grid follows its parent's font.
    if (!ParentFont()) return;
    s_->copyingTitleFont = true;
    // The guard clears the flag on every exit from this scope, including an exception from Assign.
    const auto copied = qScopeGuard([this] { s_->copyingTitleFont = false; });
    titleFont_->Assign(Font());
}

int TwwCustomDBGrid::TextHeightOf(const TFont* F) const {
    return QFontMetrics(F->Handle()).height();
}

int TwwCustomDBGrid::ZeroWidth() const {
    return QFontMetrics(Font()->Handle()).horizontalAdvance(QStringLiteral("0"));
}

int TwwCustomDBGrid::TitleWidthOf(const QString& Title) const {
    const QFontMetrics m(titleFont_->Handle());
    int widest = 0;
    // '~' splits a title into lines. Measuring stops at the first empty piece, so "A~~B" measures
    // only "A".
    for (const QString& line : Title.split(QLatin1Char('~'))) {
        if (line.isEmpty()) break;
        widest = std::max(widest, static_cast<int>(m.horizontalAdvance(line)));
    }
    return 4 + widest;
}

// ---- geometry

int TwwCustomDBGrid::TitleOffset() const {
    return s_->titleOffset;
}

int TwwCustomDBGrid::IndicatorOffset() const {
    return s_->indicatorOffset;
}

int TwwCustomDBGrid::RowLineWidth() const {
    return options_.Contains(dgRowLines) || !options_.Contains(dgRowLinesDisableFixed) ? 1 : 0;
}

TRect TwwCustomDBGrid::GridCellRect(int ACol, int ARow) const {
    TRect r = CellRect(ACol, ARow);
    // A cell that is not shown returns its empty rectangle untouched.
    if (r.IsEmpty()) return r;
    r.Right = r.Left + ColWidths(ACol);
    // Title rows keep the height CellRect gives them. Only rows from TitleOffset() on are cut to
    // the data row height.
    if (ARow >= TitleOffset()) r.Bottom = r.Top + DataRowHeight();
    return r;
}

bool TwwCustomDBGrid::Updating() const {
    // A counter, so nested layout sections remain "updating" until the outermost one ends.
    return s_->updateLock > 0;
}

const QString& TwwCustomDBGrid::CachedEditText() const {
    return s_->cachedEditText;
}

// ---- the editor's text

QString TwwCustomDBGrid::GetEditText(int ACol, int) {
    // The grid column is converted to a data column. An inactive link or an unmapped column yields
    // empty text, and that empty text is cached too.
    TField* field = dataLink_->Active() ? dataLink_->Fields(ACol - IndicatorOffset()) : nullptr;
    s_->cachedEditText = field ? field->Text() : QString();
    return s_->cachedEditText;
}

void TwwCustomDBGrid::SetEditText(int, int, const QString& Value) {
    // Nothing reaches the field here. WriteBack later writes the cached text.
    s_->cachedEditText = Value;
}

int TwwCustomDBGrid::GetEditLimit() {
    const TField* field = SelectedField();
    // The limit applies only to string fields, as their Size. Any other field, or no field, gives
    // 0.
    return field && field->DataType() == ftString ? field->Size() : 0;
}

QString TwwCustomDBGrid::GetEditMask(int ACol, int) {
    const TField* field =
        dataLink_->Active() ? dataLink_->Fields(ACol - IndicatorOffset()) : nullptr;
    return field ? field->EditMask() : QString();
}

bool TwwCustomDBGrid::CanEditShow() {
    return TCustomGrid::CanEditShow();
}

void TwwCustomDBGrid::Loaded() {
    TCustomGrid::Loaded();
    // Setters that ran during loading could leave the layout stale, so one full pass follows once
    // all properties are in.
    LayoutChanged();
}
