#include "tools/indexes.h"

namespace ravelda::tools {

std::string indexDescription(const engine::SecondaryIndexInfo& index,
                             const engine::TextCodec& codec) {
    // An index that cannot be read (or lacks half of its files) is described by why.
    if (index.fields.empty()) return index.problem;
    std::string fields;
    for (const auto& f : index.fields)
        fields += (fields.empty() ? "" : ", ") + codec.toUtf8(f);
    std::string out;
    if (!index.name.empty() && (index.fields.size() != 1 || index.name != index.fields.front()))
        out = codec.toUtf8(index.name) + ": ";
    out += fields;
    out += std::string(" (") + (index.caseInsensitive ? "case-insensitive" : "case-sensitive");
    if (index.descending) out += ", descending";
    out += index.unique ? ", unique" : ", not unique";
    out += index.maintained ? ", maintained)" : ", not maintained)";
    return out;
}

} // namespace ravelda::tools
