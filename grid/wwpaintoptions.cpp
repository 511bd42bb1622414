/*
 * Registers the paint-option enumerations once and describes both settings classes to the property
 * registry. The stored defaults equal the member initialisers in the header, so the two must
 * change together. Each setter stores its value and calls Changed; the exception is
 * SetBackgroundBitmap, which hands the picture to the owned bitmap. On TwwGridPaintOptions,
 * Changed can also mark the blend bitmaps stale so the owning grid rebuilds them. Both classes
 * then call OnChange when the grid has set one.
 */
#include "grid/wwpaintoptions.h"

#include "platform/properties.h"

void RegisterPaintOptionEnums() {
    static const bool done = [] {
        RegisterEnum<TwwAlternatingRowRegion>(QStringLiteral("TwwAlternatingRowRegion"),
                                              {QStringLiteral("arrFixedColumns"),
                                               QStringLiteral("arrDataColumns"),
                                               QStringLiteral("arrActiveDataColumn")});
        RegisterEnum<TwwBackgroundDrawStyle>(
            QStringLiteral("TwwBackgroundDrawStyle"),
            {QStringLiteral("bdsTile"), QStringLiteral("bdsStretch"), QStringLiteral("bdsTopLeft"),
             QStringLiteral("bdsCenter")});
        RegisterEnum<TwwBackgroundOption>(
            QStringLiteral("TwwBackgroundOption"),
            {QStringLiteral("coFillDataCells"), QStringLiteral("coBlendFixedRow"),
             QStringLiteral("coBlendFixedColumn"), QStringLiteral("coBlendActiveRecord"),
             QStringLiteral("coBlendAlternatingRow")});
        return true;
    }();
    (void)done;
}

RAVELDA_DEFINE_CLASS(TwwGridPaintOptions) {
    // Called here as well, so the enumeration types these properties use are registered even when
    // RegisterGridEnums has not run.
    RegisterPaintOptionEnums();
    c.Property("AlternatingRowColor", &TwwGridPaintOptions::AlternatingRowColor,
               &TwwGridPaintOptions::SetAlternatingRowColor)
        .Default(clNone)
        .Idents(QStringLiteral("TColor"));
    c.Property("ActiveRecordColor", &TwwGridPaintOptions::ActiveRecordColor,
               &TwwGridPaintOptions::SetActiveRecordColor)
        .Default(clNone)
        .Idents(QStringLiteral("TColor"));
    // The default has all three regions, matching the initialiser of alternatingRowRegions_.
    c.Property("AlternatingRowRegions", &TwwGridPaintOptions::AlternatingRowRegions,
               &TwwGridPaintOptions::SetAlternatingRowRegions)
        .Default(TwwAlternatingRowRegions{arrFixedColumns, arrDataColumns, arrActiveDataColumn});
    c.Property("FastRecordScrolling", &TwwGridPaintOptions::FastRecordScrolling,
               &TwwGridPaintOptions::SetFastRecordScrolling)
        .Default(true);
    c.Property("BackgroundBitmap", &TwwGridPaintOptions::BackgroundBitmap,
               &TwwGridPaintOptions::SetBackgroundBitmap);
    c.Property("BackgroundDrawStyle", &TwwGridPaintOptions::BackgroundDrawStyle,
               &TwwGridPaintOptions::SetBackgroundDrawStyle)
        .Default(bdsTile);
    c.Property("BackgroundOptions", &TwwGridPaintOptions::BackgroundOptions,
               &TwwGridPaintOptions::SetBackgroundOptions)
        .Default(TwwBackgroundOptions{});
}

TwwGridPaintOptions::TwwGridPaintOptions() : backgroundBitmap_(std::make_unique<TBitmap>()) {
    // Any change the bitmap reports counts as a blend change, since the blends are made from the
    // background picture.
    backgroundBitmap_->OnChange = [this](TObject*) { Changed(true); };
}

TwwGridPaintOptions::~TwwGridPaintOptions() = default;

