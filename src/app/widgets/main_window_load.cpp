// Loading a data file into the main window (the "Load" button, the start file and
// the file an import has written), the window's progress popup, the end of a
// session before another file opens, and the import started from the window.

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/load_choices.h"
#include "app/widgets/main_window.h"
#include "view/widgets/popup_stack.h"
#include "model/data_loader.h"
#include "platform/constants.h"
#include "platform/debug.h"

namespace brellix::app {

namespace {

using namespace std::chrono_literals;
constexpr auto load_step_delay = 100ms;

// The popup of a long job: a label and, for a job that can be cancelled, a
// "Cancel" button below it.
class WindowProgressPopup final : public ProgressPopup {
public:
    WindowProgressPopup(PopupStack& popups, Popup* popup, QLabel* label)
        : popups_(&popups), popup_(popup), label_(label) {}

    void set_text(const std::string& text) override {
        if (label_) label_->setText(QString::fromStdString(text));
    }
    std::string text() const override { return label_ ? label_->text().toStdString() : std::string(); }
    void close() override {
        if (popup_ && popups_) popups_->dismiss(popup_);
        popup_ = nullptr;
    }
    bool is_open() const override { return !popup_.isNull(); }

private:
    QPointer<PopupStack> popups_;
    QPointer<Popup> popup_;
    QPointer<QLabel> label_;
};

}  // namespace

// What the import flow asks of the window.
class MainWindow::ImportHost final : public ImportFlowHost {
public:
    explicit ImportHost(MainWindow& window) : w_(window) {}
    std::unique_ptr<ProgressPopup> load_popup(const std::string& text, std::function<void()> cancel_callback,
                                              const std::string& title) override {
        return w_.load_popup(text, std::move(cancel_callback), title);
    }
    void message_box(MessageBoxRequest request) override { w_.message_box(std::move(request)); }
    void load_callback(const std::string& path) override { w_.load_callback(path, ""); }
    void emergency_shutdown(const std::string& crash_report) override { w_.emergency_shutdown(crash_report); }

private:
    MainWindow& w_;
};

void MainWindow::install_load_and_menus() {
    import_host_ = std::make_unique<ImportHost>(*this);
    ImportRunFactory make_import = services_.make_import ? services_.make_import : engine_import_run_factory(nullptr);
    import_flow_ = std::make_unique<ImportFlow>(*services_.scheduler, *import_host_, std::move(make_import));
    QObject::connect(layout_.button_load, &QPushButton::pressed, this, [this] { on_load(); });
    QObject::connect(layout_.button_import, &QPushButton::pressed, this, [this] { on_import(); });
    install_menus();
    set_data_buttons_enabled(false);
}

void MainWindow::set_data_buttons_enabled(bool enabled) {
    for (QPushButton* button : {layout_.button_carrier_views, layout_.button_analysis, layout_.button_more})
        button->setEnabled(enabled);
}

std::unique_ptr<ProgressPopup> MainWindow::load_popup(const std::string& text, std::function<void()> cancel_callback,
                                                      const std::string& title) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* label = new QLabel(QString::fromStdString(text), content);
    label->setObjectName("label");
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1);
    if (cancel_callback) {
        auto* spacer = new QLabel(content);
        spacer->setFixedHeight(30);
        layout->addWidget(spacer);
        auto* cancel = new QPushButton("Cancel", content);
        cancel->setObjectName("progress_cancel");
        cancel->setFixedHeight(30);
        cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QObject::connect(cancel, &QPushButton::pressed, content, std::move(cancel_callback));
        layout->addWidget(cancel);
    }
    const ProgressPopupSize size = progress_popup_size(width(), height());
    PopupOptions options;
    options.title = QString::fromStdString(title);
    options.size = QSize(size.width, size.height);
    options.auto_dismiss = false;
    Popup* popup = popups_->open(content, options);
    return std::make_unique<WindowProgressPopup>(*popups_, popup, label);
}

bool MainWindow::end_session() {
    CarrierViews& carrier_views = *services_.carrier_views;
    if (carrier_views.background_task_running()) {
        carrier_views.in_progress_message();
        return false;
    }
    services_.radio->stop_player(true);
    const bool range_drawn = time_marks_.complete();
    time_marks_.reset();
    // The time strips show no range from here on, also when no other file follows.
    if (range_drawn) {
        reload_scales();
        align_content();
    }
    coordinates_mouse_.reset();
    coordinates_player_.reset();
    update_player_marker(false);
    return true;
}

