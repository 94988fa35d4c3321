// What a freshly started program's first click needs is ready before the click:
// the native library, which every block of the receiver's input stage mixes
// with, is loaded while the window starts, not by the click's first read.
#include <dlfcn.h>

#include "app/widgets/program_window_fixture.h"
#include "recording/quarvel_lib.h"

namespace brellix::app {
namespace {

TEST_F(ProgramWindowTest, TheNativeLibraryIsLoadedBeforeTheFirstClick) {
    const std::string library =
        quarvel_lib::library_path(quarvel_lib::program_resources_folder()).string();
    const auto loaded = [&] {
        void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr) ::dlclose(handle);
        return handle != nullptr;
    };
    start();
    EXPECT_TRUE(QTest::qWaitFor(loaded, 5000)) << library << " is not loaded";
    EXPECT_FALSE(receiver->is_radio_playing());
}

}  // namespace
}  // namespace brellix::app
