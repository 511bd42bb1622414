// TwwTable without rows: published defaults, capabilities by property name, the TableName/Query
// pair, the Paradox test, the field picture look-up over PictureMasks, the line formats and the
// pruning of lines that name no field.
#include "data/datasource.h"
#include "data/fields.h"
#include "data/wwtable.h"
#include "platform/properties.h"
#include "platform/strings.h"
#include "tests/support/dataset_helpers.h"
#include "tests/support/keytable.h"

#include <gtest/gtest.h>
#include <memory>

using ravelda::test::OpenTable;
using ravelda::test::TempAlias;

namespace {

// A null list becomes an empty list, so comparisons do not need a separate null check.
QStringList Lines(const TStrings* List) {
    return List ? List->ToStringList() : QStringList();
}

TEST(WwTable, PublishedDefaults) {
    TwwTable table(nullptr);
    EXPECT_TRUE(table.ValidateWithMask());
    EXPECT_FALSE(table.SyncSQLByRange());
    EXPECT_FALSE(table.NarrowSearch());
    // The default upper character is 255.
    EXPECT_EQ(table.NarrowSearchUpperChar(), 255);
    EXPECT_EQ(table.OnFilterOptions(), (TwwOnFilterOptions{ofoEnabled, ofoShowHourGlass}));
    EXPECT_TRUE(table.PicturesUnread());
    EXPECT_FALSE(table.ParadoxOpen());
    // Each of the six string-list properties exists from construction: empty, and reported as its
    // default.
    for (const char* name :
         {"LookupFields", "LookupLinks", "ControlType", "PictureMasks", "wwFilter", "Query"}) {
        TStrings* list = GetStringsProp(&table, QString::fromLatin1(name));
        ASSERT_NE(list, nullptr) << name;
        EXPECT_EQ(list->Count(), 0) << name;
        EXPECT_TRUE(GetPropInfo(&table, QString::fromLatin1(name))->IsDefaultValue(&table));
    }
    // Every published value of a new table is its declared default, so none would be stored.
    for (const char* name : {"ValidateWithMask", "SyncSQLByRange", "NarrowSearch",
                             "NarrowSearchUpperChar", "OnFilterOptions"})
        EXPECT_TRUE(GetPropInfo(&table, QString::fromLatin1(name))->IsDefaultValue(&table)) << name;
    // The set's text form is bracketed and separated by a comma and a space.
    EXPECT_EQ(GetSetProp(&table, QStringLiteral("OnFilterOptions")),
              QStringLiteral("[ofoEnabled, ofoShowHourGlass]"));
}

TEST(WwTable, CapabilitiesByPropertyName) {
    TwwTable table(nullptr);
    // The property lookup returns the very object each accessor returns, not a copy.
    EXPECT_EQ(GetStringsProp(&table, QStringLiteral("PictureMasks")), table.PictureMasks());
    EXPECT_EQ(GetStringsProp(&table, QStringLiteral("ControlType")), table.ControlType());
    EXPECT_EQ(GetStringsProp(&table, QStringLiteral("LookupFields")), table.LookupFields());
    EXPECT_EQ(GetStringsProp(&table, QStringLiteral("LookupLinks")), table.LookupLinks());
    EXPECT_TRUE(IsPublishedProp(&table, QStringLiteral("MasterSource")));
    EXPECT_TRUE(IsPublishedProp(&table, QStringLiteral("IndexName")));

    using Handler = void(TDataSet*, TField*);
    // With no handler assigned, the event property reads as empty.
    EXPECT_FALSE(GetEventProp<Handler>(&table, QStringLiteral("OnInvalidValue")));
    TDataSet* told = nullptr;
    table.OnInvalidValue = [&](TDataSet* DataSet, TField*) { told = DataSet; };
    auto handler = GetEventProp<Handler>(&table, QStringLiteral("OnInvalidValue"));
    ASSERT_TRUE(handler);
    // Calling through the property reaches the assigned handler, which receives the dataset passed
    // in.
    handler(&table, nullptr);
    EXPECT_EQ(told, &table);

    // A plain TTable simply lacks them.
    TTable plain(nullptr);
    // A plain TTable has none of these properties, so the lookups give null or false.
    EXPECT_EQ(GetStringsProp(&plain, QStringLiteral("PictureMasks")), nullptr);
    EXPECT_FALSE(GetEventProp<Handler>(&plain, QStringLiteral("OnInvalidValue")));
    EXPECT_FALSE(IsPublishedProp(&plain, QStringLiteral("OnFilterOptions")));
}

TEST(WwTable, ListSettersCopyAndFilterPropertiesStore) {
    TwwTable table(nullptr);
    TStringList lines;
    lines.SetStrings({QStringLiteral("Anno\t####\tT\tT")});
    SetPropValue(&table, QStringLiteral("PictureMasks"), QVariant::fromValue<TPersistent*>(&lines));
    // This line is added after the setter ran. PictureMasks still holds only the first line, which
    // proves the setter copied the list.
    lines.Add(QStringLiteral("Tabella\t*!"));
    EXPECT_EQ(Lines(table.PictureMasks()), QStringList{QStringLiteral("Anno\t####\tT\tT")});
    // Passing null to SetControlType empties the list.
    table.SetControlType(&lines);
    EXPECT_EQ(table.ControlType()->Count(), 2);
    table.SetControlType(nullptr);
    EXPECT_EQ(table.ControlType()->Count(), 0);

    // wwFilter also accepts a plain QStringList value.
    SetPropValue(&table, QStringLiteral("wwFilter"),
                 QStringList{QStringLiteral("Anno = \"2030\"")});
    EXPECT_EQ(Lines(table.wwFilter()), QStringList{QStringLiteral("Anno = \"2030\"")});
    // The set is parsed from its bracketed text, and the new value replaces the defaults.
    SetPropValue(&table, QStringLiteral("OnFilterOptions"), QStringLiteral("[ofoCancelOnEscape]"));
    EXPECT_EQ(table.OnFilterOptions(), TwwOnFilterOptions{ofoCancelOnEscape});
    int calls = 0;
    table.SetOnFilter([&](TDataSet*, bool& Accept) {
        ++calls;
        Accept = false;
    });
    // The handler set through SetOnFilter is reachable by property name, and it can change accept.
    auto filter = GetEventProp<void(TDataSet*, bool&)>(&table, QStringLiteral("OnFilter"));
    ASSERT_TRUE(filter);
    bool accept = true;
    filter(&table, accept);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(accept);
    table.OnFilterEscape = [&](TDataSet*) { ++calls; };
    EXPECT_TRUE(GetEventProp<void(TDataSet*)>(&table, QStringLiteral("OnFilterEscape")));
}

// Setting a non-empty query clears TableName, IndexFieldNames, MasterSource and MasterFields
// together.
TEST(WwTable, TableNameAndQueryClearEachOther) {
    TwwTable table(nullptr);
    TComponent owner(nullptr);
    auto* master = new TDataSource(&owner);
    table.SetTableName(QStringLiteral("Keys.DB"));
    table.SetIndexFieldNames(QStringLiteral("Tabella"));
    table.SetMasterSource(master);
    table.SetMasterFields(QStringLiteral("Tabella"));

    TStringList query;
    query.SetStrings({QStringLiteral("select * from Keys")});
    table.SetQuery(&query);
    EXPECT_EQ(table.TableName(), QString());
    EXPECT_EQ(table.IndexFieldNames(), QString());
    EXPECT_EQ(table.MasterSource(), nullptr);
    EXPECT_EQ(table.MasterFields(), QString());
    EXPECT_EQ(Lines(table.Query()), query.ToStringList());

    // An empty name leaves the query alone; a name clears it.
    table.SetTableName(QString());
    EXPECT_EQ(table.Query()->Count(), 1);
    // Setting the name through the property also empties the query.
    SetPropValue(&table, QStringLiteral("TableName"), QStringLiteral("Keys.DB"));
    EXPECT_EQ(table.Query()->Count(), 0);
    EXPECT_EQ(table.TableName(), QStringLiteral("Keys.DB"));

    // An empty query text clears nothing.
    table.SetIndexFieldNames(QStringLiteral("Anno"));
    TStringList empty;
    // An empty query text clears neither the table name nor the index fields.
    table.SetQuery(&empty);
    EXPECT_EQ(table.TableName(), QStringLiteral("Keys.DB"));
    EXPECT_EQ(table.IndexFieldNames(), QStringLiteral("Anno"));
}

TEST(WwTable, QuerySetterClosesAnOpenTable) {
    TempAlias alias;
    alias.createKeysTable({{"BOLLE.DB", "2030", 0, 1}});
    TwwTable table(nullptr);
    // Once opened by table name, the table reports ParadoxOpen.
    OpenTable(table, alias.aliasName());
    EXPECT_TRUE(table.ParadoxOpen());
    TStringList query;
    query.SetStrings({QStringLiteral("Query"), QStringLiteral("Keys.DB | Tabella |"),
                      QStringLiteral("        | Check   |")});
    // SetQuery on an open table closes it first, so ParadoxOpen goes false and TableName is
    // cleared.
    table.SetQuery(&query);
    EXPECT_FALSE(table.Active());
    EXPECT_FALSE(table.ParadoxOpen());
    EXPECT_EQ(table.TableName(), QString());
    // Opening runs the query: its kind comes from the first word.
    table.Open();
    EXPECT_EQ(table.QueryKind(), QStringLiteral("QBE"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("Tabella"))->AsString(), QStringLiteral("BOLLE.DB"));
    query.SetStrings({QStringLiteral("SELECT * FROM Keys")});
    // Replacing the query while the QBE result is open closes it again.
    table.SetQuery(&query);
    EXPECT_FALSE(table.Active());
    table.Open();
    EXPECT_EQ(table.QueryKind(), QStringLiteral("SQL"));
    // SELECT * returns all four columns of Keys.
    EXPECT_EQ(table.FieldCount(), 4);
}

// These cases show that only the last path part's extension counts: .DB in any case, or no
// extension at all. A dot in a folder name does not count, and a trailing extension such as ".bak"
// defeats ".db". An empty name is not Paradox.
TEST(WwTable, ParadoxTest) {
    struct Case {
        const char* name;
        bool paradox;
    } cases[] = {
        {"Keys.DB", true},
        {"keys.db", true},
        {"Keys", true},
        {":quennarix:Keys.DB", true},
        {"/srv/db.x/Keys", true},
        {"keys.dbf", false},
        {"notes.txt", false},
        {"", false},
        {"archive.db.bak", false},
        {"/srv/data.db/keys.csv", false},
    };
    for (const Case& c : cases) {
        TwwTable table(nullptr);
        table.SetTableName(QString::fromLatin1(c.name));
        EXPECT_EQ(table.IsParadox(), c.paradox) << c.name;
    }
}

} // namespace

