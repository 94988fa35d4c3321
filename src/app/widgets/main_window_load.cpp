// Loading a data file into the main window (the "Load" button, the start file and
// the file an import has written), the window's progress popup, the end of a
// session before another file opens, and the import started from the window.

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/widgets/main_window.h"
#include "platform/preference_keys.h"
#include "view/widgets/popup_stack.h"

namespace brellix::app {

namespace {

// The popup of a long job: a label and, for a job that can be cancelled, a
// "Cancel" button below it.
class WindowProgressPopup final : public ProgressPopup {
public:
    WindowProgressPopup(PopupStack& popups, Popup* popup, QLabel* label)
        : popups_(&popups), popup_(popup), label_(label) {}

    void set_text(const std::string& text) override {
        // The label is gone once Qt has destroyed the popup's content, and a job may still report
        // progress then. Such text is dropped.
        if (label_) label_->setText(QString::fromStdString(text));
    }
    std::string text() const override { return label_ ? label_->text().toStdString() : std::string(); }
    void close() override {
        if (popup_ && popups_) popups_->dismiss(popup_);
        // Cleared at once, so is_open() turns false without waiting for the widget's deletion, and
        // a second close() does nothing.
        popup_ = nullptr;
    }
    bool is_open() const override { return !popup_.isNull(); }

private:
    // Guarded pointers, because Qt owns the widgets and may destroy them while the job still holds
    // this handle. They turn null by themselves in that case.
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
    // The folder can stay empty, as MainWindow::load_callback() does not use it.
    void load_callback(const std::string& path) override { w_.load_callback(path, ""); }
    void emergency_shutdown(const std::string& crash_report) override { w_.emergency_shutdown(crash_report); }

private:
    MainWindow& w_;
};

void MainWindow::install_load_and_menus() {
    // Created before the flow, which is constructed with a reference to it.
    import_host_ = std::make_unique<ImportHost>(*this);
    // A factory supplied with the services takes precedence over the engine's own.
    ImportRunFactory make_import = services_.make_import ? services_.make_import : engine_import_run_factory(nullptr);
    import_flow_ = std::make_unique<ImportFlow>(*services_.scheduler, *import_host_, std::move(make_import));
    QObject::connect(layout_.button_load, &QPushButton::pressed, this, [this] { on_load(); });
    QObject::connect(layout_.button_import, &QPushButton::pressed, this, [this] { on_import(); });
    install_menus();
    // No data is loaded at this point, so the buttons that work on data start disabled.
    set_data_buttons_enabled(false);
}

void MainWindow::set_data_buttons_enabled(bool enabled) {
    for (QPushButton* button : {layout_.button_carrier_views, layout_.button_analysis, layout_.button_more})
        button->setEnabled(enabled);
}

// The caller receives a handle, not the popup itself. Destroying the handle leaves the popup open,
// so a job has to call close() when it ends, also after a failure or a cancel.
std::unique_ptr<ProgressPopup> MainWindow::load_popup(const std::string& text, std::function<void()> cancel_callback,
                                                      const std::string& title) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* label = new QLabel(QString::fromStdString(text), content);
    label->setObjectName("label");
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1);
    // An empty callback means the job cannot be cancelled, and the popup then has neither spacer
    // nor button.
    if (cancel_callback) {
        auto* spacer = new QLabel(content);
        spacer->setFixedHeight(30);
        layout->addWidget(spacer);
        auto* cancel = new QPushButton("Cancel", content);
        cancel->setObjectName("progress_cancel");
        cancel->setFixedHeight(30);
        cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The button runs the callback and nothing more, so closing the popup is left to whoever
        // supplied it. With content as the context, the connection ends when the content is
        // destroyed.
        QObject::connect(cancel, &QPushButton::pressed, content, std::move(cancel_callback));
        layout->addWidget(cancel);
    }
    // Worked out from the window's size at this moment.
    const ProgressPopupSize size = progress_popup_size(width(), height());
    PopupOptions options;
    options.title = QString::fromStdString(title);
    options.size = QSize(size.width, size.height);
    options.auto_dismiss = false;
    Popup* popup = popups_->open(content, options);
    return std::make_unique<WindowProgressPopup>(*popups_, popup, label);
}

