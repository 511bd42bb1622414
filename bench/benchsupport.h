// Shared by the benchmarks: where they keep the tables they build between runs, and the shape of
// the key table (Tabella A30, Anno A4, Registro S, Chiave I; key = the first three).
#pragma once

#include "engine/table.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace ravelda::bench {

// $RAVELDA_BENCH_DIR, else /tmp/ravelda-bench; made when missing.
inline std::filesystem::path BenchDir() {
    const char* env = std::getenv("RAVELDA_BENCH_DIR");
    std::filesystem::path d = env && *env ? env : "/tmp/ravelda-bench";
    std::filesystem::create_directories(d);
    return d;
}

inline const std::vector<engine::FieldDef>& KeysFields() {
    static const std::vector<engine::FieldDef> f{{"Tabella", engine::FieldType::Alpha, 30},
                                                 {"Anno", engine::FieldType::Alpha, 4},
                                                 {"Registro", engine::FieldType::Short, 2},
                                                 {"Chiave", engine::FieldType::Long, 4}};
    return f;
}

// The key of row i of a table in key order: Tabella "Doc000123", Anno 1900.., Registro 1..10.
struct KeysKey {
    std::string tabella, anno;
    int registro;
};
inline KeysKey KeysKeyOf(std::int64_t i) {
    char t[16], a[8];
    std::snprintf(t, sizeof t, "Doc%06lld", static_cast<long long>(i / 1000));
    std::snprintf(a, sizeof a, "%04lld", static_cast<long long>(1900 + i / 10 % 100));
    return {t, a, static_cast<int>(i % 10) + 1};
}

// Row i with Chiave i.
inline std::vector<engine::Value> KeysRow(std::int64_t i) {
    const KeysKey k = KeysKeyOf(i);
    return {engine::Value::text(k.tabella), engine::Value::text(k.anno),
            engine::Value::integer(k.registro), engine::Value::integer(i)};
}

} // namespace ravelda::bench