// A component of another class that publishes PictureMasks: the look-up takes its lines and
// never stored pictures.
class TMaskHolder : public TComponent {
    RAVELDA_CLASS(TMaskHolder, TComponent)
public:
    // The holder owns its list from construction, so PictureMasks() is never null.
    explicit TMaskHolder(TComponent* AOwner)
        : TComponent(AOwner), masks_(std::make_unique<TStringList>()) {}
    TStrings* PictureMasks() const { return masks_.get(); }
    // Assign copies the lines into the owned list.
    void SetPictureMasks(const TStrings* Value) { masks_->Assign(Value); }

private:
    std::unique_ptr<TStringList> masks_;
};

// PictureMasks is registered as a published property. The look-up below finds it by name, so this
// class needs no relation to TwwTable.
RAVELDA_DEFINE_CLASS(TMaskHolder) {
    c.Property("PictureMasks", &TMaskHolder::PictureMasks, &TMaskHolder::SetPictureMasks);
}

namespace {

// Field names match without regard to case. A flag is true only for an exact "T"; "t" and "yes"
// read as false, and missing flag tokens give false. A line with no tab gives an empty mask. When
// no line names the field, the mask is empty and both flags are true.
TEST(WwTable, PictureLookUpReadsPictureMasksLines) {
    struct Case {
        const char* line;
        const char* field;
        const char* mask;
        bool autoFill, usePictureMask;
    } cases[] = {
        {"Anno\t####\tT\tT", "Anno", "####", true, true},
        {"Anno\t####\tT\tF", "anno", "####", true, false},
        {"ANNO\t####\tF\tT", "Anno", "####", false, true},
        {"Anno\t####", "Anno", "####", false, false}, // no flag tokens: both false
        {"Anno\t####\tt\tyes", "Anno", "####", false, false},
        {"Anno", "Anno", "", false, false},
        {"Tabella\t*!\tT\tT", "Anno", "", true, true}, // no line for the field: both true
    };
    for (const Case& c : cases) {
        TMaskHolder holder(nullptr);
        holder.PictureMasks()->SetStrings({QString::fromLatin1(c.line)});
        const TwwFieldPicture p = wwPictureByField(&holder, QString::fromLatin1(c.field), true);
        EXPECT_EQ(p.Mask, QString::fromLatin1(c.mask)) << c.line;
        EXPECT_EQ(p.AutoFill, c.autoFill) << c.line;
        EXPECT_EQ(p.UsePictureMask, c.usePictureMask) << c.line;
    }
    // The first matching line counts.
    TMaskHolder holder(nullptr);
    holder.PictureMasks()->SetStrings(
        {QStringLiteral("anno\t##\tT\tT"), QStringLiteral("Anno\t####\tF\tF")});
    // Both lines match "Anno"; the first one wins.
    EXPECT_EQ(wwPictureByField(&holder, QStringLiteral("Anno"), true).Mask, QStringLiteral("##"));
    // A component without the property gives the preset.
    TComponent bare(nullptr);
    // A component without the property, or a null component, gives an empty mask. For the bare
    // component both flags are true.
    const TwwFieldPicture none = wwPictureByField(&bare, QStringLiteral("Anno"), true);
    EXPECT_TRUE(none.Mask.isEmpty());
    EXPECT_TRUE(none.AutoFill && none.UsePictureMask);
    EXPECT_TRUE(wwPictureByField(nullptr, QStringLiteral("Anno"), true).Mask.isEmpty());
}

// Indexes are zero-based. An index past the end, an empty token between separators, or empty input
// all give an empty string.
TEST(WwTable, Tokens) {
    EXPECT_EQ(wwGetToken(QStringLiteral("a;b;c"), QLatin1Char(';'), 0), QStringLiteral("a"));
    EXPECT_EQ(wwGetToken(QStringLiteral("a;b;c"), QLatin1Char(';'), 2), QStringLiteral("c"));
    EXPECT_EQ(wwGetToken(QStringLiteral("a;b;c"), QLatin1Char(';'), 3), QString());
    EXPECT_EQ(wwGetToken(QStringLiteral(";;x"), QLatin1Char(';'), 1), QString());
    EXPECT_EQ(wwGetToken(QString(), QLatin1Char(';'), 0), QString());
}

// The field must match exactly, case included, and the last matching line counts. The kind is the
// second token and the parameters are the rest. When nothing follows the kind, the parameters are
// the whole line. Parameters are cut to 255 characters, so 300 'p's give 255.
TEST(WwTable, ControlTypeLines) {
    struct Case {
        QStringList lines;
        const char* field;
        bool found;
        const char* kind;
        QString parameters;
    } cases[] = {
        {{"Attivo;CheckBox;Si;No"}, "Attivo", true, "CheckBox", "Si;No"},
        {{"Attivo;CheckBox"}, "Attivo", true, "CheckBox", "Attivo;CheckBox"},
        {{"Attivo"}, "Attivo", true, "", "Attivo"},
        {{"attivo;CheckBox;Si;No"}, "Attivo", false, "", ""}, // compared exactly
        {{"Attivo;CheckBox;Si;No", "Tipo;Combo;A", "Attivo;RichEdit;x"},
         "Attivo",
         true,
         "RichEdit",
         "x"}, // the last line counts
        {{"Foto;Bitmap;" + QString(300, QLatin1Char('p'))},
         "Foto",
         true,
         "Bitmap",
         QString(255, QLatin1Char('p'))},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetStrings(c.lines);
        QString kind, parameters;
        EXPECT_EQ(wwControlTypeOf(&list, QString::fromLatin1(c.field), kind, parameters), c.found)
            << c.lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(kind, QString::fromLatin1(c.kind));
        EXPECT_EQ(parameters, c.parameters);
    }
}

TEST(WwTable, LookupLines) {
    // The tokens are, in order, lookup field, database, table, display field and index.
    TwwLookupDefinition d =
        wwParseLookupDefinition(QStringLiteral("Cliente;quennarix;CLIENTI.DB;Nome;ByCode"));
    EXPECT_EQ(d.LookupField, QStringLiteral("Cliente"));
    EXPECT_EQ(d.DatabaseName, QStringLiteral("quennarix"));
    EXPECT_EQ(d.TableName, QStringLiteral("CLIENTI.DB"));
    EXPECT_EQ(d.DisplayField, QStringLiteral("Nome"));
    EXPECT_EQ(d.IndexName, QStringLiteral("ByCode"));
    EXPECT_TRUE(d.IndexFields.isEmpty());
    // When more tokens follow the fifth, IndexName is empty and the fields from the sixth on
    // become IndexFields. The empty token after the trailing ';' is dropped.
    d = wwParseLookupDefinition(QStringLiteral("Cliente;quennarix;CLIENTI.DB;Nome;x;Cod;Sub;"));
    EXPECT_EQ(d.IndexName, QString());
    EXPECT_EQ(d.IndexFields, (QStringList{QStringLiteral("Cod"), QStringLiteral("Sub")}));
    // A line cut short leaves the later parts, such as TableName, empty.
    d = wwParseLookupDefinition(QStringLiteral("Cliente;quennarix"));
    EXPECT_EQ(d.TableName, QString());

    // Tokens are read in pairs, so four tokens give two links. A lone token still gives one link,
    // and empty text gives none.
    const auto links = wwParseLookupLinks(QStringLiteral("Cliente;Cod;Filiale;Fil"));
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[1], std::make_pair(QStringLiteral("Filiale"), QStringLiteral("Fil")));
    EXPECT_TRUE(wwParseLookupLinks(QString()).empty());
    ASSERT_EQ(wwParseLookupLinks(QStringLiteral("Cliente")).size(), 1u);
}

