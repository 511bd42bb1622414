/*
 * Builds numbered key rows and a form holding a grid bound to a KeyTable's data source, and
 * renders what the grid shows as text. Render walks the grid's data link row by row, moving its
 * active record and putting it back afterwards.
 */
#include "tests/support/keygrid.h"

#include "data/dataset.h"
#include "data/fields.h"
#include "grid/wwgriddatalink.h"
#include "platform/font.h"
#include "tests/support/control_support.h"

#include <QScopeGuard>

namespace ravelda::test {

std::vector<KeyRow> NumberedKeyRows(int Count) {
    std::vector<KeyRow> rows;
    rows.reserve(static_cast<std::size_t>(Count));
    for (int n = 1; n <= Count; ++n)
        rows.push_back(
            {QStringLiteral("T%1.DB").arg(n, 4, 10, QLatin1Char('0')).toStdString(), "2030", 0, n});
    return rows;
}

KeyGrid::KeyGrid(const std::vector<KeyRow>& rows, int width, int height) : keys(rows) {
    form.SetName(QStringLiteral("Form1"));
    form.Font()->SetName(QStringLiteral("MS Sans Serif"));
    form.Font()->SetHeight(-11);
    form.SetClientWidth(width + 60);
    form.SetClientHeight(height + 100);
    grid = new TwwDBGrid(&form);
    grid->SetName(QStringLiteral("wwDBGrid1"));
    grid->SetParent(&form);
    grid->SetBounds(28, 64, width, height);
    grid->TitleFont()->SetName(QStringLiteral("MS Sans Serif"));
    grid->TitleFont()->SetHeight(-11);
    grid->SetDataSource(&keys.source);
}

KeyGrid::~KeyGrid() {
    // Unbinds the grid before the members go in reverse declaration order, form first and then
    // keys.
    grid->SetDataSource(nullptr);
}

void KeyGrid::Show() {
    ShowAndActivate(&form);
    grid->SetFocus();
}

QStringList KeyGrid::Render() const {
    QStringList lines;
    TwwGridDataLink* link = grid->DataLink();
    const int columns = grid->DataColCount();
    QStringList titles;
    for (int c = 0; c < columns; ++c)
        if (TField* f = link->Fields(c)) titles << f->DisplayLabel();
    lines << titles.join(QLatin1Char('|'));
    // An inactive link gives only the title line.
    if (!link->Active()) return lines;
    const int active = link->ActiveRecord();
    // Reading each row moves the link's active record, so the guard restores it on every way out
    // and leaves the grid as it was.
    const auto restore = qScopeGuard([link, active] { link->SetActiveRecord(active); });
    const bool empty = link->DataSet()->IsEmpty();
    // An empty data set still renders one line, r = 0, with blank cells, since there is no record
    // to make active.
    for (int r = 0; r < link->RecordCount() || (empty && r == 0); ++r) {
        // Grid rows count the title rows too: with TitleOffset 1, record 0 sits on grid row 1.
        const int gridRow = r + grid->TitleOffset();
        const bool current = gridRow == grid->Row();
        QString line = current ? (link->DataSet()->State() == dsInsert ? QStringLiteral("I")
                                                                       : QStringLiteral(">"))
                               : QStringLiteral(" ");
        if (!empty) link->SetActiveRecord(r);
        QStringList cells;
        for (int c = 0; c < columns; ++c) {
            TField* f = link->Fields(c);
            QString text = f && !empty ? f->DisplayText() : QString();
            // Grid columns count the indicator column: with IndicatorOffset 1, data column 2 is
            // current when Col() is 3.
            if (current && c + grid->IndicatorOffset() == grid->Col())
                text = QLatin1Char('[') + text + QLatin1Char(']');
            cells << text;
        }
        lines << line + cells.join(QLatin1Char('|'));
    }
    return lines;
}

} // namespace ravelda::test