bool MainWindow::end_session() {
    CarrierViews& carrier_views = seams_.carrier_views;
    // Checked before anything is changed: on false, the player, the marks and the positions are
    // all as they were, and the caller must not go on to another file.
    if (carrier_views.background_task_running()) {
        carrier_views.in_progress_message();
        return false;
    }
    seams_.radio.stop_player(true);
    // Has to be read before the reset below, which clears the marks. Without a complete range the
    // scales need no redraw.
    const bool range_drawn = view_.time_marks().complete();
    view_.time_marks().reset();
    // The time strips show no range from here on, also when no other file follows.
    if (range_drawn) {
        reload_scales();
        align_content();
    }
    coordinates_mouse_.reset();
    view_.player().reset();
    update_player_marker(false);
    return true;
}

void MainWindow::on_load() {
    // The session ends before the file browser opens, so playback and time marks are gone even if
    // the user then picks no file.
    if (!end_session()) return;
    set_status_bar_task_text("");
    clear_status_bar_info_text();
    FileBrowserRequest request;
    request.title = "Load Brellix project";
    request.action_names = {"Load"};
    request.start_folder = settings_.csv_folder;
    // Both spellings are listed for the sake of file systems and filters that distinguish case.
    request.file_filters = {"*.csv", "*.CSV", "*.brx", "*.BRX"};
    request.sort_reversed = true;
    const bool shown = seams_.file_browser.show_dialog(
        request, [this](const std::string& path, const std::string& folder) { load_callback(path, folder); });
    if (!shown) feature_not_implemented();
}

void MainWindow::load_callback(const std::string& path, const std::string& /*folder*/) { load_flow_->load(path); }

void MainWindow::on_import() {
    // As with loading, a running background task stops the import here, before its dialog opens.
    if (!end_session()) return;
    set_status_bar_task_text("");
    const bool shown = seams_.import_dialog.show_dialog(
        settings_.import_path, settings_.import_method, settings_.import_parameters,
        [this](const std::string& command, nlohmann::ordered_json configuration) {
            import_callback(command, std::move(configuration));
        },
        error_callback(), settings_.import_qth_uuid);
    if (!shown) feature_not_implemented();
}

void MainWindow::import_callback(const std::string& /*command*/, nlohmann::ordered_json configuration) {
    // Kept as JSON rather than as a string. A configuration without the entry overwrites the
    // remembered path with null. The configuration must be a JSON object, since value() throws on
    // other types.
    settings_.import_path = configuration.value("import_path", nlohmann::ordered_json());
    // Unlike the path, the method and the location identifier below keep their remembered values
    // when the entry is absent or not a string.
    if (const auto method = configuration.find("command"); method != configuration.end() && method->is_string())
        settings_.import_method = method->get<std::string>();
    if (const auto uuid = configuration.find("qth_uuid"); uuid != configuration.end() && uuid->is_string())
        settings_.import_qth_uuid = uuid->get<std::string>();
    // The configuration is moved away here, so the settings have to be taken from it beforehand.
    import_flow_->start(std::move(configuration), preference_key::worker_limit(settings_.max_threads));
}

void MainWindow::emergency_shutdown(const std::string& crash_report) {
    seams_.radio.radio_shutdown();
    // The application stops: nothing of the window runs or is written any more,
    // and the program ends when the crash report, its last window, is closed.
    clock_radio_.cancel();
    clock_cat_serial_port_.cancel();
    clock_status_bar_.cancel();
    player_->retire();
    load_flow_->stop();
    close_request_bound_ = false;
    hide();
    // Both hooks are optional. The report comes after the stop because it is the last thing left
    // open.
    if (services_.stop_application) services_.stop_application();
    if (services_.show_crash_report) services_.show_crash_report(crash_report);
}

}  // namespace brellix::app