// Lines that name no field go whenever calculated fields are computed; a LookupFields line takes
// its LookupLinks line with it.
TEST(WwTable, LinesNamingNoFieldArePrunedWhenCalculating) {
    TempAlias alias;
    alias.createKeysTable({{"BOLLE.DB", "2030", 0, 1}, {"FATTURE.DB", "2030", 0, 2}});
    TwwTable table(nullptr);
    // The form is declared after the table, so it is destroyed before it.
    TComponent form(nullptr); // the fields go before the table
    table.SetDatabaseName(alias.aliasName());
    table.SetTableName(QStringLiteral("Keys.DB"));
    table.LookupFields()->SetStrings({QStringLiteral("Gone;quennarix;X.DB;A;I"),
                                      QStringLiteral("twice;quennarix;Y.DB;B;I"),
                                      QStringLiteral("Missing;quennarix;Z.DB;C;I")});
    table.LookupLinks()->SetStrings({QStringLiteral("Anno;A"), QStringLiteral("Anno;B")});
    table.ControlType()->SetStrings({QStringLiteral("Registro;CheckBox;1;0"),
                                     QStringLiteral("Old;Combo;x"), QStringLiteral("TABELLA;Url")});

    // Without calculated fields nothing is computed, so nothing is pruned.
    table.Open();
    table.Next();
    EXPECT_EQ(table.LookupFields()->Count(), 3);
    table.Close();

    // Tabella and Anno are persistent string fields sized 30 and 4, Registro is a smallint, and
    // Twice is calculated from Registro.
    for (const char* name : {"Tabella", "Anno"}) {
        auto* f = new TStringField(&form);
        f->SetFieldName(QString::fromLatin1(name));
        f->SetSize(QByteArray(name) == "Tabella" ? 30 : 4);
        f->SetDataSet(&table);
    }
    auto* registro = new TSmallintField(&form);
    registro->SetFieldName(QStringLiteral("Registro"));
    registro->SetDataSet(&table);
    auto* twice = new TIntegerField(&form);
    twice->SetFieldName(QStringLiteral("Twice"));
    twice->SetFieldKind(fkCalculated);
    twice->SetDataSet(&table);
    int calculated = 0;
    table.OnCalcFields = [&](TDataSet*) {
        ++calculated;
        twice->SetAsInteger(2 * registro->AsInteger());
    };
    table.Open();
    // Pruning happens only once calculated fields have been computed, so the handler must have
    // run.
    EXPECT_GT(calculated, 0);
    // "Gone" and "Missing" name no field and go. "twice" stays because "Twice" matches without
    // regard to case. The LookupLinks lines pair with LookupFields by position, so "Anno;A" goes
    // with "Gone" and "Anno;B" stays with "twice".
    EXPECT_EQ(Lines(table.LookupFields()), QStringList{QStringLiteral("twice;quennarix;Y.DB;B;I")});
    EXPECT_EQ(Lines(table.LookupLinks()), QStringList{QStringLiteral("Anno;B")});
    // "Old" names no field and goes, while "TABELLA" matches Tabella without regard to case and
    // stays.
    EXPECT_EQ(Lines(table.ControlType()), (QStringList{QStringLiteral("Registro;CheckBox;1;0"),
                                                       QStringLiteral("TABELLA;Url")}));
    table.Close();
}

} // namespace
