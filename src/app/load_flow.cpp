/*
 * Takes a data file from its path to a shown image in timer steps. load checks the file and opens
 * the popup, read_step clears the window and reads the file, and finish_step polls the image build
 * until the first zoom pair is there. rebuild and rebuild_step draw the images anew for the file
 * already on show. The steps share the view, which must hold the data set and its geometry before
 * a build starts, and the build feed that is polled.
 */
#include "app/load_flow.h"

#include <algorithm>

#include "app/overview_budget.h"
#include "model/data_loader.h"
#include "platform/debug.h"
#include "platform/preference_keys.h"

namespace brellix::app {

namespace {

// The stored analysis when the file holds it, else the file's first.
std::string analysis_to_open(const DataContainer& data_set, const InfoData& info) {
    // front() needs a non-empty list: read_step turns away a file without analyses before it calls
    // this. A stored name that the file does not hold gives the first.
    const auto& stored = info.get_active_analysis();
    const auto& names = data_set.analysis_list;
    const bool present = stored && std::find(names.begin(), names.end(), *stored) != names.end();
    return present ? *stored : names.front();
}

}  // namespace

LoadFlow::LoadFlow(LoadFlowParts parts, LoadFlowHost& host) : parts_(parts), host_(host) {}

// A refusal here leaves the file on show and its build untouched: both are dealt with only once
// the checks have passed.
void LoadFlow::load(const std::string& path) {
    if (path.empty()) return;
    if (const auto refusal = load_refusal(path, parts_.file_access)) {
        debug_print("Not loaded:", refusal->text);
        host_.message_box(message_box_request(refusal->title, refusal->text));
        return;
    }
    std::shared_ptr<ProgressPopup> popup = host_.load_popup("Loading... 0%");
    parts_.build.drop_waiting_step();  // an earlier load's build polls no more
    // Path and popup are captured by value: the caller's string may be gone when the timer fires,
    // and the shared pointer keeps the popup alive until then.
    load_timer_ = parts_.scheduler.one_shot(step_delay, [this, path, popup] { read_step(path, popup); });
}

void LoadFlow::read_step(const std::string& path, const std::shared_ptr<ProgressPopup>& popup) {
    // The file shown so far keeps its viewing state, whatever becomes of this load.
    if (parts_.view.info()) {
        if (const auto failure = save_sidecar()) host_.message_box(message_box_request("Error", *failure));
    }
    parts_.carrier_views.show_carrier_info_box(false);
    // Looked at again, because the file may have gone since load checked it. The old image has not
    // been cleared yet, so this way out leaves it.
    if (!parts_.file_access.is_regular_file(path)) {
        popup->close();
        const LoadRefusal refusal = no_regular_file_refusal(path, parts_.file_access);
        debug_print("Not loaded:", refusal.text);
        host_.message_box(message_box_request(refusal.title, refusal.text));
        return;
    }
    parts_.settings.csv_folder = folder_part(path);
    // From here on the old file is cleared away before the new one is read, so a failed read ends
    // in fail_load with an empty window.
    parts_.history.reset();
    parts_.view.drop_tables();
    parts_.view.hide_image();
    // The player panel shows nothing of the old file from here on.
    parts_.player_panel.clear_for_new_file();
    host_.show_view(false, false);
    host_.set_title("Brellix");
    host_.set_data_buttons_enabled(false);
    carrier_view_generator_.reset();

    DataLoader loader;
    auto loaded = loader.load_file(path, parts_.release_build);
    if (!loaded) return fail_load(popup, path, loaded.message());
    std::shared_ptr<DataContainer> data_set = std::move(loaded).value();
    if (data_set->analysis_list.empty()) return fail_load(popup, path, std::string(DataLoaderMessage::CORRUPT));

    std::unique_ptr<InfoData> info = read_sidecar(path);
    info->set_phasing_default(parts_.settings.phasing_default);
    std::string analysis_name = analysis_to_open(*data_set, *info);
    csv_path_ = path;
    // build_refusal measures the view's geometry and start_build takes the data set from the view,
    // so the view has to be filled first.
    set_loaded_data(std::move(data_set), std::move(info), std::move(analysis_name));
    const auto refusal = build_refusal();
    // An analysis over the budget never reaches start_build, as the || stops at the refusal. A
    // build that does not start leaves refusal empty, hence the fallback text.
    if (refusal || !start_build()) {
        popup->close();
        host_.message_box(
            message_box_request("Error loading " + path, refusal.value_or("The overview images could not be drawn.")));
        return;
    }
    // Chosen once and passed through every poll, so that finish_step sets the very zoom factors
    // whose images it waited for.
    const std::pair<int, int> first = parts_.build.zoom_after_load(parts_.view.geometry().get());
    parts_.build.poll_later(load_timer_, popup, [this, popup, first] { finish_step(popup, first); });
}

void LoadFlow::fail_load(const std::shared_ptr<ProgressPopup>& popup, const std::string& path,
                         const std::string& text) {
    debug_print("Not loaded:", text);
    popup->close();
    host_.message_box(message_box_request("Error loading " + path, text, "Dismiss"));
    parts_.view.clear_data();
    host_.clear_view();
}

// Only a SidecarError is handled here. The load goes on after it, with one box that tells both the
// read failure and what became of the old sidecar.
std::unique_ptr<InfoData> LoadFlow::read_sidecar(const std::string& path) {
    auto info = std::make_unique<InfoData>();
    const std::string info_path = sidecar_path(path);
    try {
        info->load(info_path);
    } catch (const SidecarError& error) {
        // The file opens with a fresh viewing state. The unreadable sidecar goes
        // aside at once, before anything can be written under its name; should
        // that fail, no save writes over it.
        debug_print("Sidecar not usable:", error.what());
        info->start_afresh();
        std::string kept;
        try {
            if (const auto aside = info->set_unreadable_file_aside()) kept = "\nIt was set aside as " + *aside + ".";
        } catch (const SidecarError& not_moved) {
            kept = std::string("\nIt could not be set aside (") + not_moved.what() +
                   ") and is left as it is; the viewing state of this session is not saved.";
        }
        host_.message_box(message_box_request("Error", "The viewing state in " + info_path + " could not be read (" +
                                                           error.what() + "); the file opens without it." + kept));
    }
    return info;
}

// The view comes first: tell_player_panel_analysis reads the analysis name and the channel count
// back out of it.
void LoadFlow::set_loaded_data(std::shared_ptr<DataContainer> data_set, std::unique_ptr<InfoData> info,
                               std::string analysis_name) {
    parts_.view.set_loaded_data(std::move(data_set), std::move(info), std::move(analysis_name), host_.scale_font());
    host_.geometry_changed();
    host_.player_data_loaded();
    tell_player_panel_analysis();
}

std::optional<std::string> LoadFlow::build_refusal() const {
    const AnalysisInterface10kLowRes* geometry = parts_.view.analysis_geometry();
    return geometry != nullptr ? overview_budget_refusal(*geometry, parts_.overview_budget) : std::nullopt;
}

bool LoadFlow::start_build() {
    const auto& data_set = parts_.view.data_set();
    if (!data_set) return false;
    return parts_.build.start(host_.overview_pool(), data_set, parts_.view.analysis_name());
}

void LoadFlow::finish_step(const std::shared_ptr<ProgressPopup>& popup, std::pair<int, int> first) {
    parts_.build.drop_waiting_step();
    OverviewPollResult result = parts_.build.poll(first);
    if (const auto* waiting = std::get_if<OverviewWait>(&result)) {
        popup->set_text(loading_progress_text(waiting->fraction));
        parts_.build.poll_later(load_timer_, popup, [this, popup, first] { finish_step(popup, first); });
        return;
    }
    popup->close();
    if (const auto* failed = std::get_if<OverviewError>(&result)) {
        host_.message_box(message_box_request("Error loading " + csv_path_.value_or(""), failed->message));
        return;
    }
    auto& done = std::get<OverviewDone>(result);
    AnalysisView& view = parts_.view;
    // The table and the zoom factors go in before show, and the play position before show_view,
    // which draws the play marker too.
    view.take_overview_table(OverviewTable(std::move(done.table), std::move(done.zoom_x_levels),
                                           std::move(done.zoom_y_levels)));
    view.zoom().set_factors(first.first, first.second);
    view.show();
    restore_player_position();
    host_.show_view(true, true);

    host_.set_title("Brellix (" + view.data_set()->load_path.value_or("") + ")");
    host_.set_data_buttons_enabled(true);
    make_carrier_view_generator();
    host_.loaded();
}

// Hands the position stored for the shown analysis to the panel, the player, the history and the
// side panels. A stored frequency that is no number means no position; a missing date only leaves
// out the calls that need one.
void LoadFlow::restore_player_position() {
    AnalysisView& view = parts_.view;
    SidePanels& panels = parts_.side_panels;
    const auto [frequency, date] = view.info()->get_player_data(view.analysis_name());
    // Reset first, so that the stored frequency's settings go to the panel.
    view.player().reset();
    if (!frequency.is_number()) {
        panels.update_database_widget(std::nullopt);
        panels.update_logbook_widget(std::nullopt);
        return;
    }
    const double frequency_khz = frequency.get<double>();
    host_.send_player_parameters(frequency_khz);
    if (date) parts_.player_panel.radio_date_data(*date);
    view.player().set(frequency_khz, date);
    parts_.history.set(frequency_khz);
    panels.update_database_widget(frequency_khz);
    if (date) panels.database_time_changed(*date);
    panels.update_logbook_widget(frequency_khz);
}

// change_analysis is carried through to rebuild_step, where it picks the zoom pair to wait for and
// whether the stored play position is restored.
void LoadFlow::rebuild(bool change_analysis) {
    std::shared_ptr<ProgressPopup> popup = host_.load_popup("Loading... 0%");
    const auto refusal = build_refusal();
    if (refusal || !start_build()) {
        popup->close();
        host_.message_box(message_box_request(
            "Error", refusal.value_or("The overview image of " + parts_.view.analysis_name() + " cannot be drawn.")));
        return;
    }
    parts_.build.poll_later(rebuild_timer_, popup,
                            [this, popup, change_analysis] { rebuild_step(popup, change_analysis); });
}

void LoadFlow::rebuild_step(const std::shared_ptr<ProgressPopup>& popup, bool change_analysis) {
    AnalysisView& view = parts_.view;
    // Worked out anew at each poll: a rebuild of the same analysis waits for the zoom now set,
    // even if it changed since the last poll.
    const std::pair<int, int> first = change_analysis
                                          ? parts_.build.smallest_pair()
                                          : std::pair{view.zoom().zoom_factor_x(), view.zoom().zoom_factor_y()};
    parts_.build.drop_waiting_step();
    OverviewPollResult result = parts_.build.poll(first);
    if (const auto* wait = std::get_if<OverviewWait>(&result)) {
        popup->set_text(loading_progress_text(wait->fraction));
        parts_.build.poll_later(rebuild_timer_, popup,
                                [this, popup, change_analysis] { rebuild_step(popup, change_analysis); });
        return;
    }
    popup->close();
    if (const auto* error = std::get_if<OverviewError>(&result)) {
        // The old image stays on show.
        host_.message_box(message_box_request("Error", error->message));
        return;
    }
    auto& done = std::get<OverviewDone>(result);
    view.take_overview_table(OverviewTable(std::move(done.table), std::move(done.zoom_x_levels),
                                           std::move(done.zoom_y_levels)));
    // Another analysis starts at the first level of each axis, with its own stored position; a
    // rebuild of the same one skips this and keeps its zoom and position.
    if (change_analysis && view.info()) {
        make_carrier_view_generator();
        view.zoom().set_factors(view.zoom().levels_x().front(), view.zoom().levels_y().front());
        restore_stored_position_quietly();
    }
    view.show(!change_analysis);
    host_.show_view(change_analysis, true);
}

// Unlike restore_player_position, this leaves the frequency history and the side panels alone.
// With no stored number the player stays reset.
void LoadFlow::restore_stored_position_quietly() {
    // The stored play position of the new analysis, set without playing.
    AnalysisView& view = parts_.view;
    const auto [frequency, date] = view.info()->get_player_data(view.analysis_name());
    // The other analysis keeps its own carrier offsets: its settings go out even
    // for the same frequency.
    view.player().reset();
    if (!frequency.is_number()) return;
    host_.send_player_parameters(frequency.get<double>());
    if (date) parts_.player_panel.radio_date_data(*date);
    view.player().set(frequency.get<double>(), date);
}

// The view changes first, since info_data_update stores the name it reads from the view. rebuild
// comes last, as its budget check measures the view's geometry.
void LoadFlow::change_analysis(const std::string& analysis_name) {
    AnalysisView& view = parts_.view;
    view.change_analysis(analysis_name, host_.scale_font());
    info_data_update();
    host_.geometry_changed();
    tell_player_panel_analysis();
    rebuild(true);
}

// A poll may be booked on either timer, so both are cancelled along with the step waiting in the
// feed.
void LoadFlow::stop() {
    load_timer_.cancel();
    rebuild_timer_.cancel();
    parts_.build.drop_waiting_step();
}

void LoadFlow::tell_player_panel_analysis() {
    const auto& data_set = parts_.view.data_set();
    parts_.player_panel.set_analysis_name(parts_.view.analysis_name());
    parts_.player_panel.enable_phasing(data_set && data_set->num_iq_channels == 2);
}

// Made for one analysis, because the stored carrier views it is given are looked up by analysis
// name. Needs info in the view, where those are kept.
void LoadFlow::make_carrier_view_generator() {
    AnalysisView& view = parts_.view;
    carrier_view_generator_ = parts_.carrier_views.create_generator(
        view.data_set(), view.geometry().get(), view.info()->get_carrierview_datastorage(view.analysis_name()));
    carrier_view_generator_->set_max_threads(preference_key::worker_limit(parts_.settings.max_threads));
}

// Does nothing while the view holds no info. is_valid guards the dereference of the player's
// frequency, and an invalid player leaves the stored position as it was.
void LoadFlow::info_data_update() {
    AnalysisView& view = parts_.view;
    InfoData* info = view.info();
    if (info == nullptr) return;
    if (!view.analysis_name().empty()) info->set_active_analysis(view.analysis_name());
    if (view.player().is_valid())
        info->set_player_data(*view.player().frequency_khz(), view.player().date(), view.analysis_name());
}

// Having nothing to save counts as success. The update comes before the write, so that the sidecar
// gets the current analysis and position.
std::optional<std::string> LoadFlow::info_data_save() {
    if (parts_.view.info() == nullptr) return std::nullopt;
    info_data_update();
    return save_sidecar();
}

// Needs info in the view; read_step and info_data_save check that before they call. An exception
// becomes text here, so a failed write does not break off a load.
std::optional<std::string> LoadFlow::save_sidecar() {
    try {
        parts_.view.info()->save();
        return std::nullopt;
    } catch (const std::exception& error) {
        return "The viewing state of the data file could not be saved: " + std::string(error.what());
    }
}

}  // namespace brellix::app
