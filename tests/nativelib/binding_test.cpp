// Loading the native library: from the resources folder beside the program only,
// and a clear error when it is missing or incomplete.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <filesystem>

#include "recording/quarvel_lib.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

namespace fs = std::filesystem;
using quarvel_lib::QuarvelLibError;

// The message of the load failure for `resources`, or "" when it loads.
std::string load_failure(const fs::path& resources) {
    try {
        quarvel_lib::load_library(resources);
        return "";
    } catch (const QuarvelLibError& error) {
        return error.what();
    }
}

// Any real shared library that lacks our functions.
fs::path foreign_library() {
    Dl_info info{};
    double (*cosine)(double) = std::cos;
    if (::dladdr(reinterpret_cast<void*>(cosine), &info) == 0 || info.dli_fname == nullptr) return {};
    return info.dli_fname;
}

TEST(QuarvelLibBinding, LibraryIsTheOneInTheResourcesFolderBesideTheProgram) {
    const auto resources = quarvel_lib::program_resources_folder();
    EXPECT_EQ(resources, fs::path(test::own_program_folder()) / "resources");
    EXPECT_EQ(quarvel_lib::library_path(resources), resources / "quarvelLib.so");
    EXPECT_EQ(load_failure(resources), "");
    EXPECT_NE(quarvel_lib::library().pll_core, nullptr);
}

TEST(QuarvelLibBinding, MissingBrokenOrIncompleteLibraryFailsClearly) {
    test::TempDir folder;
    const auto resources = folder / "resources";
    const auto library = resources / "quarvelLib.so";

    // A library of the right name next to the folder, not in it, is not found.
    fs::copy_file(quarvel_lib::library_path(quarvel_lib::program_resources_folder()), folder / "quarvelLib.so");
    auto message = load_failure(resources);
    EXPECT_NE(message.find("cannot load the native library " + library.string()), std::string::npos) << message;

    fs::create_directory(resources);
    test::write_file(library, "not a library");
    message = load_failure(resources);
    EXPECT_NE(message.find(library.string()), std::string::npos) << message;

    const auto foreign = foreign_library();
    ASSERT_FALSE(foreign.empty());
    fs::copy_file(foreign, library, fs::copy_options::overwrite_existing);
    message = load_failure(resources);
    EXPECT_EQ(message, "the native library " + library.string() + " has no function pll_core");
}

// The program's own first use: a copy of a program without the library beside it
// reports the path it looked at and goes on running; no fallback is tried.
TEST(QuarvelLibBinding, ProgramWithoutItsLibraryReportsThePath) {
    const fs::path probe = fs::path(test::own_program_folder()) / "quarvel_lib_probe";
    EXPECT_EQ(test::run_child({probe.string()}).standard_output, "loaded\n");

    test::TempDir folder;
    fs::copy_file(probe, folder / "quarvel_lib_probe");
    const auto result = test::run_child({(folder / "quarvel_lib_probe").string()});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.standard_output.find((folder / "resources" / "quarvelLib.so").string()), std::string::npos)
        << result.standard_output;
}

TEST(QuarvelLibBinding, OpeningAMissingFileGivesNoHandle) {
    EXPECT_EQ(quarvel_lib::io_file_open("/nonexistent/ä.raw", 2, 0), nullptr);
    EXPECT_EQ(quarvel_lib::asyncio_file_open("/nonexistent/ä.raw", 0, 2, 0, 16), nullptr);
}

TEST(QuarvelLibBinding, NonAsciiPathReachesTheLibraryAsUtf8) {
    test::TempDir folder;
    const auto path = folder / "Mittelwelle_ä_日本.raw";
    test::write_file(path, std::string("\x00\x40", 2));
    auto* handle = quarvel_lib::io_file_open(path.string(), 2, 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(quarvel_lib::io_file_read(handle, 0, 1), std::vector<float>{0.5f});
    quarvel_lib::io_file_close(handle);
}

}  // namespace
}  // namespace brellix
