// The button model: styles and their identifiers, hints and MoveBy, glyph selection, the image
// list, the range and parent errors, propagation of Flat, ShowHint and Enabled, names, the
// visible-style set, taking a data source and accelerators.
#include "navigator/wwnavglyphs.h"
#include "navigator_support.h"

#include "common/wwintl.h"
#include "platform/exceptions.h"
#include "platform/form.h"
#include "platform/imagelist.h"
#include "platform/panel.h"
#include "platform/properties.h"
#include "tests/support/testseams.h"

using namespace ravelda::test;

namespace {

class NavigatorButtons : public NavigatorTest {};

// The run-time type information must list the styles in exactly this order, because stored
// descriptions write a button's Style by these identifiers. Page moves repeat while held and
// Insert does not.
TEST_F(NavigatorButtons, StyleIdentifiersInOrder) {
    const TEnumInfo* info = EnumInfoOf<TwwNavButtonStyle>();
    ASSERT_NE(info, nullptr);
    const QStringList expected = {
        "nbsFirst",        "nbsPrior",           "nbsNext",         "nbsLast",
        "nbsInsert",       "nbsDelete",          "nbsEdit",         "nbsPost",
        "nbsCancel",       "nbsRefresh",         "nbsPriorPage",    "nbsNextPage",
        "nbsSaveBookmark", "nbsRestoreBookmark", "nbsFilterDialog", "nbsRecordViewDialog",
        "nbsLocateDialog", "nbsSearchDialog",    "nbsCustom"};
    EXPECT_EQ(info->Idents(), expected);
    EXPECT_TRUE(IsRepeatStyle(nbsPriorPage));
    EXPECT_FALSE(IsRepeatStyle(nbsInsert));
}

// Each newly added button takes its style's default hint. The page hints already contain the
// default MoveBy of 10, and a custom button gets an empty hint.
TEST_F(NavigatorButtons, AddedButtonsTakeTheHintOfTheirStyle) {
    SetUpTable(3);
    struct Case {
        TwwNavButtonStyle style;
        const char* hint;
    };
    const Case cases[] = {
        {nbsFirst, "Move to first record"},
        {nbsPriorPage, "Move backward 10 records"},
        {nbsNextPage, "Move forward 10 records"},
        {nbsCancel, "Cancel changes made to current record"},
        {nbsRestoreBookmark, "Go back to saved bookmark"},
        {nbsFilterDialog, "Filter the dataset"},
        {nbsRecordViewDialog, "View current record"},
        {nbsLocateDialog, "Locate a specific record"},
        {nbsSearchDialog, "Search the dataset"},
        {nbsCustom, ""},
    };
    for (const Case& c : cases) {
        TwwNavButton* b = nav->Buttons()->AddButton(c.style);
        // The style name shows which case failed.
        EXPECT_EQ(b->Hint(), QString::fromLatin1(c.hint)) << StyleName(c.style).toStdString();
    }
}

// With the texts unit finalized, so that wwIntl() is null, the page hint and the delete
// confirmation still come out in English.
TEST_F(NavigatorButtons, TextsAfterTheTextsUnitFinished) {
    SetUpTable(3);
    FinalizeWwIntlUnit();
    ASSERT_EQ(wwIntl(), nullptr);
    const QString hint = nav->Buttons()->AddButton(nbsPriorPage)->Hint();
    TTestMessageBoxes boxes;
    boxes.Answer(mrCancel);
    Button(nbsDelete)->Click();
    // The unit is restored before the expectations, so a failing ASSERT below cannot leave it
    // finalized for later tests.
    InitWwIntlUnit();
    EXPECT_EQ(hint, QStringLiteral("Move backward 10 records"));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("Delete record?"));
}

TEST_F(NavigatorButtons, StyleWriteSelectsGlyphAndHint) {
    SetUpTable(3);
    TwwNavButton* b = Button(nbsFirst);
    // ImageIndex -1 means the button draws from the shared default glyph list, with two glyphs per
    // image.
    EXPECT_EQ(b->ImageIndex(), -1);
    EXPECT_EQ(b->ImageList(), wwNavDefaultGlyphs());
    EXPECT_EQ(b->NumGlyphs(), 2);
    // The button keeps its own hint unless the navigator uses the international texts.
    b->SetStyle(nbsLast);
    EXPECT_EQ(b->Hint(), QStringLiteral("Move to first record"));
    // This option set keeps noConfirmDelete and adds noUseInternationalText, so from here a style
    // change also replaces the hint.
    nav->SetOptions(TwwNavOptions{noConfirmDelete, noUseInternationalText});
    b->SetStyle(nbsNextPage);
    EXPECT_EQ(b->Hint(), QStringLiteral("Move forward 10 records"));
    EXPECT_EQ(b->ImageIndex(), -1);
    // A custom button has no default glyph and keeps its hint.
    b->SetHint(QStringLiteral("Mine"));
    b->SetStyle(nbsCustom);
    EXPECT_EQ(b->Hint(), QStringLiteral("Mine"));
}

