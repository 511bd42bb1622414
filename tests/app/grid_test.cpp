// The main window's grid as its stored description builds it: place, columns, row heights, the
// record window and the vertical bar over the key table; Tab between the grid and the button.
#include "app/form1.h"
#include "data/fields.h"
#include "data/wwtable.h"
#include "grid/wwdbgrid.h"
#include "grid/wwgriddatalink.h"
#include "platform/bitbtn.h"
#include "platform/scrollbars.h"
#include "platform/strings.h"
#include "tests/app/app_support.h"
#include "tests/support/control_support.h"
#include "tests/support/keygrid.h"
#include "tests/support/testseams.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace ravelda::test;

namespace {

class MainGrid : public ::testing::Test {
protected:
    void Open(int rows) {
        alias.createKeysTable(NumberedKeyRows(rows));
        form = std::make_unique<TForm1>(nullptr);
        ShowAndActivate(form.get());
        grid = form->wwDBGrid1;
        ASSERT_NE(grid, nullptr);
    }
    FreshApplication app;
    TTestMessageBoxes boxes;
    TempAlias alias;
    std::unique_ptr<TForm1> form;
    TwwDBGrid* grid = nullptr;
};

TEST_F(MainGrid, StandsAtItsPlaceWithTheStoredValues) {
    Open(3);
    EXPECT_EQ(grid->Parent(), form.get());
    EXPECT_EQ(grid->BoundsRect(), Bounds(28, 64, 633, 353));
    EXPECT_EQ(grid->TabOrder(), 1);
    EXPECT_EQ(grid->DataSource(), reinterpret_cast<TDataSource*>(form->wwDataSource1));
    EXPECT_EQ(grid->TitleColor(), clBtnFace);
    EXPECT_EQ(grid->TitleAlignment(), taLeftJustify);
    EXPECT_EQ(grid->TitleFont()->Name(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(grid->TitleFont()->Height(), -11);
    EXPECT_EQ(grid->IniAttributes()->Delimiter(), QStringLiteral(";;"));
    EXPECT_FALSE(grid->IniAttributes()->Enabled());
    EXPECT_EQ(grid->IniAttributes()->SectionName(), QStringLiteral("Form1wwDBGrid1"));
    EXPECT_EQ(grid->Options(), DefaultGridOptions());
    EXPECT_EQ(grid->Options().Mask(), 7421u);
    EXPECT_EQ(grid->KeyOptions().Mask(), 6u);
    EXPECT_TRUE(grid->UseTFields());
    EXPECT_EQ(grid->Selected()->Count(), 0);
    EXPECT_TRUE(grid->ParentFont());
    EXPECT_EQ(grid->Font()->Name(), QStringLiteral("MS Sans Serif"));
}

TEST_F(MainGrid, ShowsTheFourFieldsInRowsOfTheStatedHeights) {
    Open(40);
    EXPECT_EQ(grid->DataColCount(), 4);
    const char* names[] = {"Tabella", "Anno", "Registro", "Chiave"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(grid->DataLink()->Fields(i)->FieldName(), QString::fromLatin1(names[i]));
    const int h = QFontMetrics(grid->Font()->Handle()).height();
    EXPECT_EQ(grid->RowHeights(0), h + 4);
    EXPECT_EQ(grid->DataRowHeight(), h + 3);
    // The client height (353 less the 2-pixel border on each side) holds the title row and as
    // many whole data rows as fit; the record window holds that many records.
    const int rows = (grid->ClientHeight() - (h + 4 + 1)) / (h + 3 + 1);
    EXPECT_EQ(grid->DataLink()->BufferCount(), rows);
    EXPECT_EQ(grid->DataLink()->RecordCount(), rows);
    EXPECT_EQ(grid->RowCount(), 1 + rows);
    EXPECT_EQ(grid->ClientWidth(), 633 - 4 - kScrollBarExtent);
    EXPECT_TRUE(ScrollBarVisible(grid, SB_VERT));
    EXPECT_FALSE(ScrollBarVisible(grid, SB_HORZ));
}

TEST_F(MainGrid, TheVerticalBarFollowsTheTable) {
    Open(40);
    TScrollInfo bar;
    bar.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(grid, SB_VERT, bar));
    const int page = grid->VisibleDataRows();
    EXPECT_EQ(bar.nMin, 1);
    EXPECT_EQ(bar.nMax, 40 + page - 1);
    EXPECT_EQ(static_cast<int>(bar.nPage), page);
    EXPECT_EQ(bar.nPos, 1);
    form->wwTable1->Last();
    GetScrollInfo(grid, SB_VERT, bar);
    EXPECT_EQ(bar.nPos, 40);
    // The navigator's moves go through the dataset too: the grid follows.
    form->wwTable1->First();
    form->wwTable1->MoveBy(10);
    GetScrollInfo(grid, SB_VERT, bar);
    EXPECT_EQ(bar.nPos, 11);
    EXPECT_EQ(grid->Row(), 11);
}

// The grid comes first in the Tab order and keeps Tab for moving between its cells.
TEST_F(MainGrid, TabReachesTheGridWhichKeepsItForItsCells) {
    Open(3);
    ASSERT_TRUE(grid->Focused());
    form->BitBtn1->SetFocus();
    PressKey(Qt::Key_Tab);
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(grid->Col(), 1);
    PressKey(Qt::Key_Tab);
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(grid->Col(), 2);
}

} // namespace
