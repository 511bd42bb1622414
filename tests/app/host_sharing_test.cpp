// The main window while the host application has the key table's folder in use (its lock file
// beside the table): the rows show, nothing can be edited, and the year update ends with the
// refusal in the event loop's error box, no row written. Also when the host starts while the
// window is open: the update stops at the refused row, the rows stored before it stay.
#include "app/form1.h"
#include "data/wwtable.h"
#include "navigator/wwdbnavigator.h"
#include "platform/bitbtn.h"
#include "tests/app/app_support.h"
#include "tests/support/control_support.h"
#include "tests/support/testseams.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace ravelda::test;

namespace {

const std::vector<KeyRow> kRows = {
    {"BOLLE.DB", "2030", 0, 412}, {"FATTURE.DB", "2030", 0, 1033}, {"FATTURE.DB", "2030", 1, 17}};

class MainWindowBesideTheHost : public ::testing::Test {
protected:
    void SetUp() override { alias.createKeysTable(kRows); }
    void HostStarts() { std::ofstream(alias.folder() / "PDOXUSRS.LCK") << std::string(2048, '\0'); }
    // The refusal as the error box shows it.
    QString Refusal() const {
        return QStringLiteral("Keys.DB is in use by the host application (PDOXUSRS.LCK in ") +
               QString::fromStdString(alias.folder().string()) + QStringLiteral(", changed ");
    }
    void ClickRavelda() { ClickAt(form->BitBtn1->Handle(), QPoint(20, 12)); }
    void ExpectRefusalBox() {
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_TRUE(boxes.Last().Text.startsWith(Refusal())) << boxes.Last().Text.toStdString();
        EXPECT_TRUE(boxes.Last().Text.endsWith(
            QStringLiteral("). Close it on every computer and try again.")))
            << boxes.Last().Text.toStdString();
        EXPECT_EQ(boxes.Last().Type, mtError);
        EXPECT_TRUE(form->Visible());
        EXPECT_FALSE(Application->Terminated());
    }

    TempAlias alias;
    FreshApplication app;
    TTestMessageBoxes boxes;
    TTestClock clock{QDateTime(QDate(2031, 3, 1), QTime(10, 0))};
    std::unique_ptr<TForm1> form;
};

} // namespace

TEST_F(MainWindowBesideTheHost, OpenedOverTheHostsLockFilesItShowsTheRowsAndWritesNothing) {
    HostStarts();
    form = std::make_unique<TForm1>(nullptr);
    form->Show();
    TwwTable* table = form->wwTable1;
    ASSERT_TRUE(table->Active());
    EXPECT_EQ(table->RecordCount(), 3);
    EXPECT_EQ(table->FieldByName(QStringLiteral("Tabella"))->AsString(),
              QStringLiteral("BOLLE.DB"));
    EXPECT_FALSE(table->CanModify());
    // The navigator greys whatever needs a modifiable dataset (its refresh too).
    for (TwwNavButton* b :
         {form->wwDBNavigator1Insert, form->wwDBNavigator1Delete, form->wwDBNavigator1Edit,
          form->wwDBNavigator1Post, form->wwDBNavigator1Refresh})
        EXPECT_FALSE(b->Enabled()) << b->Name().toStdString();
    for (TwwNavButton* b : {form->wwDBNavigator1Next, form->wwDBNavigator1Last})
        EXPECT_TRUE(b->Enabled()) << b->Name().toStdString();
    EXPECT_THROW(table->Edit(), EDatabaseError);

    ClickRavelda();
    ExpectRefusalBox();
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(ReadKeyRows(), kRows);
}

TEST_F(MainWindowBesideTheHost, TheHostStartingDuringTheYearUpdateStopsItAtTheNextRow) {
    form = std::make_unique<TForm1>(nullptr);
    form->Show();
    EXPECT_TRUE(form->wwTable1->CanModify());
    int posted = 0;
    form->wwTable1->AfterPost = [&](TDataSet*) {
        if (++posted == 2) HostStarts();
    };
    ClickRavelda();
    ExpectRefusalBox();
    EXPECT_EQ(posted, 2);
    std::vector<KeyRow> stored = kRows;
    stored.push_back({"BOLLE.DB", "2031", 0, 0});
    stored.push_back({"FATTURE.DB", "2031", 0, 0});
    std::sort(stored.begin(), stored.end(), [](const KeyRow& a, const KeyRow& b) {
        return std::tie(a.tabella, a.anno, a.registro) < std::tie(b.tabella, b.anno, b.registro);
    });
    EXPECT_EQ(ReadKeyRows(), stored);
    // The refused row waits in insert state, as for any refused post; the table is now
    // read-only, and becomes writable again on a refresh of the dataset once the host ended.
    EXPECT_EQ(form->wwTable1->State(), dsInsert);
    form->wwTable1->Cancel();
    EXPECT_FALSE(form->wwTable1->CanModify());
    std::filesystem::remove(alias.folder() / "PDOXUSRS.LCK");
    form->wwTable1->Refresh();
    EXPECT_TRUE(form->wwTable1->CanModify());
}
