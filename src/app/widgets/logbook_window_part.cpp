/*
 * Joins the logbook panel and the log editor to the main window. Two hosting objects make the
 * decisions, and the callbacks built in panel_seams and editor_seams carry them out on the
 * widgets. The two sides meet here: the panel opens logs through editor_hosting_, and the editor
 * side refreshes the list through panel_hosting_. One dialogs_ object serves both, and the editor
 * also uses uploader_.
 */
#include "app/widgets/logbook_window_part.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "app/widgets/logbook_dialogs.h"
#include "logbook/widgets/background_uploader.h"
#include "logbook/widgets/log_widget.h"
#include "logbook/widgets/logbook_search_dialog.h"
#include "logbook/widgets/logbook_widget.h"
#include "stations/database_panel.h"
#include "view/display_density.h"
#include "view/widgets/dialog_popup.h"

namespace brellix::app {

namespace {

constexpr double kPanelRowHeightDp = 250;

// An open panel; it takes its widget along when it goes.
class PanelView final : public LogbookPanelView {
public:
    explicit PanelView(LogbookWidget* widget) : widget_(widget) {}
    // Deletion waits for the event loop, so a panel can be closed from within one of its own event
    // handlers. The pointer is null if Qt has already destroyed the widget.
    ~PanelView() override {
        if (widget_) widget_->deleteLater();
    }
    // This and the two forwarding calls below do not test widget_, so they need a live widget.
    LogbookLoadState load_state() const override { return widget_->get_logbook_container_load_state(); }
    void on_frequency_changed(std::optional<double> frequency_khz, std::optional<UtcTime> date_start,
                              std::optional<UtcTime> date_end) override {
        widget_->on_frequency_changed(frequency_khz, date_start, date_end);
    }
    void update_list() override { widget_->update_list(); }
    LogbookWidget* widget() const { return widget_; }

private:
    QPointer<LogbookWidget> widget_;
};

}  // namespace

// Every other initialiser reads facts_, so it must be initialised first, and its dialog_host must
// not be null. The panel callbacks use editor_hosting_, which is created after them, so they may
// run only once construction is complete.
LogbookWindowPart::LogbookWindowPart(LogbookWindowFacts facts)
    : facts_(std::move(facts)),
      dialogs_(std::make_unique<LogbookDialogs>(*facts_.dialog_host, facts_.qth_container)),
      uploader_(std::make_unique<BackgroundMwlistUploader>(facts_.dialog_host->popups(), facts_.upload_options)),
      panel_hosting_(std::make_unique<LogbookHosting>(panel_seams())),
      editor_hosting_(std::make_unique<LogEditorHosting>(editor_seams())) {}

// Deleted at once rather than later, because the editor was given references to dialogs_,
// uploader_ and editor_hosting_, which are destroyed after this body.
LogbookWindowPart::~LogbookWindowPart() {
    if (editor_) delete editor_.data();
}

LogbookHostingSeams LogbookWindowPart::panel_seams() {
    LogbookHostingSeams s;
    s.player_position = facts_.player_position;
    s.data_span = facts_.data_span;
    s.restart_player = facts_.restart_player;
    s.set_player_phasing = facts_.set_player_phasing;
    s.message_box = facts_.message_box;
    s.ask_text = [this](const LogbookPickers::TextInput& input, std::function<void(std::optional<std::string>)> done) {
        dialogs_->ask_text(input, std::move(done));
    };
    s.show_logbook_dialog = [this] {
        show_logbook_dialog(*facts_.dialog_host, *dialogs_, facts_.settings->logbook_search_parameters,
                            facts_.settings->lru_countries);
    };
    s.show_log_widget = [this](const LogEntry& log, bool viewer, bool manual) {
        editor_hosting_->show_log_widget(log, viewer, manual);
    };
    s.current_date = [this] { return editor_hosting_->get_current_date(); };
    s.create_panel = [](LogbookPanelHost& host) -> std::unique_ptr<LogbookPanelView> {
        return std::make_unique<PanelView>(new LogbookWidget(host));
    };
    s.place_panel = [this](LogbookPanelView& view) {
        QWidget* row = facts_.logbook_widget_space;
        // The cast is valid because create_panel makes only PanelView objects.
        row->layout()->addWidget(static_cast<PanelView&>(view).widget());
        row->setFixedHeight(dp_int(kPanelRowHeightDp));
    };
    s.remove_panel = [this](LogbookPanelView& view) {
        QWidget* row = facts_.logbook_widget_space;
        // The widget leaves the layout and is hidden now, since its deletion is deferred. The row
        // collapses even if the widget is already gone.
        if (LogbookWidget* widget = static_cast<PanelView&>(view).widget()) {
            row->layout()->removeWidget(widget);
            widget->hide();
        }
        row->setFixedHeight(0);
    };
    s.set_toggle = [this](bool down) {
        if (facts_.button_logbook) facts_.button_logbook->setChecked(down);
    };
    s.do_layout_database_logbook = facts_.do_layout_database_logbook;
    s.window_width = facts_.window_width;
    return s;
}

LogEditorWindowSeams LogbookWindowPart::editor_seams() {
    LogEditorWindowSeams s;
    s.player_position = facts_.player_position;
    s.now = facts_.now;
    s.calibration_method = facts_.calibration_method;
    s.num_iq_channels = facts_.num_iq_channels;
    s.data_qth_name = facts_.data_qth_name;
    s.set_data_qth_name = facts_.set_data_qth_name;
    s.phasing_data = facts_.phasing_data;
    s.snr_db = facts_.snr_db;
    s.carrier_offset_hz = facts_.carrier_offset_hz;
    s.last_recording = facts_.last_recording;
    s.settings = facts_.settings;
    s.message_box = facts_.message_box;
    s.status_bar_info_long = [this](const std::string& text) { facts_.set_status_bar_info_text(text, true); };
    s.logbook = facts_.logbook;
    s.open_editor = [this](LogbookContainer& store, const LogEntry& log, bool access, bool viewer) {
        open_editor(store, log, access, viewer);
    };
    s.remove_editor = [this] { remove_editor(); };
    s.editor_open = [this] { return !editor_.isNull(); };
    // Without an editor the answer is false.
    s.editor_has_unsaved_input = [this] { return editor_ && editor_->editor().has_unsaved_input(); };
    s.refresh_logbook_panel = [this] { panel_hosting_->refresh_list(); };
    return s;
}

void LogbookWindowPart::open_editor(LogbookContainer& store, const LogEntry& log, bool have_mwlist_access,
                                    bool viewer_mode) {
    LogEditorServices services{*editor_hosting_, store, facts_.qth_container(), *uploader_, facts_.clip_folder,
                               facts_.code_tables};
    // dialogs_ is passed twice because it implements both the picker interface and the editor's
    // dialog interface.
    editor_ = new LogWidget(facts_.editor_area, std::move(services), *dialogs_, *dialogs_, *facts_.scheduler, log,
                            have_mwlist_access, viewer_mode, facts_.settings->lru_countries,
                            facts_.settings->lru_languages);
    editor_->show();
    // Puts the editor above its sibling widgets.
    editor_->raise();
}

void LogbookWindowPart::remove_editor() {
    if (!editor_) return;
    // The editor may be the one asking (its Save or Close button): it goes once
    // the event is over.
    editor_->hide();
    editor_->deleteLater();
    // Cleared without waiting for the deletion, so is_open is false immediately, a repeated call
    // returns early, and a new editor can be opened while the old one awaits deletion.
    editor_ = nullptr;
}

LogbookWidget* LogbookWindowPart::panel() const {
    // Null while no panel is open; the cast relies on create_panel as well.
    auto* view = static_cast<PanelView*>(panel_hosting_->panel());
    return view ? view->widget() : nullptr;
}

LogWidget* LogbookWindowPart::editor() const { return editor_.data(); }

// Only these four fields come from the station; the rest of the entry keeps its defaults. It takes
// the same route through editor_hosting_ as a log opened from the panel.
void LogbookWindowPart::show_log_for_station(const stations::StationLogProposal& station) {
    LogEntry log;
    log.set_frequency_khz_integer(station.frequency_khz);
    log.station = station.station;
    log.itu_country = station.itu_country;
    log.fmlist_id = station.fmlist_id;
    editor_hosting_->show_log_widget(log, false, false);
}

bool LogbookWindowPart::is_open() const { return !editor_.isNull(); }

bool LogbookWindowPart::is_dragging() const { return editor_ && editor_->is_dragging(); }

// x and y are in window pixels, so the editor's corner is mapped to its window first. With the
// corner at (200, 100) and a size of 400 x 300, x from 200 to 599 and y from 100 to 399 are
// inside. A hidden editor contains nothing.
bool LogbookWindowPart::contains(int x, int y) const {
    if (!editor_ || !editor_->isVisible()) return false;
    const QWidget* window = editor_->window();
    const QPoint corner = editor_->mapTo(window, QPoint(0, 0));
    return QRect(corner, editor_->size()).contains(x, y);
}

}  // namespace brellix::app