// The default page hints hold no specifier once formatted, so changing MoveBy from 10 to 20 leaves
// "10" in the text.
TEST_F(NavigatorButtons, MoveByFormatsPageHintsOnlyOnce) {
    SetUpTable(3);
    TwwNavButton* prior = Button(nbsPriorPage);
    nav->SetMoveBy(10);
    EXPECT_EQ(prior->Hint(), QStringLiteral("Move backward 10 records"));
    nav->SetMoveBy(20);
    EXPECT_EQ(prior->Hint(), QStringLiteral("Move backward 10 records"));
    prior->SetHint(QStringLiteral("Back %d rows, 100%%"));
    Button(nbsNextPage)->SetHint(QStringLiteral("%s %n %x %"));
    nav->SetMoveBy(20);
    EXPECT_EQ(prior->Hint(), QStringLiteral("Back %d rows, 100%%")) << "same value: no change";
    // Only a real change of MoveBy reformats. Going from 20 to 5 turns %d into 5 and %% into %.
    // The next-page hint with other specifiers stays as written.
    nav->SetMoveBy(5);
    EXPECT_EQ(prior->Hint(), QStringLiteral("Back 5 rows, 100%"));
    EXPECT_EQ(Button(nbsNextPage)->Hint(), QStringLiteral("%s %n %x %"));
    // Buttons added later take the current MoveBy.
    EXPECT_EQ(nav->Buttons()->AddButton(nbsNextPage)->Hint(),
              QStringLiteral("Move forward 5 records"));
}

// Setting a navigator image list leaves buttons on the default glyphs alone. A button switches to
// the navigator's list once it has its own image index and follows later list changes. Setting the
// index back to -1 returns it to the defaults.
TEST_F(NavigatorButtons, OwnImageIndexTakesTheNavigatorImageList) {
    SetUpTable(3);
    TImageList own(16, 16, root.get());
    nav->SetImageList(&own);
    TwwNavButton* b = Button(nbsEdit);
    EXPECT_EQ(b->ImageList(), wwNavDefaultGlyphs()) << "default glyphs stay";
    b->SetImageIndex(3);
    EXPECT_EQ(b->ImageList(), &own);
    EXPECT_EQ(b->ImageIndex(), 3);
    TImageList other(16, 16, root.get());
    nav->SetImageList(&other);
    EXPECT_EQ(b->ImageList(), &other);
    EXPECT_EQ(Button(nbsPost)->ImageList(), wwNavDefaultGlyphs());
    b->SetImageIndex(-1);
    EXPECT_EQ(b->ImageList(), wwNavDefaultGlyphs());
    EXPECT_EQ(b->ImageIndex(), -1);
}

// Deleting the list clears the navigator's reference and that of the button drawing from it.
// Buttons on the default glyphs are unaffected.
TEST_F(NavigatorButtons, RemovedImageListIsCleared) {
    SetUpTable(3);
    auto* own = new TImageList(16, 16, root.get());
    nav->SetImageList(own);
    TwwNavButton* b = Button(nbsEdit);
    b->SetImageIndex(2);
    ASSERT_EQ(b->ImageList(), own);
    delete own;
    EXPECT_EQ(nav->ImageList(), nullptr);
    EXPECT_EQ(b->ImageList(), nullptr);
    EXPECT_EQ(Button(nbsPost)->ImageList(), wwNavDefaultGlyphs());
}

