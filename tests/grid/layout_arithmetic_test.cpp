// The grid's layout arithmetic without a window: row heights, the values of the vertical bar,
// what an unsequenced thumb means; and the column list.
#include "grid/wwcolumn.h"
#include "grid/wwgridlayout.h"

#include <gtest/gtest.h>

namespace {

using namespace wwGridLayout;

TEST(GridRowHeights, DataAndTitleRows) {
    struct Case {
        const char* name;
        int textHeight, titleTextHeight, lines, rowLine, percent;
        bool parentIsGrid;
        int data, title;
    } cases[] = {
        {"the main window: 8-point text of 13 pixels", 13, 13, 1, 1, 100, false, 16, 17},
        {"RowHeightPercent 150", 13, 13, 1, 1, 150, false, 24, 17},
        {"TitleLines 2", 13, 13, 2, 1, 100, false, 16, 30},
        {"no row lines: one more pixel for the title", 13, 13, 1, 0, 100, false, 15, 18},
        {"a larger title font", 13, 16, 1, 1, 100, false, 16, 20},
        {"a drop-down's titles are data rows high", 13, 20, 2, 1, 100, true, 16, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DataRowHeight(c.textHeight, c.rowLine, c.percent), c.data);
        EXPECT_EQ(
            TitleRowHeight(c.titleTextHeight, c.textHeight, c.lines, c.rowLine, c.parentIsGrid),
            c.title);
    }
}

TEST(GridVerticalBar, SequencedUnsequencedAndCollapsed) {
    struct Case {
        const char* name;
        TBarValues values, expected;
    } cases[] = {
        // 3 records with room for 20 rows: the thumb's position is the record number 1..3.
        {"three records, twenty rows", SequencedBar(3, 20, 2, false), {1, 22, 20, 2, false}},
        {"inserting keeps the position", SequencedBar(3, 20, -1, true), {1, 22, 20, -1, true}},
        {"one record, one row: a full-length thumb",
         CollapsedRange(SequencedBar(1, 1, 1, false)),
         {1, 1001, 1000, 1, false}},
        {"a range of two positions collapses too",
         CollapsedRange(TBarValues{0, 1, 0, 1, false}),
         {1, 1001, 1000, 1, false}},
        {"a wider range stays",
         CollapsedRange(SequencedBar(3, 20, 2, false)),
         {1, 22, 20, 2, false}},
        {"unsequenced at the beginning", UnsequencedBar(true, false), {0, 4, 0, 0, false}},
        {"unsequenced in the middle", UnsequencedBar(false, false), {0, 4, 0, 2, false}},
        {"unsequenced at the end", UnsequencedBar(false, true), {0, 4, 0, 4, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.values, c.expected);
    }
    const TThumbAction actions[] = {taFirst, taPageUp, taNothing, taPageDown, taLast};
    for (int pos = 0; pos <= 4; ++pos)
        EXPECT_EQ(UnsequencedThumb(pos), actions[pos]) << pos;
}

TEST(GridColumnList, TheDefaultColumnAndFooterValuesCarriedByName) {
    TwwColumnList list(nullptr);
    int repaints = 0;
    list.OnFooterChanged = [&] { ++repaints; };
    list.Rebuild({QStringLiteral("Tabella"), QStringLiteral("Chiave")});
    ASSERT_EQ(list.Count(), 2);
    list.At(1)->SetFooterValue(QStringLiteral("1234"));
    list.At(1)->SetFooterValue(QStringLiteral("1234")); // the same text repaints nothing
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(list.ByName(QStringLiteral("CHIAVE")), list.At(1));
    // Outside the list: the default column, which keeps nothing.
    TwwColumn* none = list.At(5);
    EXPECT_EQ(none, list.Default());
    EXPECT_EQ(list.ByName(QStringLiteral("Anno")), list.Default());
    none->SetFooterValue(QStringLiteral("x"));
    EXPECT_EQ(none->FooterValue(), QString());
    // A new list keeps the footer of a column of the same name, wherever it stands now.
    list.Rebuild({QStringLiteral("chiave"), QStringLiteral("Anno")});
    EXPECT_EQ(list.At(0)->FooterValue(), QStringLiteral("1234"));
    EXPECT_EQ(list.At(1)->FooterValue(), QString());
    // Row flags: zero until set, only for rows 0..255.
    EXPECT_EQ(list.At(1)->RowFlags(3), 0);
    list.At(1)->SetRowFlags(3, 2);
    list.At(1)->SetRowFlags(300, 1);
    EXPECT_EQ(list.At(1)->RowFlags(3), 2);
    EXPECT_EQ(list.At(1)->RowFlags(300), 0);
}

} // namespace