void MainWindow::info_data_update() {
    if (!info_data_) return;
    if (!active_analysis_name_.empty()) info_data_->set_active_analysis(active_analysis_name_);
    if (coordinates_player_.is_valid())
        info_data_->set_player_data(*coordinates_player_.frequency_khz(), coordinates_player_.date(),
                                    active_analysis_name_);
}

std::optional<std::string> MainWindow::info_data_save() {
    if (!info_data_) return std::nullopt;
    info_data_update();
    return save_sidecar();
}

std::optional<std::string> MainWindow::save_sidecar() {
    try {
        info_data_->save();
        return std::nullopt;
    } catch (const std::exception& error) {
        return "The viewing state of the data file could not be saved: " + std::string(error.what());
    }
}

void MainWindow::on_load() {
    if (!end_session()) return;
    set_status_bar_task_text("");
    clear_status_bar_info_text();
    FileBrowserRequest request;
    request.title = "Load quarvel project";
    request.action_names = {"Load"};
    request.start_folder = settings_.csv_folder;
    request.file_filters = {"*.csv", "*.CSV", "*.brx", "*.BRX"};
    request.sort_reversed = true;
    const bool shown = services_.file_browser->show_dialog(
        request, [this](const std::string& path, const std::string& folder) { load_callback(path, folder); });
    if (!shown) feature_not_implemented();
}

void MainWindow::load_callback(const std::string& path, const std::string& /*folder*/) {
    if (path.empty()) return;
    if (const auto refusal = load_refusal(path, *services_.file_access)) {
        message_box(refusal->title, refusal->text);
        return;
    }
    std::shared_ptr<ProgressPopup> popup = load_popup("Loading... 0%");
    overview_poll_early_ = nullptr;  // an earlier load's build polls no more
    load_timer_ = services_.scheduler->one_shot(load_step_delay, [this, path, popup] { load_csv1(path, popup); });
}

void MainWindow::load_csv1(const std::string& path, const std::shared_ptr<ProgressPopup>& popup) {
    // The file shown so far keeps its viewing state, whatever becomes of this load.
    if (info_data_) {
        if (const auto failure = save_sidecar()) message_box("Error", *failure);
    }
    overview_mode_ = OverviewMode::CHANNELS_ALL;
    services_.carrier_views->show_carrier_info_box(false);
    if (!services_.file_access->is_regular_file(path)) {
        popup->close();
        message_box("Error", "File " + path + " was not found.");
        return;
    }
    settings_.csv_folder = folder_part(path);
    frequency_hist_.reset();
    data_image_table_.reset();
    channel_image_table_.reset();
    channel_image_parameters_.reset();
    reload_screen();  // no table: the image on show goes
    setWindowTitle("Brellix");
    set_data_buttons_enabled(false);
    carrier_view_generator_.reset();

    DataLoader loader;
    auto loaded = loader.load_file(path, services_.release_build);
    if (!loaded) {
        popup->close();
        message_box(message_box_request("Error loading " + path, loaded.message(), "Dismiss"));
        dc_.reset();
        clear_view_marks();
        return;
    }
    std::shared_ptr<DataContainer> data_set = std::move(loaded).value();
    if (data_set->analysis_list.empty()) {
        popup->close();
        message_box(message_box_request("Error loading " + path, std::string(DataLoaderMessage::CORRUPT), "Dismiss"));
        dc_.reset();
        clear_view_marks();
        return;
    }

    auto info = std::make_unique<InfoData>();
    const std::string info_path = sidecar_path(path);
    try {
        info->load(info_path);
    } catch (const SidecarError& error) {
        // The file opens with a fresh viewing state; the unreadable sidecar is kept
        // under another name when the state is saved.
        debug_print("Sidecar not usable:", error.what());
        info = std::make_unique<InfoData>();
        info->info_file_path = info_path;
        message_box("Error", "The viewing state in " + info_path + " could not be read; the file opens without it.");
    }
    info->set_phasing_default(settings_.phasing_default);

    const auto& stored = info->get_active_analysis();
    const auto& names = data_set->analysis_list;
    const bool stored_present = stored && std::find(names.begin(), names.end(), *stored) != names.end();
    std::string analysis_name = stored_present ? *stored : names.front();

    csv_path_ = path;
    set_loaded_data(std::move(data_set), std::move(info), std::move(analysis_name));
    if (!start_overview_build()) {
        popup->close();
        message_box("Error loading " + path, "The overview images could not be drawn.");
        return;
    }
    const std::pair<int, int> first = zoom_after_load();
    poll_build_later(load_timer_, popup, [this, popup, first] { load_csv2(popup, first); });
}