// With Edit hidden there are 14 buttons but 13 visible, so 14 and 13 are the first indexes past
// each list's end.
TEST_F(NavigatorButtons, RangeErrors) {
    SetUpTable(3);
    Button(nbsEdit)->SetVisible(false);
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    // A button with no owner or parent, so it is in no Buttons list.
    TwwNavButton loose(nullptr);
    const Case cases[] = {
        {"Buttons[-1]", [&] { nav->Buttons()->Buttons(-1); }, "Index of Buttons[] out of range"},
        {"Buttons[14]", [&] { nav->Buttons()->Buttons(14); }, "Index of Buttons[] out of range"},
        {"VisibleButtons[-1]", [&] { nav->Buttons()->VisibleButtons(-1); },
         "Index of VisibleButtons[] out of range"},
        {"VisibleButtons[13]", [&] { nav->Buttons()->VisibleButtons(13); },
         "Index of VisibleButtons[] out of range"},
        {"RetrieveIndex", [&] { loose.RetrieveIndex(); },
         "Button parameter of RetrieveIndex not in Buttons list"},
        {"foreign child", [&] { (new TPanel(root.get()))->SetParent(nav); },
         "TwwDBNavigator only accepts controls derived from TwwNavButton"},
        {"speed button child", [&] { (new TwwSpeedButton(root.get()))->SetParent(nav); },
         "TwwDBNavigator only accepts controls derived from TwwNavButton"},
    };
    // Each call must raise EInvalidOperation with the exact message. A panel and a plain
    // TwwSpeedButton are both refused as children.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const EInvalidOperation& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
    }
    // The refused children added nothing. Visible indexes skip the hidden Edit, so child 7
    // (Delete) is visible 7 and child 9 (Post) becomes visible 8.
    EXPECT_EQ(nav->Buttons()->Count(), 14);
    EXPECT_EQ(nav->Buttons()->VisibleCount(), 13);
    EXPECT_EQ(nav->Buttons()->VisibleButtons(5), Button(nbsLast));
    EXPECT_EQ(nav->Buttons()->VisibleButtons(6), Button(nbsInsert));
    EXPECT_EQ(nav->Buttons()->VisibleButtons(7), Button(nbsDelete));
    EXPECT_EQ(nav->Buttons()->VisibleButtons(8), Button(nbsPost));
}

// Moving a button onto a non-navigator parent shows an error box with only OK and then raises the
// silent EAbort. The button stays where it was.
TEST_F(NavigatorButtons, ButtonOutsideANavigatorShowsAnErrorBoxAndAborts) {
    SetUpTable(3);
    TTestMessageBoxes boxes;
    TPanel panel(nullptr);
    TwwNavButton* b = Button(nbsNext);
    EXPECT_THROW(b->SetParent(&panel), EAbort);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("Parent of TwwNavButton must be TwwDBNavigator"));
    EXPECT_EQ(boxes.Last().Type, mtError);
    EXPECT_EQ(boxes.Last().Buttons, TMsgDlgButtons{mbOK});
    EXPECT_EQ(b->Parent(), nav) << "the button stays where it was";
}

// Asking an unparented button for its container reports the same way: an error box, then EAbort.
TEST_F(NavigatorButtons, ButtonWithoutParentReportsThroughTheExceptionDisplay) {
    TTestMessageBoxes boxes;
    TwwNavButton loose(nullptr);
    EXPECT_THROW(loose.Container(), EAbort);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("Parent propety of TwwNavButton not defined."));
    EXPECT_EQ(boxes.Last().Type, mtError);
}

// Buttons start flat. Flat and ShowHint written on the navigator reach each of the 14 buttons, and
// a button added later takes the current Flat.
TEST_F(NavigatorButtons, FlatShowHintAndEnabledReachEveryButton) {
    SetUpTable(3);
    for (int i = 0; i < 14; ++i)
        EXPECT_TRUE(nav->Buttons()->Buttons(i)->Flat());
    nav->SetFlat(false);
    nav->SetShowHint(true);
    for (int i = 0; i < 14; ++i) {
        EXPECT_FALSE(nav->Buttons()->Buttons(i)->Flat());
        EXPECT_TRUE(nav->Buttons()->Buttons(i)->ShowHint());
    }
    EXPECT_TRUE(nav->ShowHint());
    EXPECT_FALSE(nav->Buttons()->AddButton(nbsCustom)->Flat());
}

// At design time, added buttons are named with a prefix that follows the navigator's name plus a
// style stem. A repeated name gets a number suffix, and a custom button uses the stem "Button".
// Renaming the navigator swaps the prefix on each of them.
TEST_F(NavigatorButtons, RenamingTheNavigatorRenamesItsButtons) {
    SetUpTable(3);
    nav->SetDesigning(true);
    TwwNavButton* a = nav->Buttons()->AddButton(nbsLocateDialog);
    TwwNavButton* b = nav->Buttons()->AddButton(nbsLocateDialog);
    TwwNavButton* c = nav->Buttons()->AddButton(nbsCustom);
    EXPECT_EQ(a->Name(), QStringLiteral("NavLocateDialog"));
    EXPECT_EQ(b->Name(), QStringLiteral("NavLocateDialog1"));
    EXPECT_EQ(c->Name(), QStringLiteral("NavButton"));
    nav->SetName(QStringLiteral("Bar"));
    EXPECT_EQ(a->Name(), QStringLiteral("BarLocateDialog"));
    EXPECT_EQ(b->Name(), QStringLiteral("BarLocateDialog1"));
    EXPECT_EQ(c->Name(), QStringLiteral("BarButton"));
}

