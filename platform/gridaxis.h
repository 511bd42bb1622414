// One axis of a grid (the columns across, or the rows down), for one position of its scrollable
// part: where each cell lies, which cells are fully visible, and which cell a pixel falls in.
// Plain arithmetic over the cells' extents, no window.
#pragma once

#include <functional>

struct TGridAxis {
    // The pixels a cell takes (without its line).
    std::function<int(int)> Extent;
    // The line after each cell: the grid line width, 0 without lines.
    int EffectiveLineWidth = 0;
    int FixedCellCount = 0;
    // The first scrollable cell shown (the left column or the top row).
    int FirstGridCell = 0;
    int GridCellCount = 0;
    // The client extent, the end of the fixed cells (lines included), the end of the last cell
    // shown (at most the client extent) and of the last fully visible one.
    int GridExtent = 0;
    int FixedBoundary = 0;
    int GridBoundary = 0;
    int FullVisBoundary = 0;
    // The last scrollable cell that is shown whole (its line may be cut); at least the first
    // scrollable cell, as classic grids count one row even in a window too small for it.
    int LastFullVisibleCell = 0;

    static TGridAxis Calc(int CellCount, int FixedCount, int FirstCell, int LineWidth,
                          int ClientExtent, std::function<int(int)> Extent);

    // The fully visible scrollable cells.
    int VisibleCount() const { return LastFullVisibleCell - FirstGridCell + 1; }
    // The last scrollable cell shown at all (whole or cut by the window edge).
    int LastVisibleCell() const;
    // The cell under pixel P; -1 beyond the cells shown.
    int CellAt(int P) const;
    // Where cell Index starts; false when it is not shown (behind the fixed cells, or beyond).
    bool CellStart(int Index, int& Start) const;
    // The highest first scrollable cell that still shows the last cell whole (scroll range end).
    int MaxFirstCell() const;
};
