// TwwDBGrid: the published surface, the frozen data columns and the settings attributes.
#include "grid/wwdbgrid.h"

#include "data/dataset.h"
#include "data/datasource.h"
#include "data/fields.h"
#include "data/wwtable.h"
#include "grid/wwdbigrd_state.h"
#include "grid/wwgridenums.h"
#include "grid/wwpaintoptions.h"
#include "platform/font.h"
#include "platform/form.h"
#include "platform/imagelist.h"
#include "platform/messagebox.h"
#include "platform/properties.h"
#include "platform/scrollbars.h"
#include "platform/strings.h"

#include <QScopeGuard>

// FileName and SectionName are stored through StoredFileName and StoredSectionName rather than the
// plain getters. The Delimiter default is the value the grid constructor sets.
RAVELDA_DEFINE_CLASS(TwwIniAttributes) {
    c.Property("Enabled", &TwwIniAttributes::Enabled, &TwwIniAttributes::SetEnabled).Default(false);
    c.Property("SaveToRegistry", &TwwIniAttributes::SaveToRegistry,
               &TwwIniAttributes::SetSaveToRegistry)
        .Default(false);
    c.Property("FileName", &TwwIniAttributes::StoredFileName, &TwwIniAttributes::SetFileName);
    c.Property("SectionName", &TwwIniAttributes::StoredSectionName,
               &TwwIniAttributes::SetSectionName);
    c.Property("Delimiter", &TwwIniAttributes::Delimiter, &TwwIniAttributes::SetDelimiter)
        .Default(QStringLiteral(";;"));
    c.Property("CheckNewFields", &TwwIniAttributes::CheckNewFields,
               &TwwIniAttributes::SetCheckNewFields)
        .Default(false);
}

TwwIniAttributes::TwwIniAttributes(TwwDBGrid* Owner) : grid_(Owner) {}

TwwIniAttributes::~TwwIniAttributes() = default;

void TwwIniAttributes::Assign(const TPersistent* Source) {
    // Copies the six settings from another TwwIniAttributes; any other source goes to the base
    // Assign. The owner grid and the form name are not copied, so each copy keeps its own.
    const auto* other = dynamic_cast<const TwwIniAttributes*>(Source);
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    fileName_ = other->fileName_;
    sectionName_ = other->sectionName_;
    delimiter_ = other->delimiter_;
    enabled_ = other->enabled_;
    saveToRegistry_ = other->saveToRegistry_;
    checkNewFields_ = other->checkNewFields_;
}

QString TwwIniAttributes::FileName() const {
    return fileName_;
}

void TwwIniAttributes::SetFileName(const QString& Value) {
    if (Value != fileName_) fileName_ = Value;
}

QString TwwIniAttributes::SectionName() const {
    // An explicit section name wins. Otherwise the result is empty at design time or without an
    // owner grid. At run time it is the form name captured in Loaded followed by the grid's name:
    // form Main and grid Orders give MainOrders.
    if (!sectionName_.isEmpty()) return sectionName_;
    if (!grid_ || grid_->IsDesigning()) return QString();
    return formName_ + grid_->Name();
}

void TwwIniAttributes::SetSectionName(const QString& Value) {
    if (Value != sectionName_) sectionName_ = Value;
}

void TwwIniAttributes::SetDelimiter(const QString& Value) {
    if (Value != delimiter_) delimiter_ = Value;
}

