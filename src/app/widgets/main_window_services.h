#pragma once
// What the main window borrows from the start-up code: the preferences, the
// timers, the program's facts, and the doors to the system that tests replace.
// The parts beside the window come apart from these, as WindowSeams.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

#include "analysis/import_run.h"
#include "app/cat_serial_port.h"
#include "app/clip_recorder.h"
#include "app/analysis_options.h"
#include "app/load_choices.h"
#include "app/main_window_preferences.h"
#include "app/view_pieces.h"
#include "app/widgets/window_dialog_host.h"
#include "platform/http_client.h"
#include "platform/outcome.h"
#include "platform/scheduler.h"
#include "platform/service_addresses.h"
#include "platform/version_check.h"
#include "raster/text_renderer.h"
#include "view/image_maker.h"

namespace brellix {
class SoundLibrary;
}

namespace brellix::app {

// What the window borrows from the start-up code, and the doors to the system
// that tests replace.
struct MainWindowServices {
    PreferenceStore* preferences = nullptr;
    // The GUI thread's timers.
    Scheduler* scheduler = nullptr;
    bool option_nostart = false;
    std::optional<std::string> load_file_path;
    std::function<UpdateCheckResult()> get_version = [] { return brellix::get_version(); };
    // Opens a file or address with the system's default application.
    std::function<bool(const std::string&)> open_generic;
    // Shows the crash report and returns when it is closed.
    std::function<void(const std::string&)> show_crash_report;
    // The folder holding the help pages and the licence text.
    std::string resources_folder;
    // The late start-up lasts at least this long, so the splash can be read.
    std::chrono::milliseconds minimum_late_startup{1500};
    bool release_build = true;
    std::string program_version;
    std::int64_t program_build = 0;
    std::string homepage_address;
    // Where overview images are drawn; the program's rendering pool when none.
    OverviewJobPool* overview_pool = nullptr;
    // Where the view's tiles and strip pieces are made; two threads of the
    // window's own when none.
    PieceJobs* piece_jobs = nullptr;
    // The font of the scale strips; the program font when none.
    std::shared_ptr<const TextRenderer> scale_font;
    // ---- loading, import, menus ----
    // What the dialogs open themselves through; the window binds it to its popups.
    std::shared_ptr<WindowDialogHost> dialog_host = std::make_shared<WindowDialogHost>();
    std::shared_ptr<FileAccess> file_access = std::make_shared<FileAccess>();
    // Imports started from the window; the engine without report images when none.
    ImportRunFactory make_import;
    // The two reports of the "Analysis Options" menu: (true, image path) or (false, message).
    std::function<Outcome<std::string>(const std::string& data_file_path)> export_clock_compensation;
    std::function<Outcome<std::string>(const std::string& data_file_path, const std::string& analysis_name)>
        export_noise_map;
    // Shows where a file lies in the file manager.
    std::function<bool(const std::string&)> open_file_browser;
    // Where the station list is downloaded from and logs are published to.
    HttpService mwlist_service = brellix::mwlist_service();
    // Runs on the emergency path after the window has stopped and before the crash
    // report shows (the program ends when the crash report is closed).
    std::function<void()> stop_application;
    // ---- the player link ----
    // The CAT port's serial lines; QSerialPort when none.
    std::shared_ptr<SerialLineOpener> serial_opener;
    // The recording folder's checks; the file system's when none.
    std::shared_ptr<const ClipFolderAccess> clip_folders;
    // The player panel's widget (the player seam's own), placed beside the image;
    // the window owns it from then on. A blank column of its width when none.
    QWidget* player_widget = nullptr;
    // ---- Setup ----
    // The audio library whose devices Setup lists (the receiver's); the
    // program's when none.
    std::shared_ptr<SoundLibrary> sound_library;
};

}  // namespace brellix::app
