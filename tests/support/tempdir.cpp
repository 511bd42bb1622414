/*
 * Creates a uniquely named folder under the system temporary directory with mkdtemp, and removes
 * it with everything in it on destruction.
 */
#include "tests/support/tempdir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace ravelda::test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ravelda-test-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so tmpl holds the real name afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace ravelda::test