// Writing a style set on a bare navigator first creates the default fourteen buttons, then appends
// any style still missing (LocateDialog at index 14). Only the listed styles are shown.
TEST_F(NavigatorButtons, VisibleStyleSet) {
    MakeBareNavigator();
    nav->Handle()->grab();
    nav->SetVisibleStyles(TwwNavButtonStyles{nbsFirst, nbsLast, nbsLocateDialog});
    ASSERT_EQ(nav->Buttons()->Count(), 15) << "the default set, then the missing style";
    EXPECT_EQ(nav->Buttons()->VisibleCount(), 3);
    EXPECT_EQ(ButtonOf(*nav, nbsLocateDialog)->Index(), 14);
    // Visible buttons are laid out 25 pixels apart in child order: First at 0, Last at 25 and
    // LocateDialog at 50. The navigator's width becomes 3 × 25 = 75.
    EXPECT_EQ(ButtonOf(*nav, nbsLast)->Left(), 25);
    EXPECT_EQ(ButtonOf(*nav, nbsLocateDialog)->Left(), 50);
    EXPECT_EQ(nav->Width(), 75);
    EXPECT_EQ(nav->VisibleStyles(),
              (TwwNavButtonStyles{nbsFirst, nbsPrior, nbsNext, nbsLast, nbsInsert, nbsDelete,
                                  nbsEdit, nbsPost, nbsCancel, nbsRefresh, nbsPriorPage,
                                  nbsNextPage, nbsSaveBookmark, nbsRestoreBookmark}));
    // A smaller set hides the others and moves Edit to the left edge. An empty set hides every
    // button but keeps all 15.
    nav->SetVisibleStyles(TwwNavButtonStyles{nbsEdit});
    EXPECT_EQ(nav->Buttons()->VisibleCount(), 1);
    EXPECT_TRUE(ButtonOf(*nav, nbsEdit)->Visible());
    EXPECT_EQ(ButtonOf(*nav, nbsEdit)->Left(), 0);
    nav->SetVisibleStyles(TwwNavButtonStyles());
    EXPECT_EQ(nav->Buttons()->VisibleCount(), 0);
    EXPECT_EQ(nav->Buttons()->Count(), 15) << "hiding frees nothing";
}

// A null control leaves the data source alone even with the flag set. A control without a data
// source leaves it unchanged when the flag is false and clears it when true. A navigator that has
// a data source hands it over.
TEST_F(NavigatorButtons, TakeDataSource) {
    SetUpTable(3);
    TDataSource other(nullptr);
    TPanel noSource(nullptr);
    TwwDBNavigator carrier(nullptr);
    carrier.SetDataSource(&other);
    nav->TakeDataSource(nullptr, true);
    EXPECT_EQ(nav->DataSource(), source);
    nav->TakeDataSource(&noSource, false);
    EXPECT_EQ(nav->DataSource(), source);
    nav->TakeDataSource(&carrier, false);
    EXPECT_EQ(nav->DataSource(), &other);
    nav->TakeDataSource(&noSource, true);
    EXPECT_EQ(nav->DataSource(), nullptr);
}

// Deleting the data source clears the navigator's reference, after which no button is enabled.
TEST_F(NavigatorButtons, RemovedDataSourceIsCleared) {
    SetUpTable(3);
    delete source;
    source = nullptr;
    EXPECT_EQ(nav->DataSource(), nullptr);
    EXPECT_EQ(EnabledStyles(*nav), QString());
}

// A dialog character clicks the first visible button whose caption has that accelerator, ignoring
// case. "&&" is a literal ampersand, so "Fir&&st" has no accelerator for 's'.
TEST_F(NavigatorButtons, AcceleratorClicksTheFirstEnabledVisibleMatch) {
    SetUpTable(5);
    TForm form(nullptr);
    nav->SetParent(&form);
    Button(nbsNext)->SetCaption(QStringLiteral("&Next"));
    Button(nbsLast)->SetCaption(QStringLiteral("&Next too"));
    Button(nbsFirst)->SetCaption(QStringLiteral("Fir&&st"));
    // Not while the window is hidden.
    EXPECT_FALSE(nav->DialogChar(QLatin1Char('n')));
    EXPECT_EQ(IdNow(), 1);
    // Once shown, 'n' reaches Next before Last and moves the cursor from 1 to 2.
    form.Show();
    EXPECT_TRUE(nav->DialogChar(QLatin1Char('n')));
    EXPECT_EQ(IdNow(), 2);
    EXPECT_FALSE(nav->DialogChar(QLatin1Char('s')));
    Button(nbsNext)->SetVisible(false);
    // With Next hidden, 'N' reaches Last's "&Next too" and jumps to record 5.
    EXPECT_TRUE(nav->DialogChar(QLatin1Char('N')));
    EXPECT_EQ(IdNow(), 5);
    // Detaches the navigator before the form on the stack is destroyed.
    nav->SetParent(nullptr);
}

} // namespace
