// The grid's columns over the key table: which fields, their widths and titles, tab stops, the
// operator's resize written back, moves, Selected in both modes, and the field map's bound.
#include "data/dataset.h"
#include "data/fields.h"
#include "grid/wwcolumn.h"
#include "grid/wwcolumnwidths.h"
#include "grid/wwgriddatalink.h"
#include "platform/exceptions.h"
#include "platform/strings.h"
#include "tests/support/keygrid.h"
#include "tests/support/testseams.h"

#include <QApplication>
#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace ravelda::test;

namespace {

int TitleWidth(TwwCustomDBGrid* grid, const QString& title) {
    const QFontMetrics m(grid->TitleFont()->Handle());
    return wwColumnWidths::TitleWidth(
        title, [&](const QString& s) { return static_cast<int>(m.horizontalAdvance(s)); });
}

int ZeroWidth(TwwCustomDBGrid* grid) {
    return QFontMetrics(grid->Font()->Handle()).horizontalAdvance(QLatin1Char('0'));
}

std::vector<int> Widths(TwwCustomDBGrid* grid) {
    std::vector<int> widths;
    for (int c = grid->IndicatorOffset(); c < grid->ColCount(); ++c)
        widths.push_back(grid->ColWidths(c));
    return widths;
}

TEST(GridColumns, TheMainWindowsFourColumns) {
    KeyGrid g(NumberedKeyRows(3));
    if (ZeroWidth(g.grid) != 6) GTEST_SKIP() << "needs fonts-wine's MS Sans Serif";
    EXPECT_EQ(g.Render()[0], QStringLiteral("Tabella|Anno|Registro|Chiave"));
    EXPECT_EQ(g.grid->ColCount(), 5);
    EXPECT_EQ(g.grid->ColWidths(0), 11); // the indicator
    // Each column is 4 pixels wider than its characters, or than its title when that is wider.
    EXPECT_EQ(
        Widths(g.grid),
        (std::vector<int>{184, std::max(28, TitleWidth(g.grid, QStringLiteral("Anno"))), 64, 64}));
    EXPECT_EQ(g.keys.Field("Registro")->Alignment(), taRightJustify);
    for (int c = 1; c <= 4; ++c)
        EXPECT_TRUE(g.grid->TabStops(c)) << c;
    EXPECT_FALSE(g.grid->TabStops(0));
}

TEST(GridColumns, AnInvisibleFieldLeavesAndTheOthersMoveLeft) {
    KeyGrid g(NumberedKeyRows(3));
    const int chiave = g.grid->ColWidths(4);
    g.keys.Field("Anno")->SetVisible(false);
    EXPECT_EQ(g.Render()[0], QStringLiteral("Tabella|Registro|Chiave"));
    EXPECT_EQ(g.grid->ColCount(), 4);
    EXPECT_EQ(g.grid->ColWidths(3), chiave);
    EXPECT_EQ(g.grid->Columns(1)->FieldName(), QStringLiteral("Registro"));
}

TEST(GridColumns, ATwoLineTitleIsAsWideAsItsWiderLine) {
    KeyGrid g(NumberedKeyRows(3));
    g.grid->SetTitleLines(2);
    g.keys.Field("Anno")->SetDisplayLabel(QStringLiteral("Anno~di riferimento"));
    const int expected =
        std::max(ZeroWidth(g.grid) * 4 + 4, TitleWidth(g.grid, QStringLiteral("di riferimento")));
    EXPECT_GT(expected, ZeroWidth(g.grid) * 4 + 4);
    EXPECT_EQ(g.grid->ColWidths(2), expected);
}

TEST(GridColumns, AColumnDraggedTo103PixelsSnapsToWholeCharacters) {
    KeyGrid g(NumberedKeyRows(3));
    if (ZeroWidth(g.grid) != 6) GTEST_SKIP() << "needs fonts-wine's MS Sans Serif";
    // The operator's resize of Registro: 103 pixels are 16 characters, which are 100 pixels.
    g.grid->SetColWidths(3, 103);
    EXPECT_EQ(g.keys.Field("Registro")->DisplayWidth(), 16);
    EXPECT_EQ(g.grid->ColWidths(3), 100);
    // Narrower than its title: the title's width wins at the next pass.
    g.grid->SetColWidths(1, 10);
    EXPECT_EQ(g.keys.Field("Tabella")->DisplayWidth(), 1);
    EXPECT_EQ(g.grid->ColWidths(1), TitleWidth(g.grid, QStringLiteral("Tabella")));
}

TEST(GridColumns, ReadOnlyColumnsAreNoTabStops) {
    KeyGrid g(NumberedKeyRows(3));
    g.keys.Field("Anno")->SetReadOnly(true);
    g.grid->LayoutChanged();
    EXPECT_FALSE(g.grid->TabStops(2));
    EXPECT_TRUE(g.grid->TabStops(3));
    // A Selected line marked "T" makes its column read-only too.
    g.grid->Selected()->SetStrings({QStringLiteral("Chiave\t10\tChiave\tT")});
    g.grid->LayoutChanged();
    EXPECT_FALSE(g.grid->TabStops(4));
    EXPECT_TRUE(g.grid->TabStops(1));
}

TEST(GridColumns, SelectedAsTheColumnListDropsLinesNamingMissingFields) {
    KeyGrid g(NumberedKeyRows(3));
    g.grid->Selected()->SetStrings({QStringLiteral("Chiave\t5\tNumero"),
                                    QStringLiteral("Nessuno\t4\tMissing"),
                                    QStringLiteral("tabella\t12\tTabella\tT")});
    g.grid->SetUseTFields(false);
    EXPECT_EQ(g.grid->Selected()->ToStringList(),
              (QStringList{QStringLiteral("Chiave\t5\tNumero"),
                           QStringLiteral("tabella\t12\tTabella\tT")}));
    EXPECT_EQ(g.grid->DataColCount(), 2);
    EXPECT_EQ(g.grid->DataLink()->Fields(1)->FieldName(), QStringLiteral("Tabella"));
    const int zero = ZeroWidth(g.grid);
    EXPECT_EQ(g.grid->ColWidths(1),
              std::max(zero * 5 + 4, TitleWidth(g.grid, QStringLiteral("Numero"))));
    EXPECT_EQ(g.grid->ColWidths(2),
              std::max(zero * 12 + 4, TitleWidth(g.grid, QStringLiteral("Tabella"))));
    EXPECT_FALSE(g.grid->TabStops(2));
    // The operator's resize rewrites the width position of the line.
    g.grid->SetColWidths(1, zero * 9 + 4);
    EXPECT_EQ(g.grid->Selected()->Strings(0), QStringLiteral("Chiave\t9\tNumero"));
    // A width that is no integer stops the width pass with the conversion error.
    g.grid->Selected()->Put(0, QStringLiteral("Chiave\tx\tNumero"));
    EXPECT_THROW(g.grid->LayoutChanged(), EConvertError);
}

TEST(GridColumns, SelectedAppliedToTheFieldsHidesOrdersLabelsAndSizesThem) {
    KeyGrid g(NumberedKeyRows(3));
    g.grid->SetDataSource(nullptr);
    g.grid->Selected()->SetStrings({QStringLiteral("Chiave\t6\tNumero"),
                                    QStringLiteral("Assente\t3\tX"),
                                    QStringLiteral("Tabella\t20\tDocumento")});
    g.grid->SetDataSource(&g.keys.source);
    EXPECT_EQ(g.Render()[0], QStringLiteral("Numero|Documento"));
    EXPECT_EQ(g.keys.Field("Chiave")->DisplayWidth(), 6);
    EXPECT_FALSE(g.keys.Field("Anno")->Visible());
    EXPECT_EQ(g.keys.Field("Chiave")->Index(), 0);
    EXPECT_EQ(g.keys.Field("Tabella")->Index(), 2); // the missing field's line counts
}

TEST(GridColumns, MovingAColumnMovesTheDatasetsField) {
    KeyGrid g(NumberedKeyRows(3));
    QStringList moves;
    g.grid->OnColumnMoved = [&](TObject*, int from, int to) {
        moves << QStringLiteral("%1>%2").arg(from).arg(to);
    };
    g.grid->MoveColumn(2, 1);
    EXPECT_EQ(moves, QStringList{QStringLiteral("1>0")});
    EXPECT_EQ(g.keys.Field("Anno")->Index(), 0);
    EXPECT_EQ(g.Render()[0], QStringLiteral("Anno|Tabella|Registro|Chiave"));
}

TEST(GridDataLink, TheFieldMapIsBoundedAndGrowsByDoubling) {
    KeyGrid g(NumberedKeyRows(1));
    TwwGridDataLink* link = g.grid->DataLink();
    link->ClearMapping();
    EXPECT_EQ(link->MapCapacity(), 0);
    EXPECT_FALSE(link->AddMapping(QStringLiteral("Nessuno")));
    EXPECT_EQ(link->FieldCount(), 0);
    std::vector<int> capacities;
    for (int i = 0; i < TwwGridDataLink::kMaxMappedFields; ++i) {
        const int before = link->MapCapacity();
        ASSERT_TRUE(link->AddMapping(QStringLiteral("Anno")));
        if (link->MapCapacity() != before) capacities.push_back(link->MapCapacity());
    }
    EXPECT_EQ(capacities.front(), 8);
    EXPECT_EQ(capacities[1], 16);
    EXPECT_EQ(capacities.back(), 16380);
    try {
        link->AddMapping(QStringLiteral("Anno"));
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGridOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Grid requested to display more than 256 columns"));
    }
    EXPECT_EQ(link->FieldCount(), 16380);
    EXPECT_EQ(link->Fields(16379)->FieldName(), QStringLiteral("Anno"));
    EXPECT_EQ(link->Fields(16380), nullptr);
}

// The map keeps positions: a table closed and reopened while its controls are disabled gets new
// field objects, and the grid only hears "data set changed".
TEST(GridDataLink, AReopenedTableUnderDisabledControlsIsReadThroughTheNewFields) {
    KeyGrid g(NumberedKeyRows(3));
    g.Show();
    g.keys.table.DisableControls();
    g.keys.table.Close();
    g.keys.table.Open();
    g.keys.table.EnableControls();
    QApplication::processEvents(); // paints through the map
    EXPECT_EQ(g.Render()[1], QStringLiteral(">[T0001.DB]|2030|0|1"));
    // A cell written through the grid lands in the new field.
    g.grid->SetColumnDisplayWidth(3, 8);
    EXPECT_EQ(g.keys.Field("Chiave")->DisplayWidth(), 8);
    TField* chiave = g.grid->DataLink()->Fields(3);
    ASSERT_EQ(chiave, g.keys.Field("Chiave"));
}

TEST(GridDataLink, DiscardEditAsksOnlyWhenTheRecordWasChanged) {
    KeyGrid g(NumberedKeyRows(3));
    TTestMessageBoxes boxes;
    TwwGridDataLink* link = g.grid->DataLink();
    // Unwritten editor text: the field's value comes back, no question, the edit stays.
    g.keys.table.Edit();
    link->MarkModified();
    link->DiscardEdit();
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_FALSE(link->Modified());
    EXPECT_EQ(g.keys.table.State(), dsEdit);
    // A changed record: the question; No keeps it, Yes cancels.
    g.keys.Field("Chiave")->SetAsInteger(9);
    boxes.Answer(mrNo);
    link->DiscardEdit();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("Discard changes to this record?"));
    EXPECT_EQ(g.keys.table.State(), dsEdit);
    boxes.Answer(mrYes);
    link->DiscardEdit();
    EXPECT_EQ(g.keys.table.State(), dsBrowse);
    EXPECT_EQ(g.keys.Chiave(), 1);
    // An inserted row nothing was written into goes without a question.
    g.keys.table.Insert();
    link->DiscardEdit();
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_EQ(g.keys.table.State(), dsBrowse);
}

