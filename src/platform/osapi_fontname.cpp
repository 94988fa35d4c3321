/*
 * Picks a font file for the named system and returns its name or path without opening it. The
 * overloads without a parameter pass on the process-wide context; the others work from the context
 * they are given. On Linux, most lookups search the installed fonts, with results kept under a
 * lock for all threads, and fall back to a fixed name when nothing is found. Elsewhere the answer
 * is put together from constants and the program folder, with no check that the file exists.
 */
#include "platform/osapi_fontname.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/debug.h"
#include "platform/os_platform.h"

namespace brellix {

namespace {

namespace fs = std::filesystem;

std::string windows_ui_locale();

// "data", "fonts" and the file joined with the separator of the named system,
// which the GUI toolkit resolves in its own data folder.
std::string relative_toolkit_font(const FontContext& context, const char* file) {
    // The separator follows the system named in the context, not the one the program runs on:
    // "Windows" gives data\fonts\Roboto-Regular.ttf, any other name data/fonts/Roboto-Regular.ttf.
    const std::string separator = context.os_platform_system == kWindowsName ? "\\" : "/";
    return "data" + separator + "fonts" + separator + file;
}

std::string absolute_toolkit_font(const FontContext& context, const char* file) {
    return (context.program_folder / kToolkitFolder / "data" / "fonts" / file).string();
}

bool is_macos_release_run(const FontContext& context) {
    return context.os_platform_system == kMacOsName && !context.os_interpreted;
}

// The first file of that name in the folders (subfolders included); within one
// folder the alphabetically first path, so the answer does not depend on the
// order in which the file system lists entries.
std::string find_installed_font(const FontContext& context, const std::string& file) {
    // Folder order is precedence: the first folder with a match ends the search. Each folder
    // starts with its own error, so a missing one yields no entries and the next is still tried.
    for (const auto& folder : context.font_folders) {
        std::error_code error;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
        std::vector<fs::path> found;
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            // The increment overwrites whatever is_regular_file() left in error, so an entry that
            // cannot be examined is passed over, while a failed step ends this folder with the
            // matches found so far.
            if (it->path().filename() == file && it->is_regular_file(error)) found.push_back(it->path());
        }
        if (!found.empty()) return std::min_element(found.begin(), found.end())->string();
    }
    return {};
}

// Searches once per folder list and file: installed fonts do not change while
// the program runs.
std::string installed_font(const FontContext& context, const std::string& file) {
    static std::mutex mutex;
    static std::map<std::pair<std::vector<fs::path>, std::string>, std::string> found;
    std::lock_guard lock(mutex);
    // The folder list is part of the key, so contexts with different folders do not share an
    // answer.
    const auto key = std::make_pair(context.font_folders, file);
    if (const auto it = found.find(key); it != found.end()) return it->second;
    // A miss is stored too, as an empty string, so an absent font costs one search.
    return found[key] = find_installed_font(context, file);
}

// Each name is tried in all folders before the next name: RobotoMono in /usr/share/fonts wins over
// DejaVuSansMono in ~/.fonts.
std::string installed_or(const FontContext& context, std::initializer_list<std::string> files,
                         const std::string& fallback) {
    for (const auto& file : files) {
        std::string path = installed_font(context, file);
        if (!path.empty()) return path;
    }
    return fallback;
}

}  // namespace

const FontContext& current_font_context() {
    static const FontContext context = [] {
        FontContext c;
        c.os_platform_system = operating_system_name();
        c.os_interpreted = debug::in_debugger();
        if (c.os_platform_system == kWindowsName) c.os_locale = windows_ui_locale();
        try {
            c.program_folder = program_folder();
        } catch (...) {
            // An exception leaving the initializer would reach the callers and leave the static
            // unset; with an empty folder the paths built from it are merely relative.
            c.program_folder = fs::path();
        }
        if (c.os_platform_system == kLinuxName) {
            if (const char* home = std::getenv("HOME")) {
                // The user's own folders come first, so a personal copy of a font wins over the
                // system's.
                c.font_folders.push_back(fs::path(home) / ".local/share/fonts");
                c.font_folders.push_back(fs::path(home) / ".fonts");
            }
            c.font_folders.push_back("/usr/local/share/fonts");
            c.font_folders.push_back("/usr/share/fonts");
        }
        return c;
    }();
    return context;
}

std::string get_text_font_name(const FontContext& context) {
    if (context.os_platform_system == kWindowsName) return kWindowsTextFont;
    if (context.os_platform_system == kLinuxName) return installed_or(context, {kLinuxTextFont}, kLinuxTextFont);
    if (is_macos_release_run(context)) return absolute_toolkit_font(context, kRegularFont);
    return relative_toolkit_font(context, kRegularFont);
}

std::string get_local_text_font(const FontContext& context) {
    // Tested before the system name, yet current_font_context() fills in the locale only on
    // Windows, so with the process's context this matches nowhere else.
    if (context.os_locale == "ja_JP") return (context.program_folder / "resources" / kJapaneseFont).string();
    if (is_macos_release_run(context)) return absolute_toolkit_font(context, kRegularFont);
    const std::string relative = relative_toolkit_font(context, kRegularFont);
    if (context.os_platform_system == kLinuxName) return installed_or(context, {kRegularFont}, relative);
    return relative;
}

std::string get_fixed_font_name(const FontContext& context) {
    if (is_macos_release_run(context)) return absolute_toolkit_font(context, kMonospacedFont);
    const std::string relative = relative_toolkit_font(context, kMonospacedFont);
    if (context.os_platform_system == kLinuxName)
        return installed_or(context, {kMonospacedFont, kMonospacedFallbacks[0], kMonospacedFallbacks[1]}, relative);
    return relative;
}

std::string get_text_font_name() { return get_text_font_name(current_font_context()); }
std::string get_local_text_font() { return get_local_text_font(current_font_context()); }
std::string get_fixed_font_name() { return get_fixed_font_name(current_font_context()); }

namespace {
#if !defined(_WIN32)
std::string windows_ui_locale() { return {}; }
#endif
}  // namespace

}  // namespace brellix

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#define NOGDI
#include <windows.h>

namespace brellix {
namespace {
// "ja-JP" from the system's table of language identifiers, given as "ja_JP".
std::string windows_ui_locale() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    const LCID lcid = MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT);
    // On failure the locale stays empty, which selects the ordinary font.
    if (::LCIDToLocaleName(lcid, name, LOCALE_NAME_MAX_LENGTH, 0) == 0) return {};
    std::string locale;
    // Locale names are plain ASCII, so the narrowing cast loses nothing.
    for (const wchar_t* c = name; *c != L'\0'; ++c) locale += *c == L'-' ? '_' : static_cast<char>(*c);
    return locale;
}
}  // namespace
}  // namespace brellix
#endif
