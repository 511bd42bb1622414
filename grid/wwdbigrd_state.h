// The data grid's private working state: counters and marks of the layout and the link steps,
// the column list, remembered bookmarks and the cached edit text. Only the grid's own sources
// include it.
#pragma once

#include "data/db.h"
#include "grid/wwcolumn.h"
#include "grid/wwdbigrd.h"

#include "platform/bitmap.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

// One grid column's control: the control type and parameters of its field's ControlType line,
// its attached edit control, whether that control is painted into every cell, and whether the
// first data row's cell was white at the last paint (the lines follow it).
struct TwwCacheColInfoItem {
    QString controlType;
    QString parameters;
    TWinControl* attached = nullptr;
    bool paintInCells = false;
    bool firstRowWhite = true;
};

struct TwwCustomDBGrid::State {
    explicit State(TwwCustomDBGrid* grid) : columns(grid) {}

    // Layout pass re-entry (also raised by the width write-back) and the update counter that
    // keeps width changes made by the layout itself from being written back.
    int layoutLock = 0;
    int updateLock = 0;
    // Record window sizing re-entry.
    bool inRecordWindow = false;
    // Offsets as the last layout pass computed them.
    int titleOffset = 0;
    int indicatorOffset = 0;
    // The client width at the last layout pass and width pass.
    int layoutClientWidth = 0;
    int widthsClientWidth = 0;
    // The visible rows at the last layout pass.
    int visibleRows = 0;

    TwwColumnList columns;

    // The grid row where the indicator glyph was drawn last.
    int lastIndicatorRow = -1;
    // Flipped by every scroll over an odd distance.
    bool rowParity = false;
    TBookmark previousRow;
    TBookmark masterRecord;
    bool footerRefreshPending = false;
    int lastEnteredColumn = -1;
    bool deferredColEnter = false;
    bool inCellChanged = false;
    bool inColExit = false;
    QString cachedEditText;
    // The grid row remembered by the last cell-changed step.
    int cellChangedRow = -1;
    // Set while a scroll moves the dataset by the thumb (the thumb step's own notification).
    bool inThumbStep = false;
    // Set while the grid copies its font into the title font (which is no font of its own).
    bool copyingTitleFont = false;
    // Set while tab traversal moves to another record: no editor re-shows meanwhile.
    bool wrapMark = false;
    // Raised while a column change runs OnColExit.
    bool colExitGuard = false;

    // ---- The paint pass.
    TCanvas* paintCanvas = nullptr;
    TRect paintRect;
    // The persistent off-screen bitmap (gpsBitmapCanvas).
    std::unique_ptr<TBitmap> offscreen;
    int paintPasses = 0;
    TwwCustomDrawGridCellInfo cellInfo;
    bool rowLineDrawn = false;
    std::pair<int, int> paintedCell{-1, -1};
    bool cellBrushWhite = true;
    bool cellFocusFrame = false;
    // The link's active record when the pass began (the row of the indicator arrow).
    int activeBeforePaint = -1;
    // The background picture rendered for the control, and the colours blended into it.
    std::unique_ptr<TBitmap> background, blendActive, blendAlternating, blendTitle, blendFixed;
    std::vector<TwwCacheColInfoItem> controlCache;
};
