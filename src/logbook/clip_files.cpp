#include "logbook/clip_files.h"

#include "platform/osapi_shell.h"

namespace brellix {

bool is_bare_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool has_clip(const LogEntry& log) { return clip_path("", log.recording).has_value(); }

std::optional<std::filesystem::path> clip_path(const std::filesystem::path& folder, const LogText& recording) {
    // A clip name of another JSON type is no name.
    if (!recording.is_text() || !is_bare_file_name(recording.text())) return std::nullopt;
    return folder / recording.text();
}

namespace {

class SystemClipOpener final : public ClipOpener {
public:
    void open(const std::filesystem::path& clip) override { osapi_shell::open_generic(clip.string()); }
    void show_in_file_manager(const std::filesystem::path& clip) override {
        osapi_shell::open_file_browser(clip.string());
    }
};

}  // namespace

ClipOpener& system_clip_opener() {
    static SystemClipOpener opener;
    return opener;
}

}  // namespace brellix
