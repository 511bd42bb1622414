// The key table in tests: opening a table of an alias, reading back what is stored, and the key
// table as the main window uses it (a TwwTable on Keys.DB of a temporary alias, with a data
// source).
#pragma once

#include "data/datasource.h"
#include "data/fields.h"
#include "data/table.h"
#include "data/wwtable.h"
#include "tests/support/dataset_helpers.h"

#include <QString>
#include <string>
#include <vector>

namespace ravelda::test {

// Points a table object at a table of an alias and opens it.
void OpenTable(TTable& table, const QString& alias = QStringLiteral("quennarix"),
               const QString& name = QStringLiteral("Keys.DB"));

// Every row of a key table, in key order, through a table object of its own (as another program
// sees it).
std::vector<KeyRow> ReadKeyRows(const QString& alias = QStringLiteral("quennarix"),
                                const QString& name = QStringLiteral("Keys.DB"));

// Keys.DB with the given rows in a temporary alias, opened as the TwwTable "wwTable1" with a data
// source on it (the data source is attached after the table opened).
class KeyTable {
public:
    explicit KeyTable(const std::vector<KeyRow>& rows = {},
                      const std::string& aliasName = "quennarix");
    ~KeyTable();
    KeyTable(const KeyTable&) = delete;
    KeyTable& operator=(const KeyTable&) = delete;

    TField* Field(const char* name) const;
    qint64 Chiave() const { return Field("Chiave")->AsInteger(); }

    TempAlias alias;
    TwwTable table{nullptr};
    TDataSource source{nullptr};
};

} // namespace ravelda::test
