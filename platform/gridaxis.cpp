/*
 * Computes the pixel layout of one grid axis for one scroll position. Calc walks the fixed cells,
 * then the scrollable ones from FirstCell until the client edge, and records the boundaries. The
 * query methods walk Extent again from those boundaries. Each cell takes its extent plus one line.
 */
#include "platform/gridaxis.h"

#include <utility>

TGridAxis TGridAxis::Calc(int CellCount, int FixedCount, int FirstCell, int LineWidth,
                          int ClientExtent, std::function<int(int)> Extent) {
    TGridAxis a;
    a.Extent = std::move(Extent);
    a.EffectiveLineWidth = LineWidth;
    a.FixedCellCount = FixedCount;
    a.FirstGridCell = FirstCell;
    a.GridCellCount = CellCount;
    a.GridExtent = ClientExtent;
    for (int i = 0; i < FixedCount && i < CellCount; ++i)
        a.FixedBoundary += a.Extent(i) + LineWidth;
    a.GridBoundary = a.FixedBoundary;
    a.FullVisBoundary = a.FixedBoundary;
    a.LastFullVisibleCell = FirstCell;
    for (int i = FirstCell; i < CellCount; ++i) {
        a.GridBoundary += a.Extent(i) + LineWidth;
        // A cell counts as whole when only its line is cut.
        if (a.GridBoundary > ClientExtent + LineWidth) {
            a.GridBoundary = ClientExtent;
            break;
        }
        a.LastFullVisibleCell = i;
        a.FullVisBoundary = a.GridBoundary;
    }
    return a;
}

int TGridAxis::LastVisibleCell() const {
    int last = LastFullVisibleCell;
    // In that example space remains after 195, so cell 3 counts as shown.
    if (last + 1 < GridCellCount && FullVisBoundary < GridExtent) ++last;
    return last;
}

int TGridAxis::CellAt(int P) const {
    if (P < 0) return -1;
    if (P < FixedBoundary) {
        int end = 0;
        for (int i = 0; i < FixedCellCount; ++i) {
            end += Extent(i) + EffectiveLineWidth;
            if (P < end) return i;
        }
        return -1;
    }
    if (P >= GridBoundary && P >= FullVisBoundary) return -1;
    int end = FixedBoundary;
    for (int i = FirstGridCell; i < GridCellCount; ++i) {
        end += Extent(i) + EffectiveLineWidth;
        if (P < end) return i;
    }
    return -1;
}

bool TGridAxis::CellStart(int Index, int& Start) const {
    if (Index < 0 || Index >= GridCellCount) return false;
    Start = 0;
    if (Index < FixedCellCount) {
        for (int i = 0; i < Index; ++i)
            Start += Extent(i) + EffectiveLineWidth;
        return true;
    }
    if (Index < FirstGridCell) return false;
    Start = FixedBoundary;
    for (int i = FirstGridCell; i < Index; ++i) {
        Start += Extent(i) + EffectiveLineWidth;
        if (Start >= GridExtent) return false;
    }
    return Start < GridExtent;
}

int TGridAxis::MaxFirstCell() const {
    const int room = GridExtent - FixedBoundary;
    int used = 0;
    int first = GridCellCount - 1;
    for (int i = GridCellCount - 1; i >= FixedCellCount; --i) {
        used += Extent(i) + EffectiveLineWidth;
        // With five cells in the same example, room is 135. Cells 4 and 3 use 130 and cell 2
        // reaches 195, which is more than 136, so the result is 3.
        if (used > room + EffectiveLineWidth) break;
        first = i;
    }
    return first < FixedCellCount ? FixedCellCount : first;
}