RAVELDA_DEFINE_CLASS(TwwDBGrid) {
    RegisterGridEnums();
    c.Property("ControlInfoInDataset", &TwwDBGrid::ControlInfoInDataset,
               &TwwDBGrid::SetControlInfoInDataset)
        .Default(true);
    c.Property("ControlType", &TwwDBGrid::ControlType, &TwwDBGrid::SetControlType);
    c.Property("PictureMaskFromDataSet", &TwwDBGrid::PictureMaskFromDataSet,
               &TwwDBGrid::SetPictureMaskFromDataSet)
        .Default(true);
    c.Property("PictureMasks", &TwwDBGrid::PictureMasks, &TwwDBGrid::SetPictureMasks);
    c.Property("Selected", &TwwDBGrid::Selected, &TwwDBGrid::SetSelected);
    c.Property("IniAttributes", &TwwDBGrid::IniAttributes, &TwwDBGrid::SetIniAttributes);
    c.Property("TitleColor", &TwwDBGrid::TitleColor, &TwwDBGrid::SetTitleColor)
        .Default(clBtnFace)
        .Idents(QStringLiteral("TColor"));
    c.Event("OnLeftColChanged", &TwwDBGrid::OnLeftColChanged);
    c.Event("OnRowChanged", &TwwDBGrid::OnRowChanged);
    c.Event("OnCellChanged", &TwwDBGrid::OnCellChanged);
    c.Property("FixedCols", &TwwDBGrid::FixedCols, &TwwDBGrid::SetFixedCols).Default(0);
    c.Property("ShowHorzScrollBar", &TwwDBGrid::ShowHorzScrollBar, &TwwDBGrid::SetShowHorzScrollBar)
        .Default(true);
    c.Property("ShowVertScrollBar", &TwwDBGrid::ShowVertScrollBar, &TwwDBGrid::SetShowVertScrollBar)
        .Default(true);
    c.Property("DataSource", &TwwDBGrid::DataSource, &TwwDBGrid::SetDataSource);
    c.Property("EditCalculated", &TwwDBGrid::EditCalculated, &TwwDBGrid::SetEditCalculated)
        .Default(false);
    c.Property("KeyOptions", &TwwDBGrid::KeyOptions, &TwwDBGrid::SetKeyOptions)
        .Default(DefaultGridKeyOptions());
    c.Property("Options", &TwwDBGrid::Options, &TwwDBGrid::SetOptions)
        .Default(DefaultGridOptions());
    c.Property("ReadOnly", &TwwDBGrid::ReadOnly, &TwwDBGrid::SetReadOnly).Default(false);
    c.Property("RowHeightPercent", &TwwDBGrid::RowHeightPercent, &TwwDBGrid::SetRowHeightPercent)
        .Default(100);
    c.Property("TitleAlignment", &TwwDBGrid::TitleAlignment, &TwwDBGrid::SetTitleAlignment)
        .Default(taLeftJustify);
    c.Property("TitleFont", &TwwDBGrid::TitleFont, &TwwDBGrid::SetTitleFont);
    c.Property("TitleLines", &TwwDBGrid::TitleLines, &TwwDBGrid::SetTitleLines).Default(1);
    c.Property("TitleButtons", &TwwDBGrid::TitleButtons, &TwwDBGrid::SetTitleButtons)
        .Default(false);
    c.Property("UseTFields", &TwwDBGrid::UseTFields, &TwwDBGrid::SetUseTFields).Default(true);
    c.Event("OnColEnter", &TwwDBGrid::OnColEnter);
    c.Event("OnColExit", &TwwDBGrid::OnColExit);
    c.Event("OnColumnMoved", &TwwDBGrid::OnColumnMoved);
    c.Event("OnTopRowChanged", &TwwDBGrid::OnTopRowChanged);
    c.Event("OnFieldChanged", &TwwDBGrid::OnFieldChanged);
    c.Event("OnUpdateFooter", &TwwDBGrid::OnUpdateFooter);
    c.Property("DragVertOffset", &TwwDBGrid::DragVertOffset, &TwwDBGrid::SetDragVertOffset)
        .Default(15);
    c.Property("PadColumnStyle", &TwwDBGrid::PadColumnStyle, &TwwDBGrid::SetPadColumnStyle)
        .Default(pcsPadHeaderAndData);
    c.Property("GroupFieldName", &TwwDBGrid::GroupFieldName, &TwwDBGrid::SetGroupFieldName);
    c.Property("LineStyle", &TwwDBGrid::LineStyle, &TwwDBGrid::SetLineStyle).Default(glsDynamic);
    c.Property("LineColors", &TwwDBGrid::LineColors, &TwwDBGrid::SetLineColors);
    c.Property("MemoAttributes", &TwwDBGrid::MemoAttributes, &TwwDBGrid::SetMemoAttributes)
        .Default(TwwMemoAttributes{mSizeable, mWordWrap});
    c.Property("DefaultDrawing", &TwwDBGrid::DefaultDrawing, &TwwDBGrid::SetDefaultDrawing)
        .Default(true);
    c.Property("IndicatorColor", &TwwDBGrid::IndicatorColor, &TwwDBGrid::SetIndicatorColor)
        .Default(icBlack)
        .Stored(false);
    c.Property("IndicatorIconColor", &TwwDBGrid::IndicatorIconColor,
               &TwwDBGrid::SetIndicatorIconColor)
        .Default(clBlack)
        .Idents(QStringLiteral("TColor"));
    c.Property("ImageList", &TwwDBGrid::ImageList, &TwwDBGrid::SetImageList);
    c.Property("TitleImageList", &TwwDBGrid::TitleImageList, &TwwDBGrid::SetTitleImageList);
    c.Property("FooterColor", &TwwDBGrid::FooterColor, &TwwDBGrid::SetFooterColor)
        .Default(clBtnFace)
        .Idents(QStringLiteral("TColor"));
    c.Property("FooterCellColor", &TwwDBGrid::FooterCellColor, &TwwDBGrid::SetFooterCellColor)
        .Default(clBtnFace)
        .Idents(QStringLiteral("TColor"));
    c.Property("FooterHeight", &TwwDBGrid::FooterHeight, &TwwDBGrid::SetFooterHeight).Default(0);
    c.Property("PaintOptions", &TwwDBGrid::PaintOptions, &TwwDBGrid::SetPaintOptions);
    c.Property("HideAllLines", &TwwDBGrid::HideAllLines, &TwwDBGrid::SetHideAllLines)
        .Default(false);
    c.Event("OnCalcCellColors", &TwwDBGrid::OnCalcCellColors);
    c.Event("OnCalcTitleAttributes", &TwwDBGrid::OnCalcTitleAttributes);
    c.Event("OnDrawGroupHeaderCell", &TwwDBGrid::OnDrawGroupHeaderCell);
    c.Event("OnDrawDataCell", &TwwDBGrid::OnDrawDataCell);
    c.Event("OnCalcTitleImage", &TwwDBGrid::OnCalcTitleImage);
    c.Event("OnDrawFooterCell", &TwwDBGrid::OnDrawFooterCell);
    c.Event("OnDrawTitleCell", &TwwDBGrid::OnDrawTitleCell);
    c.Event("OnBeforePaint", &TwwDBGrid::OnBeforePaint);
    c.Event("OnBeforeDrawCell", &TwwDBGrid::OnBeforeDrawCell);
    c.Event("OnAfterDrawCell", &TwwDBGrid::OnAfterDrawCell);
}

