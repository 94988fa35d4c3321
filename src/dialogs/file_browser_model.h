#pragma once
// The file browser's state and rules, without widgets: where the listing stands,
// what is selected, what the path line shows, which action buttons are enabled,
// the bar of drives or places, and the three results (a file, a folder, or the
// recordings picked in the multi-file list).

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dialogs/file_listing.h"
#include "dialogs/file_places.h"

namespace brellix::dialogs {

// The chooser's modes; a value set whose text is what callers pass.
namespace DialogMode {
inline constexpr std::string_view FILE = "SelectFile";
inline constexpr std::string_view FILEORFOLDER = "SelectFileOrFolder";
inline constexpr std::string_view FILEORLISTORFOLDER = "SelectFilePrListOrFolder";
}  // namespace DialogMode

// One path, or in list mode two or more recordings in start order.
using FileSelection = std::variant<std::string, std::vector<std::string>>;

// What a chooser hands its caller: the selection first, the folder second.
struct ChooserResult {
    FileSelection selection;
    std::string folder;
};

// A named place of the bar, given by the caller instead of the drives.
struct BrowserPlace {
    std::string name;
    std::string path;
};

struct BrowserRequest {
    std::string dialog_mode{DialogMode::FILE};
    std::string title;
    // The file action's caption first, the folder action's second.
    std::vector<std::string> action_names;
    // One start folder (a file stands for its folder), or the bar's places, the
    // first of which the listing starts in.
    std::variant<std::string, std::vector<BrowserPlace>> paths;
    std::vector<std::string> file_filters;
    std::string sort_mode{SortMode::NORMAL};
};

class FileBrowserModel {
public:
    explicit FileBrowserModel(BrowserRequest request, const PlaceSystem& places = current_place_system());

    const BrowserRequest& request() const { return request_; }
    bool has_list_button() const { return request_.dialog_mode == DialogMode::FILEORLISTORFOLDER; }
    bool has_folder_button() const { return request_.dialog_mode != DialogMode::FILE; }
    std::string file_caption() const;
    std::string folder_caption() const;

    // ---- the bar: drives, or the caller's places ----
    bool has_places() const { return std::holds_alternative<std::vector<BrowserPlace>>(request_.paths); }
    // Read on first use, and only without places.
    const std::optional<std::vector<DriveEntry>>& drives() const { return drives_; }
    std::vector<std::string> bar_captions() const;
    // Place buttons that show pressed (all false for drive buttons).
    const std::vector<bool>& bar_down() const { return bar_down_; }
    void press_bar_button(std::size_t index);

    // ---- the listing ----
    // The browser's path: the start folder, or the folder last entered in the path line.
    const std::string& path() const { return path_; }
    const std::string& current_folder() const { return current_folder_; }
    const FolderListing& listing() const { return listing_; }
    // The shown folder could not be listed.
    bool folder_locked() const { return !listing_.listable; }
    // A folder the user tried to open and could not list.
    bool is_locked(const std::string& path) const { return locked_.contains(path); }
    // Enter in the path line: the text becomes the browser's path and the listing
    // moves there (nothing listed when it cannot be read); the selection stays.
    void enter_path(const std::string& text);
    // The listing's open operation: moves into the folder and selects it; a folder
    // that cannot be listed is marked locked and nothing else changes.
    bool open(const std::string& target);
    // Lists the shown folder again.
    void refresh();

    // ---- selection ----
    const std::vector<std::string>& selection() const { return selection_; }
    void select(const std::string& path);
    const std::string& path_line() const { return path_line_; }
    bool file_enabled() const { return file_enabled_; }
    bool folder_enabled() const { return folder_enabled_; }

    // ---- results ----
    // The file action (nothing while no entry is selected).
    std::optional<ChooserResult> file_result() const;
    // A double click on a file: selects it and returns it.
    ChooserResult submit(const std::string& file_path);
    std::optional<ChooserResult> folder_result() const;
    // The folder the multi-file list opens on.
    std::string list_start_folder() const;
    ChooserResult list_result(FileSelection selection) const;

private:
    void move_listing(const std::string& folder);
    void on_selection();

    BrowserRequest request_;
    SortFunction sort_;
    std::optional<std::vector<DriveEntry>> drives_;
    std::vector<bool> bar_down_;
    std::string path_;
    std::string current_folder_;
    FolderListing listing_;
    std::set<std::string> locked_;
    std::vector<std::string> selection_;
    std::string path_line_;
    bool file_enabled_ = false;
    bool folder_enabled_ = false;
    bool windows_ = false;
};

}  // namespace brellix::dialogs
