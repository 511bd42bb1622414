// The grid's paint settings: TwwGridPaintOptions (alternating and active-record colours, fast
// record scrolling, the background picture and how it is drawn and blended) and
// TwwGridLineColors (the colours of the grid lines). Both belong to a grid, which they repaint
// when a setting changes.
#pragma once

#include "platform/bitmap.h"
#include "platform/color.h"
#include "platform/object.h"
#include "platform/sets.h"

#include <functional>
#include <memory>

enum TwwAlternatingRowRegion { arrFixedColumns, arrDataColumns, arrActiveDataColumn };
using TwwAlternatingRowRegions = TSet<TwwAlternatingRowRegion>;
enum TwwBackgroundDrawStyle { bdsTile, bdsStretch, bdsTopLeft, bdsCenter };
enum TwwBackgroundOption {
    coFillDataCells,
    coBlendFixedRow,
    coBlendFixedColumn,
    coBlendActiveRecord,
    coBlendAlternatingRow
};
using TwwBackgroundOptions = TSet<TwwBackgroundOption>;

class TwwGridPaintOptions : public TPersistent {
    RAVELDA_CLASS(TwwGridPaintOptions, TPersistent)
public:
    TwwGridPaintOptions();
    ~TwwGridPaintOptions() override;
    void Assign(const TPersistent* Source) override;
    using TPersistent::Assign;

    // clNone: not in use.
    TColor AlternatingRowColor() const { return alternatingRowColor_; }
    void SetAlternatingRowColor(TColor Value);
    TColor ActiveRecordColor() const { return activeRecordColor_; }
    void SetActiveRecordColor(TColor Value);
    TwwAlternatingRowRegions AlternatingRowRegions() const { return alternatingRowRegions_; }
    void SetAlternatingRowRegions(TwwAlternatingRowRegions Value);
    bool FastRecordScrolling() const { return fastRecordScrolling_; }
    void SetFastRecordScrolling(bool Value);
    TBitmap* BackgroundBitmap() const { return backgroundBitmap_.get(); }
    void SetBackgroundBitmap(const TBitmap* Value);
    TwwBackgroundDrawStyle BackgroundDrawStyle() const { return backgroundDrawStyle_; }
    void SetBackgroundDrawStyle(TwwBackgroundDrawStyle Value);
    TwwBackgroundOptions BackgroundOptions() const { return backgroundOptions_; }
    void SetBackgroundOptions(TwwBackgroundOptions Value);

    // A background picture is in use.
    bool HasBackground() const { return !backgroundBitmap_->Empty(); }
    // The blend bitmaps are to be made again before the next paint.
    bool BlendsStale() const { return blendsStale_; }
    void MarkBlendsStale() { blendsStale_ = true; }
    void ClearBlendsStale() { blendsStale_ = false; }
    // The colour blended into the title row and the fixed columns.
    TColor TitleBlendColor() const { return titleBlendColor_; }
    void SetTitleBlendColor(TColor Value) { titleBlendColor_ = Value; }

    // The grid's repaint (set by the grid that owns it).
    std::function<void()> OnChange;

private:
    void Changed(bool Blends);

    TColor alternatingRowColor_ = clNone;
    TColor activeRecordColor_ = clNone;
    TwwAlternatingRowRegions alternatingRowRegions_{arrFixedColumns, arrDataColumns,
                                                    arrActiveDataColumn};
    bool fastRecordScrolling_ = true;
    std::unique_ptr<TBitmap> backgroundBitmap_;
    TwwBackgroundDrawStyle backgroundDrawStyle_ = bdsTile;
    TwwBackgroundOptions backgroundOptions_;
    bool blendsStale_ = true;
    TColor titleBlendColor_ = clBtnFace;
};

class TwwGridLineColors : public TPersistent {
    RAVELDA_CLASS(TwwGridLineColors, TPersistent)
public:
    TwwGridLineColors() = default;
    void Assign(const TPersistent* Source) override;
    using TPersistent::Assign;

    TColor DataColor() const { return dataColor_; }
    void SetDataColor(TColor Value);
    TColor HighlightColor() const { return highlightColor_; }
    void SetHighlightColor(TColor Value);
    TColor ShadowColor() const { return shadowColor_; }
    void SetShadowColor(TColor Value);
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor Value);

    std::function<void()> OnChange;

private:
    void Changed();
    TColor dataColor_ = static_cast<TColor>(0xC0C0C0);
    TColor highlightColor_ = clBtnHighlight;
    TColor shadowColor_ = clBtnShadow;
    TColor fixedColor_ = clBlack;
};

void RegisterPaintOptionEnums();
