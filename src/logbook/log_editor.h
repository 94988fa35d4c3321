#pragma once
// The log editor without widgets: a new log, or the editor's own copy of a stored
// one, shown as a form; the buttons that take date, exact frequency, phasing and
// SNR from the player; the pickers; the recording choice; placement; and saving,
// deleting and publishing through their controllers. The widget
// (logbook/widgets/log_widget.h) shows the form and forwards input here.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "logbook/log_editor_form.h"
#include "logbook/log_editor_services.h"
#include "logbook/log_save_controller.h"
#include "logbook/pickers.h"

namespace brellix {

class LogEditor {
public:
    // Editor width and height in dp.
    static constexpr int width = 720;
    static constexpr int height = 380;

    LogEditor(LogEditorServices services, LogEditorDialogs& dialogs, LogbookPickers& pickers, const LogEntry& log_entry,
              bool have_mwlist_access, bool viewer_mode, nlohmann::ordered_json& lru_countries,
              nlohmann::ordered_json& lru_languages);

    const std::string& title() const { return title_; }
    LogEditorState& state() { return state_; }
    const LogEditorState& state() const { return state_; }
    LogEditorForm& form() { return state_.form; }
    bool viewer_mode() const { return state_.viewer_mode; }
    // The user changed something since the editor opened.
    bool has_unsaved_input() const;

    // Runs after a picker, a dialog or a message box changed the form.
    void set_on_change(std::function<void()> on_change) { on_change_ = std::move(on_change); }

    // ---- placement (y counts upward from the window's bottom edge) ----
    // The first layout: the stored position, kept inside the window.
    EditorPosition first_position(double window_width, double window_height);
    EditorPosition set_pos(double x, double y, double window_width, double window_height);
    EditorPosition position() const { return position_; }
    // The editor's size in pixels, which keeps it inside the window (the dp size
    // at a density of 1 until told).
    void set_pixel_size(double width_px, double height_px) { pixel_size_ = {width_px, height_px}; }

    // ---- player values ----
    void reset_date();
    void set_date();
    void on_frequency_exact(const std::string& command);
    void on_phasing(const std::string& command);
    void on_update_snr();

    // ---- pickers ----
    void on_select_country();
    void on_select_language();
    void on_rx_qth();

    // ---- recording, saving, deleting ----
    void on_recording(const std::string& command);
    void on_dialog_file_browser(const std::string& selection, const std::string& folder);
    void on_discard();
    void on_button_save() { save_.on_button_save(); }
    void on_button_delete() { delete_.on_button_delete(); }
    LogSaveController& save_controller() { return save_; }
    LogDeleteController& delete_controller() { return delete_; }

private:
    // The player is on the log's frequency; otherwise `message` goes out as an error.
    bool player_on_log_frequency(const std::string& message);
    void changed();
    // The form's values that the user can change, side by side.
    std::vector<std::string> form_values() const;

    LogEditorServices services_;
    LogEditorDialogs& dialogs_;
    LogbookPickers& pickers_;
    nlohmann::ordered_json& lru_countries_;
    nlohmann::ordered_json& lru_languages_;
    LogEditorState state_;
    std::string title_;
    EditorPosition position_;
    std::pair<double, double> pixel_size_{width, height};
    std::vector<std::string> opened_values_;
    std::optional<nlohmann::ordered_json> opened_phasing_;
    LogSaveController save_;
    LogDeleteController delete_;
    std::function<void()> on_change_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace brellix