void MainWindow::tell_player_panel_analysis() {
    PlayerPanel& panel = player_panel();
    panel.set_analysis_name(active_analysis_name_);
    panel.enable_phasing(dc_ && dc_->num_iq_channels == 2);
}

void MainWindow::load_csv2(const std::shared_ptr<ProgressPopup>& popup, std::pair<int, int> first) {
    overview_poll_early_ = nullptr;
    OverviewPollResult result = poll_overview_build(first);
    if (const auto* waiting = std::get_if<OverviewWait>(&result)) {
        popup->set_text(loading_progress_text(waiting->fraction));
        poll_build_later(load_timer_, popup, [this, popup, first] { load_csv2(popup, first); });
        return;
    }
    popup->close();
    if (const auto* failed = std::get_if<OverviewError>(&result)) {
        message_box("Error loading " + csv_path_.value_or(""), failed->message);
        return;
    }
    take_overview_done(std::move(std::get<OverviewDone>(result)));
    zoom_.set_factors(first.first, first.second);
    reload_screen();
    reload_scales();
    align_content();
    restore_player_position();
    update_player_marker(true);

    setWindowTitle(QString::fromStdString("Brellix (" + dc_->load_path.value_or("") + ")"));
    set_data_buttons_enabled(true);
    sdr_sampling_rate_offset_builtin_absolute_.reset();
    sdr_sampling_rate_offset_builtin_linear_.reset();
    sdr_sampling_rate_offset_compensation_ = std::string(
        dc_->have_calibration ? SdrSamplingRateOffsetCompensationMode::FILE : SdrSamplingRateOffsetCompensationMode::OFF);
    make_carrier_view_generator();
    if (on_loaded_) on_loaded_();
}

void MainWindow::make_carrier_view_generator() {
    carrier_view_generator_ = services_.carrier_views->create_generator(
        dc_, analysis_interface_.get(), info_data_->get_carrierview_datastorage(active_analysis_name_));
    carrier_view_generator_->set_max_threads(static_cast<int>(settings_.max_threads));
}

void MainWindow::restore_player_position() {
    PlayerLink& link = player_link();
    const auto [frequency, date] = info_data_->get_player_data(active_analysis_name_);
    if (!frequency.is_number()) {
        coordinates_player_.reset();
        link.update_database_widget(std::nullopt);
        link.update_logbook_widget(std::nullopt);
        return;
    }
    const double frequency_khz = frequency.get<double>();
    link.send_player_parameters(frequency_khz);
    if (date) player_panel().radio_date_data(*date);
    coordinates_player_.set(frequency_khz, date);
    frequency_hist_.set(frequency_khz);
    link.update_database_widget(frequency_khz);
    if (date) link.database_time_changed(*date);
    link.update_logbook_widget(frequency_khz);
}

void MainWindow::on_import() {
    if (!end_session()) return;
    set_status_bar_task_text("");
    const bool shown = services_.import_dialog->show_dialog(
        settings_.import_path, settings_.import_method, settings_.import_parameters,
        [this](const std::string& command, nlohmann::ordered_json configuration) {
            import_callback(command, std::move(configuration));
        },
        error_callback(), settings_.import_qth_uuid);
    if (!shown) feature_not_implemented();
}

void MainWindow::import_callback(const std::string& /*command*/, nlohmann::ordered_json configuration) {
    settings_.import_path = configuration.value("import_path", nlohmann::ordered_json());
    if (const auto method = configuration.find("command"); method != configuration.end() && method->is_string())
        settings_.import_method = method->get<std::string>();
    if (const auto uuid = configuration.find("qth_uuid"); uuid != configuration.end() && uuid->is_string())
        settings_.import_qth_uuid = uuid->get<std::string>();
    import_flow_->start(std::move(configuration), static_cast<int>(settings_.max_threads));
}

void MainWindow::emergency_shutdown(const std::string& crash_report) {
    services_.radio->radio_shutdown();
    // The application stops: nothing of the window runs or is written any more,
    // and the program ends when the crash report, its last window, is closed.
    clock_radio_.cancel();
    clock_cat_serial_port_.cancel();
    clock_status_bar_.cancel();
    load_timer_.cancel();
    overview_poll_early_ = nullptr;
    close_request_bound_ = false;
    hide();
    if (services_.stop_application) services_.stop_application();
    if (services_.show_crash_report) services_.show_crash_report(crash_report);
}

}  // namespace brellix::app
