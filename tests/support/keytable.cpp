/*
 * Opens engine tables by alias and name, reads every key row back through a table object of its
 * own, and builds the KeyTable fixture: a temporary alias holding Keys.DB, the TwwTable "wwTable1"
 * opened on it, and a data source attached once it is open.
 */
#include "tests/support/keytable.h"

namespace ravelda::test {

void OpenTable(TTable& table, const QString& alias, const QString& name) {
    table.SetDatabaseName(alias);
    table.SetTableName(name);
    table.Open();
}

std::vector<KeyRow> ReadKeyRows(const QString& alias, const QString& name) {
    TTable table(nullptr);
    OpenTable(table, alias, name);
    std::vector<KeyRow> rows;
    for (table.First(); !table.Eof(); table.Next())
        rows.push_back(
            {table.FieldByName(QStringLiteral("Tabella"))->AsString().toStdString(),
             table.FieldByName(QStringLiteral("Anno"))->AsString().toStdString(),
             static_cast<int>(table.FieldByName(QStringLiteral("Registro"))->AsInteger()),
             static_cast<int>(table.FieldByName(QStringLiteral("Chiave"))->AsInteger())});
    return rows;
}

KeyTable::KeyTable(const std::vector<KeyRow>& rows, const std::string& aliasName)
    : alias(aliasName) {
    // Keys.DB has to exist before OpenTable; alias is constructed first because it is declared
    // first.
    alias.createKeysTable(rows);
    table.SetName(QStringLiteral("wwTable1"));
    OpenTable(table, alias.aliasName());
    source.SetDataSet(&table);
}

KeyTable::~KeyTable() {
    source.SetDataSet(nullptr);
}

TField* KeyTable::Field(const char* name) const {
    return table.FieldByName(QString::fromLatin1(name));
}

} // namespace ravelda::test
