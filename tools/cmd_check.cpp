// ravelda-db check TABLE
#include "engine/check.h"
#include "engine/error.h"
#include "tools/args.h"
#include "tools/commands.h"
#include "tools/indexes.h"
#include "tools/table_arg.h"

#include <cstdio>

namespace ravelda::tools {

// Prints, in this order, the rollback notice, each secondary index's description and every
// problem, and returns 0 only when checkTable reported none, matching the exit codes in
// commands.h.
int checkCommand(const Words& words) {
    Args args = parseArgs(words, {}, {});
    args.expectPositional(1, "TABLE");
    auto path = existingTable(args.positional[0]);
    bool rolledBack = false;
    // checkTable runs before the open below and sets rolledBack when it undid an interrupted
    // write, so the index listing reads the table as it is after that rollback.
    auto problems = engine::checkTable(path, &rolledBack);
    if (rolledBack)
        std::printf("%s: an interrupted write was rolled back (the table is as before it)\n",
                    path.c_str());
    try {
        const auto table =
            engine::Table::open(path, engine::OpenOptions{engine::OpenMode::ReadOnly, 0});
        for (const auto& ix : table->secondaryIndexes())
            std::printf("%s: secondary index %s: %s\n", path.c_str(), ix.file.c_str(),
                        indexDescription(ix, table->codec()).c_str());
    } catch (const engine::Error&) {
        // A table that cannot be opened has its problem listed below.
    }
    for (const auto& p : problems)
        std::printf("%s: %s\n", p.file.empty() ? path.c_str() : p.file.c_str(), p.message.c_str());
    if (problems.empty()) {
        std::printf("%s: no problems found\n", path.c_str());
        return 0;
    }
    // The count goes to stderr with a plural only above one, e.g. 2 problems give "2 problems
    // found" and 1 gives "1 problem found".
    std::fprintf(stderr, "ravelda-db: %s: %zu problem%s found\n", path.c_str(), problems.size(),
                 problems.size() == 1 ? "" : "s");
    return 1;
}

} // namespace ravelda::tools
