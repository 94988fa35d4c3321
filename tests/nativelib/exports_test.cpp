// The library exports its interface functions and nothing else.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "recording/quarvel_lib.h"
#include "support/child_process.h"

namespace brellix {
namespace {

TEST(NativeLibrary, ExportsExactlyItsInterface) {
    const auto path = quarvel_lib::library_path(quarvel_lib::program_resources_folder());
    // Lists the dynamic symbols the library itself defines, leaving out those it imports.
    const auto listing = test::run_child({BRELLIX_NM_PROGRAM, "-D", "--defined-only", path.string()});
    ASSERT_EQ(listing.exit_code, 0) << path;

    std::set<std::string> functions;
    std::istringstream lines(listing.standard_output);
    // Each line reads as address, kind and name. A line with fewer fields leaves the rest empty
    // and matches no kind below.
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string address, kind, name;
        fields >> address >> kind >> name;
        // Code symbols, weak ones and indirect functions count; data symbols are passed over.
        if (kind == "T" || kind == "t" || kind == "W" || kind == "i") functions.insert(name);
    }
    // Compared as whole sets, so a lost function fails as surely as an additional one. A new
    // export must be added here.
    const std::set<std::string> expected{
        "pll_core",          "pll_core_passive", "mixer32",           "mixer64",
        "asyncio_file_open", "asyncio_file_read", "asyncio_file_close", "io_file_open",
        "io_file_read",      "io_file_close",    "_int8_to_float",    "_uint8_to_float",
        "_short_to_float",   "_convert_24bit_to_float", "_convert_32bit_to_float"};
    EXPECT_EQ(functions, expected) << listing.standard_output;
}

}  // namespace
}  // namespace brellix
