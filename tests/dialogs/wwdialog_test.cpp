// The dialog base: creation by class name, binding by published property, removal notices, the
// modal run and its errors.
#include "common/wwintl.h"
#include "platform/properties.h"
#include "tests/support/testseams.h"
#include "tests/dialogs/dialog_support.h"

#include <QStyle>
#include <memory>

using namespace ravelda::test;

namespace {

// Checks that each dialog class can be found and created by its class name, binds to the fixture's
// table through its one published property (DataSource or SearchTable), and drops that link when
// the bound component is freed. It also checks that a dialog runs modally only while its dataset
// is open. The Keys-table fixture supplies both the source and the table. ScopedDialogRunner plays
// the user's part, acting on the window inside each run and counting the runs. Execute throws
// EInvalidOperation before any run when the dialog is unbound or the table is closed, and the
// window is gone once a run ends.
class Dialogs : public KeysTable {};

TEST_F(Dialogs, CreatedByClassNameAndBoundByPropertyName) {
    struct {
        const char* className;
        const char* property; // how the dialog is bound
    } cases[] = {
        {"TwwFilterDialog", "DataSource"},
        {"TwwRecordViewDialog", "DataSource"},
        {"TwwLocateDialog", "DataSource"},
        {"TwwSearchDialog", "SearchTable"},
    };
    TComponent owner(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        const TClassInfo* cls = FindClass(QString::fromLatin1(c.className));
        ASSERT_NE(cls, nullptr);
        ASSERT_TRUE(cls->InheritsFrom(TwwCustomDialog::StaticClass()));
        TComponent* made = cls->CreateComponent(&owner);
        auto* dialog = dynamic_cast<TwwCustomDialog*>(made);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->ClassName(), QString::fromLatin1(c.className));
        EXPECT_EQ(dialog->Owner(), &owner);
        EXPECT_EQ(dialog->BoundDataSet(), nullptr);
        EXPECT_FALSE(dialog->IsBoundTo(&table));

        // A DataSource dialog gets the fixture's source, which points at the table, while a
        // SearchTable dialog gets the table itself, so both cases must report the same table as
        // BoundDataSet.
        TComponent* target = QString::fromLatin1(c.property) == QLatin1String("DataSource")
                                 ? static_cast<TComponent*>(&source)
                                 : static_cast<TComponent*>(&table);
        SetPropValue(dialog, QString::fromLatin1(c.property),
                     QVariant::fromValue<TComponent*>(target));
        EXPECT_EQ(GetComponentProp(dialog, QString::fromLatin1(c.property)), target);
        EXPECT_EQ(dialog->BoundDataSet(), &table);
        EXPECT_TRUE(dialog->IsBoundTo(&table));
        EXPECT_FALSE(dialog->IsBoundTo(nullptr));
        // Only the property of its kind: the navigator sets "each only if the dialog has it".
        const char* other = QString::fromLatin1(c.property) == QLatin1String("DataSource")
                                ? "SearchTable"
                                : "DataSource";
        EXPECT_FALSE(IsPublishedProp(dialog, QString::fromLatin1(other)));
    }
}

TEST_F(Dialogs, ForgetTheirSourceOrTableWhenItGoes) {
    auto ownSource = std::make_unique<TDataSource>(nullptr);
    ownSource->SetDataSet(&table);
    TwwLocateDialog locate(nullptr);
    locate.SetDataSource(ownSource.get());
    ASSERT_TRUE(locate.IsBoundTo(&table));

    auto ownTable = std::make_unique<TwwTable>(nullptr);
    TwwSearchDialog search(nullptr);
    search.SetSearchTable(ownTable.get());
    ASSERT_EQ(search.BoundDataSet(), ownTable.get());

    // Freeing the source and the table while the dialogs still live must clear the dialogs' links
    // to them, so Execute then throws as it does for an unbound dialog.
    ownSource.reset();
    ownTable.reset();
    EXPECT_EQ(locate.DataSource(), nullptr);
    EXPECT_EQ(locate.BoundDataSet(), nullptr);
    EXPECT_EQ(search.SearchTable(), nullptr);
    EXPECT_THROW(locate.Execute(), EInvalidOperation);
}

TEST_F(Dialogs, ADialogThatGoesFirstLeavesItsSourceClean) {
    {
        TwwRecordViewDialog view(nullptr);
        view.SetDataSource(&source);
        TwwSearchDialog search(nullptr);
        search.SetSearchTable(&table);
    }
    // Neither the source nor the table may still point at the dialogs: freeing them must not
    // touch freed memory (the sanitizer build checks), and they keep working.
    table.Next();
    // After the dialogs are gone, Next must still move the table, landing on the row whose key is
    // 2.
    EXPECT_EQ(chiave(), 2);
}

TEST_F(Dialogs, RunNeedsAnOpenBoundDataset) {
    ScopedDialogRunner runner([](QDialog& w) { w.reject(); });
    TwwLocateDialog unbound(nullptr);
    try {
        unbound.Execute();
        FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TwwLocateDialog is not bound to a dataset"));
    }
    TwwLocateDialog locate(nullptr);
    locate.SetDataSource(&source);
    table.Close();
    // A closed table makes Execute throw before the runner is ever called, which is why runs is
    // still 0 here.
    EXPECT_THROW(locate.Execute(), EInvalidOperation);
    EXPECT_EQ(runner.runs, 0);
    table.Open();
    // The runner rejects the window, so Execute returns false after exactly one run.
    EXPECT_FALSE(locate.Execute());
    EXPECT_EQ(runner.runs, 1);
    EXPECT_EQ(locate.Window(), nullptr); // gone after the run
}

TEST_F(Dialogs, WindowHasTheCaptionAndTheClassicLook) {
    TwwRecordViewDialog view(nullptr);
    view.SetDataSource(&source);
    view.SetCaption(QStringLiteral("Riga"));
    QString title, style;
    bool seenDuringRun = false;
    ScopedDialogRunner runner([&](QDialog& w) {
        title = w.windowTitle();
        style = Child<QLineEdit>(w, "Edit_Tabella").style()->name();
        // Window() is compared inside the run because it returns null once Execute has finished.
        seenDuringRun = view.Window() == &w;
        w.reject();
    });
    view.Execute();
    EXPECT_EQ(title, QStringLiteral("Riga"));
    // The name is lower-cased first, so only the style itself must match and not the case of its
    // name.
    EXPECT_EQ(style.toLower(), QStringLiteral("windows"));
    EXPECT_TRUE(seenDuringRun);
}

TEST_F(Dialogs, StillHaveTheirTextsAfterTheTextsUnitFinished) {
    // The texts unit is finalized before the run and initialized again only afterwards, so the
    // button caption and the no-match message must still be available while it is down.
    FinalizeWwIntlUnit();
    TTestMessageBoxes boxes;
    TwwLocateDialog locate(nullptr);
    locate.SetDataSource(&source);
    QString first;
    ScopedDialogRunner runner([&](QDialog& w) {
        first = Child<QAbstractButton>(w, "FirstButton").text();
        // A value no row is expected to hold makes First fail to match, raising exactly one
        // message box, which TTestMessageBoxes captures.
        Type(w, "ValueEdit", QStringLiteral("nessuna"));
        Click(w, "FirstButton");
        Click(w, "CloseButton");
    });
    EXPECT_FALSE(locate.Execute());
    InitWwIntlUnit();
    EXPECT_EQ(first, QStringLiteral("&First"));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("No matches found"));
}

} // namespace