TwwDBGrid::TwwDBGrid(TComponent* AOwner)
    : TwwCustomDBGrid(AOwner), iniAttributes_(std::make_unique<TwwIniAttributes>(this)) {
    // Uses the same value as the registered Delimiter default, so a new grid starts with it.
    iniAttributes_->SetDelimiter(QStringLiteral(";;"));
}

TwwDBGrid::~TwwDBGrid() {
    // The grid's Destroying step runs before its owned components are destroyed.
    Destroying();
    DestroyComponents();
}

void TwwDBGrid::Loaded() {
    // The form name is set before the base Loaded runs, so SectionName already sees it for the
    // rest of loading. A grid without a parent form keeps whatever form name it had.
    if (TCustomForm* form = GetParentForm(this)) iniAttributes_->SetFormName(form->Name());
    TwwCustomDBGrid::Loaded();
}

// ---- activation

void TwwDBGrid::ActivationStep() {
    TDataSet* ds = DataSet();
    // activating_ blocks re-entry: a nested call made while this one runs returns at once. Nothing
    // happens without both a data source and a data set.
    if (activating_ || !DataSource() || !ds) return;
    activating_ = true;
    // The guard clears the flag on every exit, exceptions included.
    const auto done = qScopeGuard([this] { activating_ = false; });
    if (Options().Contains(dgProportionalColResize)) LayoutChanged();
    // Custom controls are attached only once loading has finished.
    if (!IsLoading()) AttachCustomControls();
    ds->DisableControls();
    // The data set's controls stay disabled for the rest of the step. This guard, declared after
    // the flag's guard, re-enables them first on any exit.
    const auto enable = qScopeGuard([ds] { ds->EnableControls(); });
    // When control info lives in the data set, its LookupFields, LookupLinks and ControlType
    // string properties go to wwPruneFieldLists.
    if (ControlInfoInDataset())
        wwPruneFieldLists(*ds, GetStringsProp(ds, QStringLiteral("LookupFields")),
                          GetStringsProp(ds, QStringLiteral("LookupLinks")),
                          GetStringsProp(ds, QStringLiteral("ControlType")));
    bool calculated = false;
    // Once a calculated field is found, the short-circuit skips the remaining Calculated calls.
    for (int i = 0; i < ds->FieldCount(); ++i)
        calculated = calculated || ds->Fields(i)->Calculated();
    // Selected is applied only when it has entries. At design time it is always applied, but at
    // run time only when no field is calculated. For example, two Selected lines and one
    // calculated field are applied at design time only.
    if (Selected()->Count() > 0 && (IsDesigning() || !calculated)) ApplySelectedToFields();
}