void TwwGridPaintOptions::Assign(const TPersistent* Source) {
    // Any other source, nullptr included, goes to the base Assign.
    const auto* o = dynamic_cast<const TwwGridPaintOptions*>(Source);
    if (!o) {
        TPersistent::Assign(Source);
        return;
    }
    alternatingRowColor_ = o->alternatingRowColor_;
    activeRecordColor_ = o->activeRecordColor_;
    alternatingRowRegions_ = o->alternatingRowRegions_;
    fastRecordScrolling_ = o->fastRecordScrolling_;
    backgroundDrawStyle_ = o->backgroundDrawStyle_;
    backgroundOptions_ = o->backgroundOptions_;
    // titleBlendColor_ is not among the copied settings; it keeps this object's value.
    backgroundBitmap_->Assign(o->backgroundBitmap_.get());
    // OnChange is raised once, after every field is set, so the grid repaints with the complete
    // new settings.
    Changed(true);
}

void TwwGridPaintOptions::Changed(bool Blends) {
    // The flag is only ever set here, never cleared, so Changed(false) cannot cancel a rebuild
    // that is already pending; only ClearBlendsStale clears it.
    if (Blends) blendsStale_ = true;
    // OnChange is empty until the owning grid sets it; changes made before then are stored without
    // notice.
    if (OnChange) OnChange();
}

void TwwGridPaintOptions::SetAlternatingRowColor(TColor Value) {
    alternatingRowColor_ = Value;
    Changed(true);
}

void TwwGridPaintOptions::SetActiveRecordColor(TColor Value) {
    activeRecordColor_ = Value;
    Changed(true);
}

void TwwGridPaintOptions::SetAlternatingRowRegions(TwwAlternatingRowRegions Value) {
    alternatingRowRegions_ = Value;
    Changed(true);
}

void TwwGridPaintOptions::SetFastRecordScrolling(bool Value) {
    fastRecordScrolling_ = Value;
    // False is passed, so the grid repaints but the blend bitmaps are kept.
    Changed(false);
}

void TwwGridPaintOptions::SetBackgroundBitmap(const TBitmap* Value) {
    // There is no direct Changed call here; the change reaches Changed(true) only if the bitmap's
    // Assign raises the OnChange hook set in the constructor.
    backgroundBitmap_->Assign(Value);
}

void TwwGridPaintOptions::SetBackgroundDrawStyle(TwwBackgroundDrawStyle Value) {
    backgroundDrawStyle_ = Value;
    Changed(true);
}

void TwwGridPaintOptions::SetBackgroundOptions(TwwBackgroundOptions Value) {
    backgroundOptions_ = Value;
    Changed(true);
}

RAVELDA_DEFINE_CLASS(TwwGridLineColors) {
    c.Property("DataColor", &TwwGridLineColors::DataColor, &TwwGridLineColors::SetDataColor)
        .Default(static_cast<TColor>(0xC0C0C0))
        .Idents(QStringLiteral("TColor"));
    c.Property("HighlightColor", &TwwGridLineColors::HighlightColor,
               &TwwGridLineColors::SetHighlightColor)
        .Default(clBtnHighlight)
        .Idents(QStringLiteral("TColor"));
    c.Property("ShadowColor", &TwwGridLineColors::ShadowColor, &TwwGridLineColors::SetShadowColor)
        .Default(clBtnShadow)
        .Idents(QStringLiteral("TColor"));
    c.Property("FixedColor", &TwwGridLineColors::FixedColor, &TwwGridLineColors::SetFixedColor)
        .Default(clBlack)
        .Idents(QStringLiteral("TColor"));
}

void TwwGridLineColors::Assign(const TPersistent* Source) {
    const auto* o = dynamic_cast<const TwwGridLineColors*>(Source);
    if (!o) {
        TPersistent::Assign(Source);
        return;
    }
    dataColor_ = o->dataColor_;
    highlightColor_ = o->highlightColor_;
    shadowColor_ = o->shadowColor_;
    fixedColor_ = o->fixedColor_;
    // Line colours carry no blend flag, so any change just calls OnChange.
    Changed();
}

void TwwGridLineColors::Changed() {
    if (OnChange) OnChange();
}

void TwwGridLineColors::SetDataColor(TColor Value) {
    dataColor_ = Value;
    Changed();
}

void TwwGridLineColors::SetHighlightColor(TColor Value) {
    highlightColor_ = Value;
    Changed();
}

void TwwGridLineColors::SetShadowColor(TColor Value) {
    shadowColor_ = Value;
    Changed();
}

void TwwGridLineColors::SetFixedColor(TColor Value) {
    fixedColor_ = Value;
    Changed();
}
