/*
 * Keeps the browser's state in step as the user moves through folders, selects entries and asks
 * for a result. Each folder or entry passes through join_normalised against the current folder,
 * list_folder supplies the entries, and on_selection derives the path line and the button states
 * from the selection. The browser's path and the current folder are separate: open moves only the
 * current folder, while enter_path moves both. Single results carry the current folder, and the
 * list result carries the path.
 */
#include "dialogs/file_browser_model.h"

#include <filesystem>
#include <system_error>

#include "platform/debug.h"
#include "platform/os_platform.h"

namespace brellix::dialogs {

namespace fs = std::filesystem;

namespace {

// The error_code overload makes a missing or unreachable path count as "not a file" instead of
// throwing.
bool is_existing_file(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(fs::path(path), error);
}

bool is_existing_folder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(fs::path(path), error);
}

std::string start_path(const BrowserRequest& request) {
    if (const auto* places = std::get_if<std::vector<BrowserPlace>>(&request.paths))
        return places->empty() ? std::string(".") : places->front().path;
    return std::get<std::string>(request.paths);
}

std::string debug_list(const std::vector<std::string>& paths) {
    std::string text = "[";
    for (std::size_t i = 0; i < paths.size(); ++i) text += (i ? ", '" : "'") + paths[i] + "'";
    return text + "]";
}

}  // namespace

// The sort function is chosen from request_, not from the parameter, which has been moved from by
// then; this relies on request_ being declared before sort_. Nothing is selected at the start, so
// both action buttons stay disabled until open or select runs.
FileBrowserModel::FileBrowserModel(BrowserRequest request, const PlaceSystem& places)
    : request_(std::move(request)), sort_(sort_function_for(request_.sort_mode)) {
    windows_ = places.system_name() == kWindowsName;
    if (const auto* named = std::get_if<std::vector<BrowserPlace>>(&request_.paths)) {
        bar_down_.assign(named->size(), false);
        if (!bar_down_.empty()) bar_down_.front() = true;
    } else {
        // drives_ is filled only in this branch, so it holds a value exactly when the request has
        // no places; bar_captions and press_bar_button dereference it on that rule.
        drives_ = get_drives(places);
        bar_down_.assign(drives_->size(), false);
    }
    std::string start = join_normalised(".", start_path(request_));
    // A start file is replaced by its folder: "/rec/a.wav" starts the listing in "/rec".
    if (is_existing_file(start)) start = parent_folder(start);
    path_ = start;
    path_line_ = start;
    move_listing(start);
}

std::string FileBrowserModel::file_caption() const {
    return request_.action_names.empty() ? std::string() : request_.action_names[0];
}

std::string FileBrowserModel::folder_caption() const {
    return request_.action_names.size() < 2 ? std::string() : request_.action_names[1];
}

std::vector<std::string> FileBrowserModel::bar_captions() const {
    std::vector<std::string> captions;
    if (const auto* named = std::get_if<std::vector<BrowserPlace>>(&request_.paths)) {
        for (const BrowserPlace& place : *named) captions.push_back(place.name);
    } else {
        for (const DriveEntry& drive : *drives_) captions.push_back(drive_caption(drive, windows_));
    }
    return captions;
}

void FileBrowserModel::press_bar_button(std::size_t index) {
    if (const auto* named = std::get_if<std::vector<BrowserPlace>>(&request_.paths)) {
        if (index >= named->size()) return;
        // Every place of that name shows pressed, also when it was pressed already.
        const BrowserPlace place = (*named)[index];
        for (std::size_t i = 0; i < named->size(); ++i) bar_down_[i] = (*named)[i].name == place.name;
        open(place.path);
        return;
    }
    // An index past the end is ignored, as for places. bar_down_ is not touched here, so drive
    // buttons never show pressed.
    if (index >= drives_->size()) return;
    open(drive_folder((*drives_)[index], windows_));
}

// Commits to the folder even when it cannot be listed; the empty listing then makes folder_locked
// true. open avoids this by testing the listing first.
void FileBrowserModel::move_listing(const std::string& folder) {
    current_folder_ = folder;
    listing_ = list_folder(folder, request_.file_filters, sort_);
}

void FileBrowserModel::enter_path(const std::string& text) {
    // Relative text is taken from the folder on show: with "/rec" listed, "../a" leads to "/a".
    path_ = join_normalised(current_folder_, text);
    move_listing(path_);
}

bool FileBrowserModel::open(const std::string& target) {
    const std::string folder = join_normalised(current_folder_, target);
    // The new listing goes into a local first, so a refusal leaves the current folder, its entries
    // and the selection as they were.
    FolderListing listing = list_folder(folder, request_.file_filters, sort_);
    if (!listing.listable) {
        locked_.insert(folder);
        return false;
    }
    current_folder_ = folder;
    listing_ = std::move(listing);
    selection_ = {folder};
    on_selection();
    return true;
}

void FileBrowserModel::refresh() { move_listing(current_folder_); }

void FileBrowserModel::select(const std::string& path) {
    selection_ = {join_normalised(current_folder_, path)};
    on_selection();
}

void FileBrowserModel::on_selection() {
    bool is_file = false;
    if (!selection_.empty()) {
        const std::string& first = selection_.front();
        is_file = is_existing_file(first);
        // A selected file shows its folder in the path line, a selected folder shows itself. With
        // an empty selection the line keeps its last text.
        path_line_ = is_file ? parent_folder(first) : first;
    }
    debug_print(current_folder_, debug_list(selection_));
    file_enabled_ = is_file;
    folder_enabled_ = !selection_.empty();
}

std::optional<ChooserResult> FileBrowserModel::file_result() const {
    if (selection_.empty()) return std::nullopt;
    return ChooserResult{selection_.front(), current_folder_};
}

ChooserResult FileBrowserModel::submit(const std::string& file_path) {
    select(file_path);
    // The dereference is valid because select always leaves exactly one entry in the selection.
    return *file_result();
}

std::optional<ChooserResult> FileBrowserModel::folder_result() const {
    if (selection_.empty()) return std::nullopt;
    std::string chosen = selection_.front();
    // A selected file stands for the folder that holds it, so the folder action gives a folder in
    // either case.
    if (is_existing_file(chosen)) chosen = parent_folder(chosen);
    return ChooserResult{chosen, current_folder_};
}

std::string FileBrowserModel::list_start_folder() const {
    if (selection_.empty()) return current_folder_;
    const std::string& first = selection_.front();
    return is_existing_folder(first) ? first : parent_folder(first);
}

ChooserResult FileBrowserModel::list_result(FileSelection selection) const {
    // The folder part is path_, which open does not change, so it can differ from the folder on
    // show.
    return ChooserResult{std::move(selection), path_};
}

}  // namespace brellix::dialogs
