#pragma once
// A secondary index of an open table. Its rows (.Xnn, .XGn) are a keyed file of their own, laid
// out like a .DB: per table row the indexed fields, the table's key fields and the number of the
// table's data block holding that row (the hint), keyed on all but the hint. Their tree (.Ynn,
// .YGn) is laid out like a .PX. Those two are the files of its store.
#include "engine/tablestate.h"

namespace ravelda::engine {

// Index flags (header byte 0x55 of the rows).
inline constexpr int kIndexCaseInsensitive = 0x01, kIndexDescending = 0x10;

struct SecondaryIndex : Store {
    // rows or tree may be empty when one of the pair is missing.
    SecondaryIndex(Table::State& owner, std::filesystem::path rows, std::filesystem::path tree);

    SecondaryIndexInfo info; // info.problem: why the engine cannot keep it exact ("" when it can)
    std::string damage;      // why its files cannot be read ("" when they can)
    // Per field of a row but the hint: the table field it holds. The first indexFields are the
    // indexed fields; the table's key fields follow.
    std::vector<int> sources;
    int indexFields = 0;

    bool maintainable() const { return info.problem.empty(); }
    // Reads the headers from the files and judges whether the index can be kept exact.
    void load();
    // Takes these headers as the index's (parsed from its files, or built for a new index).
    void judge(Header rows, Header tree);
    // The row a table record stored in data block `block` has in this index.
    Bytes rowOf(const std::uint8_t* record, unsigned block) const;
    unsigned hintOf(const std::uint8_t* row) const;
    // At the commit of a write: its own change counts raised, rows and tree together, when it
    // changed, and the table's index change count it follows raised by primaryRaise.
    void raiseChangeCounts(int primaryRaise);
};

// The rows the index must hold for the table as it is now, in index order.
std::vector<Bytes> expectedRows(SecondaryIndex& index);

// "CUSTOMER.X06 (City)": how messages name an index.
std::string indexLabel(const SecondaryIndex& index);

} // namespace ravelda::engine
