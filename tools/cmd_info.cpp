// ravelda-db info TABLE
#include "engine/codepage.h"
#include "engine/cursor.h"
#include "engine/error.h"
#include "tools/args.h"
#include "tools/commands.h"
#include "tools/indexes.h"
#include "tools/table_arg.h"

#include <cstdio>

namespace ravelda::tools {

namespace {

// Builds the Type column: the field's type letter, followed by f.size only for alpha, bytes, BCD
// and the five blob types, e.g. an alpha field of size 30 gives "A30" while a short field gives
// just "S".
std::string typeText(const engine::FieldDef& f) {
    std::string t(1, engine::fieldTypeLetter(f.type));
    switch (f.type) {
    case engine::FieldType::Alpha:
    case engine::FieldType::Bytes:
    case engine::FieldType::Bcd:
    case engine::FieldType::Memo:
    case engine::FieldType::Blob:
    case engine::FieldType::FmtMemo:
    case engine::FieldType::Ole:
    case engine::FieldType::Graphic:
        t += std::to_string(f.size);
        break;
    default:
        break;
    }
    return t;
}

} // namespace

// Once the table opens this always returns 0, so a table the engine fell back to read-only still
// exits 0 and only says why under "Writable"; open failures leave as exceptions for main to turn
// into exit 1.
int infoCommand(const Words& words) {
    Args args = parseArgs(words, {"code-page"}, {});
    args.expectPositional(1, "TABLE");
    // Read-write, so that "Writable" says whether the engine could change the table (it falls
    // back to read-only, with the reason, when it cannot).
    auto table = openTableArg(args.positional[0], args, engine::OpenMode::ReadWrite);
    const auto& codec = table->codec();
    const auto& fields = table->fields();

    std::printf("Table:        %s\n", table->path().c_str());
    std::printf("Version:      Paradox %s (file version %d)\n", table->versionName().c_str(),
                table->version());
    if (table->isKeyed()) {
        std::string keys;
        // The loop also stops at the end of the field list, so a key field count larger than the
        // number of fields cannot read past it.
        for (int i = 0; i < table->keyFieldCount() && i < static_cast<int>(fields.size()); ++i)
            keys += (i ? ", " : "") + codec.toUtf8(fields[static_cast<std::size_t>(i)].name);
        std::printf("Keyed:        yes, %d key field%s: %s\n", table->keyFieldCount(),
                    table->keyFieldCount() == 1 ? "" : "s", keys.c_str());
    } else {
        std::printf("Keyed:        no\n");
    }
    std::printf("Records:      %lld\n", static_cast<long long>(table->recordCount()));
    std::printf("Code page:    %d\n", table->codePage());
    std::printf("Sort order:   %s (0x%02x)\n", table->sortOrder().c_str(), table->sortOrderCode());
    std::printf("Block size:   %d KiB\n", table->blockSizeKiB());
    const auto indexes = table->secondaryIndexes();
    if (indexes.empty())
        std::printf("Secondary indexes: none\n");
    else
        std::printf("Secondary indexes: %zu\n", indexes.size());
    for (const auto& ix : indexes)
        std::printf("    %-14s %s\n", ix.file.c_str(), indexDescription(ix, codec).c_str());
    // canModify and readOnlyReason reflect the read-write open above, e.g. while PDOXUSRS.LCK is
    // in the folder the reason is the same host-application refusal that import and year-update
    // print.
    if (table->canModify())
        std::printf("Writable:     yes\n");
    else
        std::printf("Writable:     no (%s)\n", table->readOnlyReason().c_str());

    std::printf("Fields:\n");
    // Header row of the field table; the empty fourth heading sits above the full type name from
    // fieldTypeName, next to the short Type from typeText.
    std::printf("  %3s  %-25s %-6s %-15s %-4s %s\n", "#", "Name", "Type", "", "Key", "Picture");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto& f = fields[i];
        // Field numbers are 1-based, which is what picture() is asked with, while the key marker
        // compares the 0-based index with keyFieldCount because key fields are the leading fields.
        int number = static_cast<int>(i) + 1;
        std::string picture = table->picture(number);
        // The temporary string built for a quoted picture lives until the end of the full
        // expression, so the pointer its c_str gives stays valid for the whole printf call.
        std::printf("  %3d  %-25s %-6s %-15s %-4s %s\n", number, codec.toUtf8(f.name).c_str(),
                    typeText(f).c_str(), std::string(engine::fieldTypeName(f.type)).c_str(),
                    static_cast<int>(i) < table->keyFieldCount() ? "*" : "",
                    picture.empty() ? "" : (std::string("'") + picture + "'").c_str());
    }
    return 0;
}

} // namespace ravelda::tools
