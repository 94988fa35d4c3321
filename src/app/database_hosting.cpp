/*
 * Runs the station panel as a small state machine whose side effects all go through the seams. The
 * toggle either opens a fresh list directly or passes through Downloading, from where
 * on_download_finished opens the panel and a cancel or failure returns to Closed. Each callback
 * checks the state first, so one that does not fit the current state does nothing.
 */
#include "app/database_hosting.h"

#include "platform/osapi_localtime.h"
#include "stations/turtle_download.h"

namespace brellix::app {

namespace fs = std::filesystem;

bool station_list_needs_download(const fs::path& turtle_path, UtcTime now) {
    // With an error code the file calls report failure instead of throwing; a file that cannot be
    // examined counts as due for download.
    std::error_code error;
    if (!fs::exists(turtle_path, error)) return true;
    const auto written = fs::last_write_time(turtle_path, error);
    if (error) return true;
    const auto written_utc = std::chrono::time_point_cast<Microseconds>(std::chrono::file_clock::to_sys(written));
    // A file time later than now gives a negative age, which counts as fresh.
    return local_from_utc(now) - local_from_utc(written_utc) > kStationListLifetime;
}

bool have_mwlist_access(const std::string& email, const std::string& omid) { return !email.empty() && !omid.empty(); }

DatabaseHosting::DatabaseHosting(DatabaseHostingSeams seams) : seams_(std::move(seams)) {}

void DatabaseHosting::on_show_database_widget() {
    if (state_ == State::Open) {
        hide_database_widget();
        return;
    }
    if (state_ == State::Downloading) return;  // the wait popup is up; a second press never reaches here
    const fs::path path = seams_.turtle_path();
    if (!station_list_needs_download(path, seams_.now())) {
        open(path);
        return;
    }
    start_download(path);
}

void DatabaseHosting::on_download_requested() {
    if (state_ != State::Open) return;
    start_download(seams_.turtle_path());
}

void DatabaseHosting::start_download(const fs::path& path) {
    const std::string email = seams_.mwlist_email();
    const std::string omid = seams_.mwlist_omid();
    // Checked before anything changes, so without credentials an open panel stays open.
    if (!have_mwlist_access(email, omid)) {
        seams_.message_box("Error", "MWLIST access not defined (go to Setup)");
        return;
    }
    // An open panel goes: the new list is read by a new one.
    hide_database_widget();
    // State and path are set before the download starts, because on_download_finished relies on
    // both.
    state_ = State::Downloading;
    pending_path_ = path;
    seams_.open_wait_popup();
    seams_.start_download(stations::station_list_url(seams_.service, omid, email), path);
}

void DatabaseHosting::on_download_cancelled() {
    if (state_ != State::Downloading) return;
    seams_.close_wait_popup();
    // A result reported while the state is Closed is ignored.
    state_ = State::Closed;
}

void DatabaseHosting::on_download_finished(bool success) {
    if (state_ != State::Downloading) return;
    seams_.close_wait_popup();
    state_ = State::Closed;
    if (!success) {
        seams_.message_box("Error", "Failed to download MWLIST database");
        return;
    }
    // Opens the path the download was started with, without asking turtle_path again.
    open(pending_path_);
}

void DatabaseHosting::open(const fs::path& turtle_path) {
    state_ = State::Open;
    seams_.open_panel(turtle_path);
}

void DatabaseHosting::hide_database_widget() {
    if (state_ != State::Open) return;
    // Set before the panel is closed, so a nested call from close_panel returns at the check
    // above.
    state_ = State::Closed;
    seams_.close_panel();
}

std::vector<std::string> active_locations_from(const nlohmann::ordered_json& stored) {
    // Only a value that is not a list gives the default; an empty list yields no names.
    if (!stored.is_array()) return {std::string(stations::kAllRegions)};
    std::vector<std::string> names;
    for (const auto& element : stored)
        if (element.is_string()) names.push_back(element.get<std::string>());
    return names;
}

nlohmann::ordered_json active_locations_value(const std::vector<std::string>& names) {
    auto value = nlohmann::ordered_json::array();
    for (const auto& name : names) value.push_back(name);
    return value;
}

}  // namespace brellix::app