// ---- frozen columns

void TwwDBGrid::SetFixedCols(int Value) {
    // The value is checked only at design time. A negative value, or one that with an active data
    // set reaches the last column once the indicator offset is added, warns and keeps the old
    // value. With offset 1 and ColCount 5, a value of 4 is refused and 3 is accepted. At run time
    // any value is stored and later tested by FrozenApplies.
    if (IsDesigning()) {
        TDataSet* ds = DataSet();
        if (Value < 0 || (ds && ds->Active() && Value + IndicatorOffset() >= ColCount())) {
            MessageDlg(QStringLiteral("Invalid value for FixedCols"), mtWarning,
                       TMsgDlgButtons{mbOK});
            return;
        }
    }
    fixedCols_ = Value;
    LayoutChanged();
}

bool TwwDBGrid::FrozenApplies() const {
    TDataSet* ds = DataSet();
    // At least one column must stay unfrozen: with offset 1 and 3 frozen, ColCount must exceed 4.
    // An inactive data set means nothing is frozen.
    return ds && ds->Active() && fixedCols_ >= 0 && IndicatorOffset() + fixedCols_ < ColCount();
}

int TwwDBGrid::FrozenDataCols() const {
    // When the conditions fail, no frozen data columns are reported, whatever fixedCols_ holds.
    return FrozenApplies() ? fixedCols_ : 0;
}

void TwwDBGrid::ApplyFrozenColumns() {
    if (!FrozenApplies()) return;
    // The base grid counts the indicator as a fixed column, so the offset is added: 2 frozen data
    // columns beside an indicator become 3 fixed columns.
    const int fixed = IndicatorOffset() + fixedCols_;
    if (fixed != TCustomGrid::FixedCols()) {
        TCustomGrid::SetFixedCols(fixed);
        // With dgFixedEditable, when the left column sits on the first unfixed column, the current
        // column moves to the first data column, just past the indicator.
        if (Options().Contains(dgFixedEditable) && LeftCol() == fixed) SetCol(IndicatorOffset());
    }
    // Every fixed column, the indicator included, leaves the tab order. This runs on each call,
    // even when the count did not change.
    for (int i = 0; i < fixed; ++i)
        SetTabStops(i, false);
}

// ---- painting

void TwwDBGrid::BeforePaintStep() {
    // Without the vertical bar every paint makes sure it stays hidden.
    if (!ShowVertScrollBar()) {
        TScrollInfo none;
        // Only the range part of a default-constructed TScrollInfo is applied.
        none.fMask = SIF_RANGE;
        SetScrollInfo(this, SB_VERT, none, true);
    }
}

// ---- the row-change check also notices a new grid row

void TwwDBGrid::CellChangedStep() {
    // The base step is not extended here; a change of grid row is caught in RowCheckWanted
    // instead.
    TwwCustomDBGrid::CellChangedStep();
}

bool TwwDBGrid::RowCheckWanted() const {
    // The check is also wanted whenever the current row differs from s_->cellChangedRow, even when
    // the base class would not ask for it.
    return TwwCustomDBGrid::RowCheckWanted() || Row() != s_->cellChangedRow;
}
