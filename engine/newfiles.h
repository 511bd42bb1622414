#pragma once
// The headers and files a new table or a new secondary index starts with (create.cpp). A
// secondary index's rows are laid out like a .DB and its tree like a .PX, so both builders serve.
#include "engine/table.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ravelda::engine {

// The header of a .DB (or of a secondary index's rows) with these fields, the first keyCount
// of them the key. fieldNumbers: what the header stores per field (empty: 1, 2, 3, …);
// indexName: a label stored after the sort order (none when empty).
std::vector<std::uint8_t> buildDbHeader(const std::vector<FieldDef>& fields, int keyCount,
                                        const CreateOptions& o, int sortCode,
                                        const std::string& sortName, const std::string& tableName,
                                        const std::vector<int>& fieldNumbers = {},
                                        const std::string& indexName = {});
// The header of an empty .PX (or secondary index tree) over the first keyCount fields.
std::vector<std::uint8_t> buildPxHeader(const std::vector<FieldDef>& fields, int keyCount,
                                        const CreateOptions& o, int sortCode,
                                        const std::string& indexName);
// Writes a new file whole and syncs it.
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

} // namespace ravelda::engine
