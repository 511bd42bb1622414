// The main window's grid in tests: a form holding a TwwDBGrid at its stored place and size
// (28, 64, 633 x 353) in the form's 8-point "MS Sans Serif", bound to a key table; and the grid's
// state as text, one line per row shown:
//     Tabella|Anno|Registro|Chiave      the titles
//     >T0003.DB|2030|[0]|3              ">" the current record ("I" while it is being inserted),
//      T0004.DB|2030|0|4                "[...]" the current cell
#pragma once

#include "grid/wwdbgrid.h"
#include "platform/form.h"
#include "tests/support/keytable.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ravelda::test {

// Count rows told apart by their number n (1..Count): Tabella "T000n.DB", Anno "2030",
// Registro 0, Chiave n, in key order.
std::vector<KeyRow> NumberedKeyRows(int Count);

class KeyGrid {
public:
    explicit KeyGrid(const std::vector<KeyRow>& rows, int width = 633, int height = 353);
    ~KeyGrid();
    KeyGrid(const KeyGrid&) = delete;
    KeyGrid& operator=(const KeyGrid&) = delete;

    // Shows the form and gives the grid the focus.
    void Show();
    // The titles and the rows shown, as described above.
    QStringList Render() const;
    // The grid rows a height holds: titles, then data rows.
    int DataRows() const { return grid->RowCount() - grid->TitleOffset(); }

    KeyTable keys;
    TForm form{nullptr};
    TwwDBGrid* grid = nullptr;
};

} // namespace ravelda::test