TEST(GridDataLink, NotificationsReachTheOwnersEvents) {
    KeyGrid g(NumberedKeyRows(5));
    g.Show();
    QStringList events;
    g.grid->OnRowChanged = [&](TObject*) { events << QStringLiteral("row"); };
    g.grid->OnFieldChanged = [&](TObject*, TField* f) { events << f->FieldName(); };
    g.keys.table.Next();
    g.keys.table.Refresh(); // the same record: no row change
    g.keys.table.Edit();
    g.keys.Field("Chiave")->SetAsInteger(12);
    g.keys.table.Cancel();
    EXPECT_EQ(events, (QStringList{QStringLiteral("row"), QStringLiteral("Chiave")}));
    // A field asked to take the focus makes its column current and the grid focused.
    g.keys.Field("Registro")->FocusControl();
    EXPECT_EQ(g.grid->SelectedField(), g.keys.Field("Registro"));
    EXPECT_TRUE(g.grid->Focused());
}

TEST(GridFrozenColumns, TheValueIsCheckedAtDesignTimeAndAppliedWhenItFits) {
    KeyGrid g(NumberedKeyRows(3));
    g.grid->SetFixedCols(2);
    EXPECT_EQ(g.grid->TCustomGrid::FixedCols(), 3);
    EXPECT_EQ(g.grid->LeftCol(), 3);
    EXPECT_FALSE(g.grid->TabStops(0));
    // At run time a value that leaves no scrollable column is kept but not applied.
    g.grid->SetFixedCols(9);
    EXPECT_EQ(g.grid->FixedCols(), 9);
    EXPECT_EQ(g.grid->TCustomGrid::FixedCols(), 1);
    TTestMessageBoxes boxes;
    g.grid->SetDesigning(true);
    g.grid->SetFixedCols(-1);
    g.grid->SetFixedCols(4);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("Invalid value for FixedCols"));
    EXPECT_EQ(boxes.Last().Buttons, TMsgDlgButtons{mbOK});
    EXPECT_EQ(g.grid->FixedCols(), 9);
    g.grid->SetDesigning(false);
}

} // namespace
