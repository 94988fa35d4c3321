/*
 * Checks which font file is chosen for general text, local text and fixed-width text on each
 * system. The choice depends on a context holding the system name, the locale, the program folder,
 * whether the program runs interpreted, and the font folders to search. The first two tests build
 * that context by hand, so they do not depend on the machine; the last uses the real one.
 */
#include "platform/osapi_fontname.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace brellix {
namespace {

namespace fs = std::filesystem;

// font_folders is left at its default, so a test that wants installed fonts found has to set it
// afterwards.
FontContext context_for(std::string os, bool interpreted = false, std::string locale = "") {
    FontContext c;
    c.os_platform_system = std::move(os);
    c.os_interpreted = interpreted;
    c.os_locale = std::move(locale);
    c.program_folder = "/opt/brellix";
    return c;
}

TEST(FontName, ResultsPerSystem) {
    struct Case {
        FontContext context;
        std::string text, local, fixed;
    };
    const std::string win_roboto = "data\\fonts\\Roboto-Regular.ttf";
    const std::string win_mono = "data\\fonts\\RobotoMono-Regular.ttf";
    const std::string roboto = "data/fonts/Roboto-Regular.ttf";
    const std::string mono = "data/fonts/RobotoMono-Regular.ttf";
    // On Windows a Japanese locale selects the Noto font from the program's resources. On Darwin
    // the paths start at the program folder unless interpreted, when they stay relative. An
    // unlisted system such as Haiku gets the same relative paths.
    const std::vector<Case> cases = {
        {context_for("Windows", false, "ja_JP"), "arial.ttf", "/opt/brellix/resources/NotoSansJP-Regular.ttf",
         win_mono},
        {context_for("Windows", true, "de_DE"), "arial.ttf", win_roboto, win_mono},
        {context_for("Darwin"), "/opt/brellix/qt/data/fonts/Roboto-Regular.ttf",
         "/opt/brellix/qt/data/fonts/Roboto-Regular.ttf", "/opt/brellix/qt/data/fonts/RobotoMono-Regular.ttf"},
        {context_for("Darwin", true), roboto, roboto, mono},
        {context_for("Haiku"), roboto, roboto, mono},
        // Linux without any installed file: the names the font loading resolves.
        {context_for("Linux"), "LiberationSans-Regular.ttf", roboto, mono},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(get_text_font_name(c.context), c.text) << c.context.os_platform_system;
        EXPECT_EQ(get_local_text_font(c.context), c.local) << c.context.os_platform_system;
        EXPECT_EQ(get_fixed_font_name(c.context), c.fixed) << c.context.os_platform_system;
    }
}

TEST(FontName, LinuxGivesThePathsOfInstalledFiles) {
    test::TempDir first, second;
    fs::create_directories(first / "truetype/dejavu");
    fs::create_directories(second / "truetype/roboto/unhinted/RobotoTTF");
    fs::create_directories(second / "truetype/liberation");
    // One letter is enough as content, since the lookup goes by the file's presence and does not
    // read it as a font.
    test::write_file(first / "truetype/dejavu/DejaVuSansMono.ttf", "x");
    test::write_file(second / "truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf", "x");
    test::write_file(second / "truetype/liberation/LiberationSans-Regular.ttf", "x");
    test::write_file(second / "truetype/liberation/LiberationMono-Regular.ttf", "x");

    auto context = context_for("Linux");
    // Both folders must be searched: the Liberation and Roboto files are only in the second,
    // DejaVu only in the first.
    context.font_folders = {first.path(), second.path()};
    EXPECT_EQ(get_text_font_name(context), (second / "truetype/liberation/LiberationSans-Regular.ttf").string());
    EXPECT_EQ(get_local_text_font(context), (second / "truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf").string());
    // RobotoMono is not installed: DejaVu Sans Mono comes before Liberation Mono.
    EXPECT_EQ(get_fixed_font_name(context), (first / "truetype/dejavu/DejaVuSansMono.ttf").string());
}

TEST(FontName, ThisSystemsFontsExist) {
    // This one uses the fonts really installed. On a Linux machine without them the functions fall
    // back to bare or relative names, as in the table above, and the file check is then expected
    // to fail.
    const auto& context = current_font_context();
    if (context.os_platform_system != "Linux") GTEST_SKIP() << "installed fonts are looked up on Linux only";
    EXPECT_TRUE(context.os_locale.empty());
    for (const auto& font : {get_text_font_name(), get_local_text_font(), get_fixed_font_name()})
        EXPECT_TRUE(fs::is_regular_file(font)) << font;
}

}  // namespace
}  // namespace brellix
