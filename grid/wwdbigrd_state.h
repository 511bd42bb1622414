// The data grid's private working state: counters and marks of the layout and the link steps,
// the column list, remembered bookmarks and the cached edit text. Only the grid's own sources
// include it.
#pragma once

#include "data/db.h"
#include "grid/wwcolumn.h"
#include "grid/wwdbigrd.h"

#include <QString>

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
};
