#pragma once
// How info and check describe a table's secondary indexes.
#include "engine/table.h"

#include <string>

namespace ravelda::tools {

// "City (case-sensitive, not unique, maintained)"; a named index leads with its name
// ("ste: State (case-insensitive, not unique, maintained)"); one that cannot be read, why.
std::string indexDescription(const engine::SecondaryIndexInfo& index,
                             const engine::TextCodec& codec);

} // namespace ravelda::tools
