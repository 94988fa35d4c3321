#pragma once
// The TrueType font files the program uses: the font of text drawn into images,
// the font of widgets that show the user's own text (a Japanese font on a
// Japanese Windows), and the monospaced font of list rows. The functions never
// fail. On Linux they give the path of the installed file (searched once per
// process); where a file is not found, and on the other systems, they give the
// names below, which the caller's font loading resolves.

#include <filesystem>
#include <string>
#include <vector>

namespace brellix {

inline constexpr const char* kWindowsTextFont = "arial.ttf";
inline constexpr const char* kLinuxTextFont = "LiberationSans-Regular.ttf";
inline constexpr const char* kRegularFont = "Roboto-Regular.ttf";
inline constexpr const char* kMonospacedFont = "RobotoMono-Regular.ttf";
inline constexpr const char* kJapaneseFont = "NotoSansJP-Regular.ttf";
// Installed monospaced fonts taken on Linux when RobotoMono is not there.
inline constexpr const char* kMonospacedFallbacks[] = {"DejaVuSansMono.ttf", "LiberationMono-Regular.ttf"};
// The folder inside the program folder that holds the bundled "data"/"fonts" on macOS.
inline constexpr const char* kToolkitFolder = "qt";

// Everything the lookup depends on, fixed once per process.
struct FontContext {
    std::string os_platform_system;  // "Windows", "Linux", "Darwin" or another name
    bool os_interpreted = false;     // the development-run marker is present
    std::string os_locale;           // Windows UI language as "ja_JP"; empty elsewhere
    std::filesystem::path program_folder;
    // Linux: folders searched (with their subfolders) for installed font files.
    std::vector<std::filesystem::path> font_folders;
};

// The context of this process, computed at the first call.
const FontContext& current_font_context();

std::string get_text_font_name();
std::string get_local_text_font();
std::string get_fixed_font_name();

std::string get_text_font_name(const FontContext& context);
std::string get_local_text_font(const FontContext& context);
std::string get_fixed_font_name(const FontContext& context);

}  // namespace brellix
