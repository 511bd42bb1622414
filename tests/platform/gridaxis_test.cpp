// One axis of a grid, without a window: boundaries, the fully visible cells, the cell under a
// pixel and the end of the scroll range.
#include "platform/gridaxis.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TGridAxis Axis(std::vector<int> extents, int fixed, int first, int line, int client) {
    const int count = static_cast<int>(extents.size());
    return TGridAxis::Calc(count, fixed, first, line, client,
                           [extents](int i) { return extents[static_cast<std::size_t>(i)]; });
}

TEST(GridAxis, BoundariesAndTheFullyVisibleCells) {
    struct Case {
        const char* name;
        std::vector<int> extents;
        int fixed, first, line, client;
        int fixedBoundary, gridBoundary, lastFull, visible;
    } cases[] = {
        // A title of 17 and rows of 16 with 1-pixel lines: the fifth row ends at 102, so in 102
        // pixels only its line is cut and it counts as whole; in 101 the row itself is cut.
        {"only the line cut", {17, 16, 16, 16, 16, 16, 16}, 1, 1, 1, 102, 18, 102, 5, 5},
        {"the row cut", {17, 16, 16, 16, 16, 16, 16}, 1, 1, 1, 101, 18, 101, 4, 4},
        {"everything fits", {17, 16, 16}, 1, 1, 1, 100, 18, 52, 2, 2},
        // A window smaller than one row still counts that row.
        {"room for less than a row", {17, 16, 16}, 1, 1, 1, 25, 18, 25, 1, 1},
        {"scrolled: the second scrollable cell first",
         {11, 64, 64, 64, 64},
         1,
         2,
         1,
         150,
         12,
         150,
         3,
         2},
        {"no lines", {10, 10, 10, 10}, 0, 0, 0, 25, 0, 25, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TGridAxis a = Axis(c.extents, c.fixed, c.first, c.line, c.client);
        EXPECT_EQ(a.FixedBoundary, c.fixedBoundary);
        EXPECT_EQ(a.GridBoundary, c.gridBoundary);
        EXPECT_EQ(a.LastFullVisibleCell, c.lastFull);
        EXPECT_EQ(a.VisibleCount(), c.visible);
    }
}

TEST(GridAxis, TheCellUnderAPixelAndWhereACellStarts) {
    // Indicator 11, then columns of 64, 1-pixel lines, the second scrollable column first.
    const TGridAxis a = Axis({11, 64, 64, 64, 64}, 1, 2, 1, 150);
    struct {
        int pixel, cell;
    } under[] = {{0, 0},   {10, 0},  {11, 0},  {12, 2},   {76, 2}, {77, 3},
                 {141, 3}, {142, 4}, {149, 4}, {150, -1}, {-1, -1}};
    for (const auto& u : under)
        EXPECT_EQ(a.CellAt(u.pixel), u.cell) << u.pixel;
    struct {
        int cell;
        bool shown;
        int start;
    } starts[] = {{0, true, 0},  {1, false, 0},  {2, true, 12},
                  {3, true, 77}, {4, true, 142}, {5, false, 0}};
    for (const auto& s : starts) {
        int start = -1;
        EXPECT_EQ(a.CellStart(s.cell, start), s.shown) << s.cell;
        if (s.shown) {
            EXPECT_EQ(start, s.start) << s.cell;
        }
    }
    EXPECT_EQ(a.LastVisibleCell(), 4);
}

TEST(GridAxis, TheScrollRangeEndsWhereTheLastCellIsWhole) {
    // 150 pixels hold the indicator and two whole columns of 64.
    EXPECT_EQ(Axis({11, 64, 64, 64, 64}, 1, 1, 1, 150).MaxFirstCell(), 3);
    // Everything fits: no scrolling.
    EXPECT_EQ(Axis({11, 30, 30}, 1, 1, 1, 150).MaxFirstCell(), 1);
    // A cell wider than the window is the last first cell by itself.
    EXPECT_EQ(Axis({11, 64, 300}, 1, 1, 1, 150).MaxFirstCell(), 2);
}

} // namespace
