#pragma once
// The window's side of the station database panel, without widgets: the menu's
// "Database" toggle, the three steps of opening (a download of the station list
// first when it is missing or older than seven days), closing, and what the
// panel's callbacks do.
//
// The download runs off the GUI thread (platform/background_call.h) while a modal
// wait popup shows "Updating MWLIST database..." with "Cancel"; its result comes
// back to on_download_finished on the GUI thread.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/http_client.h"
#include "platform/utc_time.h"
#include "stations/database_panel.h"

namespace brellix::app {

inline constexpr std::chrono::days kStationListLifetime{7};

// A download is due when no file is at `turtle_path`, or when the local wall-clock
// time `now` is more than seven days after the file's local modification time
// (exactly seven days is still fresh).
bool station_list_needs_download(const std::filesystem::path& turtle_path, UtcTime now);

// Both MWLIST credentials are set.
bool have_mwlist_access(const std::string& email, const std::string& omid);

struct DatabaseHostingSeams {
    std::function<std::filesystem::path()> turtle_path;
    std::function<UtcTime()> now;
    // The preferences mwlist_email and mwlist_omid, as stored.
    std::function<std::string()> mwlist_email;
    std::function<std::string()> mwlist_omid;
    HttpService service;
    std::function<void(const std::string& title, const std::string& text)> message_box;
    // The popup's "Cancel" calls on_download_cancelled.
    std::function<void()> open_wait_popup;
    std::function<void()> close_wait_popup;
    // Starts the download of `url` into `dest` off the GUI thread; the host calls
    // on_download_finished with its result on the GUI thread.
    std::function<void(const std::string& url, const std::filesystem::path& dest)> start_download;
    // Builds and places the panel (step 3); it calls the panel's
    // on_frequency_changed when a player position exists.
    std::function<void(const std::filesystem::path& turtle_path)> open_panel;
    std::function<void()> close_panel;
};

class DatabaseHosting {
public:
    explicit DatabaseHosting(DatabaseHostingSeams seams);

    enum class State { Closed, Downloading, Open };
    State state() const { return state_; }
    // The toggle shows pressed exactly while the panel is open.
    bool toggle_down() const { return state_ == State::Open; }

    // The "Database" toggle: opens (downloading first when due) or closes.
    void on_show_database_widget();
    // The open panel's "Download Station List" (offered when the list could not
    // be read): the panel closes, the list is downloaded whatever its age, and a
    // new panel opens on the new list.
    void on_download_requested();
    void on_download_finished(bool success);
    // The wait popup's "Cancel": the download is dropped, nothing opens.
    void on_download_cancelled();
    void hide_database_widget();

private:
    void start_download(const std::filesystem::path& turtle_path);
    void open(const std::filesystem::path& turtle_path);

    DatabaseHostingSeams seams_;
    State state_ = State::Closed;
    std::filesystem::path pending_path_;
};

inline constexpr std::string_view kActiveLocationsKey = "flist_active_locations";

// The stored active regions as the panel takes them: the texts of a list (other
// elements skipped); anything but a list gives the default, only "All".
std::vector<std::string> active_locations_from(const nlohmann::ordered_json& stored);
nlohmann::ordered_json active_locations_value(const std::vector<std::string>& names);

}  // namespace brellix::app
