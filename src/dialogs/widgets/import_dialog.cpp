/*
 * Builds the import form from top to bottom and keeps its choices in an ImportDialogModel. Every
 * button leads to a handler that updates the model or opens a further dialog working on it, and
 * the visible texts are read back from the model. The source text is the exception: the user may
 * type it, so it is read from the input only when the import is confirmed. Answers from the file
 * browser and the location manager may arrive after the form is gone, so their callbacks check a
 * QPointer first.
 */
#include "dialogs/widgets/import_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "dialogs/widgets/advanced_import_dialog.h"
#include "dialogs/widgets/dialog_parts.h"
#include "stations/widgets/qth_manager_dialog.h"
#include "view/display_density.h"
#include "view/widgets/focus_keeper.h"
#include "view/widgets/toggle_row.h"

namespace brellix::dialogs {

namespace {

// The error_code overload does not throw: a path that is missing or cannot be read simply counts
// as no folder.
bool is_folder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

// services_ is declared before model_ and so is initialised first; the model is built from
// services_.locations, because the parameter has been moved from by then. The pointer is
// dereferenced here and must not be null.
ImportDialog::ImportDialog(DialogHost& host, ImportDialogServices services, ImportSource source,
                           std::string_view import_method, Json& parameters, std::function<void(Json)> import_callback,
                           PairErrorCallback error_callback, std::string_view qth_uuid)
    : host_(host), services_(std::move(services)),
      model_(parameters, std::move(source), import_method, *services_.locations, qth_uuid),
      on_import_(std::move(import_callback)), error_callback_(std::move(error_callback)) {
    setObjectName("import_dialog");
    auto* layout = column_layout(this, 0, 0);
    layout->addWidget(make_gap(this, 15));
    layout->addWidget(header_row({{"Source:", 1}}));
    layout->addWidget(build_source_rows());
    layout->addWidget(make_gap(this, 15));
    layout->addWidget(header_row({{"RX QTH:", 2}, {"Advanced:", 1}}));
    layout->addWidget(build_location_rows());
    layout->addWidget(make_gap(this, 15));
    layout->addWidget(header_row({{"Select Analysis Method:", 1}}));
    layout->addWidget(build_method_box());
    layout->addStretch(1);
    auto* cancel = make_button("Cancel", this, "button_cancel");
    auto* import = make_button("Import SDR recording", this, "button_import");
    connect(cancel, &QPushButton::pressed, this, [this] { on_cancel(); });
    connect(import, &QPushButton::pressed, this, [this] { on_import(); });
    layout->addWidget(button_bar(this, 40, {cancel, import}));

    // The rows are built empty and filled here through the same handlers that later changes use.
    // This has to come after the build steps, which create source_, btn_qth_ and the toggles.
    set_import_path(model_.source());
    btn_qth_->setText(qt_text(model_.location().name));
    on_method_enable(model_.selected_row());
    focus_keeper_ = new FocusKeeper(source_, host_.scheduler());
    focus_keeper_->start();
}

QWidget* ImportDialog::header_row(std::initializer_list<std::pair<const char*, int>> labels) {
    QWidget* row = grey_panel(this, 30);
    auto* line = row_layout(row, 0, 0);
    line->addSpacing(dp_int(10));
    // The weights match those of the row below: "RX QTH:" and "Advanced:" stand 2 to 1, like the
    // two buttons in build_location_rows, so each caption starts near its button.
    for (const auto& [text, weight] : labels) line->addWidget(make_label(text, row), weight);
    return row;
}

QWidget* ImportDialog::build_source_rows() {
    QWidget* row = grey_panel(this, 35);
    auto* line = row_layout(row, 5, 5);
    source_ = make_input(row, "source");
    auto* select = make_button("Select...", row, "button_select");
    connect(select, &QPushButton::pressed, this, [this] { on_select(); });
    line->addWidget(source_, 8);
    line->addWidget(select, 2);
    return row;
}

QWidget* ImportDialog::build_location_rows() {
    QWidget* row = grey_panel(this, 35);
    auto* line = row_layout(row, 5, 5);
    btn_qth_ = make_button("", row, "btn_qth");
    auto* advanced = make_button("Advanced Settings", row, "button_advanced");
    connect(btn_qth_, &QPushButton::pressed, this, [this] { on_qth(); });
    connect(advanced, &QPushButton::pressed, this, [this] { on_advanced(); });
    line->addWidget(btn_qth_, 2);
    line->addWidget(advanced, 1);
    return row;
}

QWidget* ImportDialog::build_method_box() {
    // A method takes 35 dp and 5 dp of spacing, so five of them need 5 + 5 * 35 + 4 * 5 = 200 dp
    // and fit into the 210 dp of the box. The stretch at the end collects what is left.
    QWidget* box = grey_panel(this, 210);
    auto* column = column_layout(box, 0, 5);
    column->addSpacing(dp_int(5));
    const auto& rows = import_method_rows();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        auto* line_box = new QWidget(box);
        line_box->setFixedHeight(dp_int(35));
        auto* line = row_layout(line_box, 0, 5);
        line->setContentsMargins(dp_int(5), 0, dp_int(5), 0);
        // Each method has a ToggleRow of its own with a single button, so the rows know nothing of
        // each other; on_method_enable has to release the others. The toggles are stored in the
        // order of import_method_rows, which makes one index valid for both.
        auto* toggle = new ToggleRow({qt_text(rows[row].toggle_text)}, line_box);
        // Object names count from 1 while rows count from 0: row 0 has "method_enable_1" and
        // "method_config_1".
        toggle->button(0)->setObjectName(QString("method_enable_%1").arg(row + 1));
        toggle->set_on_press([this, row](int) { on_method_enable(row); });
        method_enable_.push_back(toggle);
        auto* configure = make_button("Configure...", line_box, ("method_config_" + std::to_string(row + 1)).c_str());
        connect(configure, &QPushButton::pressed, this, [this, row] { on_method_configure(row); });
        line->addWidget(toggle, 4);
        line->addWidget(configure, 2);
        column->addWidget(line_box);
    }
    column->addStretch(1);
    return box;
}

// The model takes the source first and then says how it reads and whether the user may edit the
// text.
void ImportDialog::set_import_path(ImportSource source) {
    model_.set_source(std::move(source));
    source_->setText(qt_text(model_.source_text()));
    source_->setReadOnly(model_.source_read_only());
}

void ImportDialog::on_select() {
    // Without a chooser the button does nothing.
    if (!services_.choose_source) return;
    SourceRequest request;
    request.title = "Import SDR recordings to Brellix";
    request.action_names = {"Select single file", "Select whole folder"};
    // The model picks the start folder and gets the file system test passed in.
    request.start_folder = model_.browser_start_folder(is_folder);
    request.file_filters = recording_file_filters();
    QPointer<ImportDialog> self(this);
    services_.choose_source(request, [self](ImportSource chosen) {
        if (self) self->set_import_path(std::move(chosen));
    });
}

// Button 0 is chosen in the selected row and -1 releases the others: with row 1 selected, row 0
// gets choose(-1) and row 1 gets choose(0). Pressing the row that is already selected therefore
// leaves it down.
void ImportDialog::on_method_enable(std::size_t row) {
    model_.select_row(row);
    for (std::size_t i = 0; i < method_enable_.size(); ++i) method_enable_[i]->choose(i == model_.selected_row() ? 0 : -1);
}

// Works on the parameters of the given row without selecting it, so a method can be configured
// while another one is chosen. at() throws for a row outside the table.
void ImportDialog::on_method_configure(std::size_t row) {
    const std::string_view method = import_method_rows().at(row).method;
    show_method_config(host_, method, model_.method_parameters(row), error_callback_);
}

void ImportDialog::on_qth() {
    QPointer<ImportDialog> self(this);
    stations::QthManagerCallbacks callbacks;
    // Each callback holds its own QPointer, as the location manager is a separate popup that may
    // call back when this dialog no longer exists.
    callbacks.select = [self](const QthEntry& entry) {
        if (!self) return;
        self->model_.set_location(entry);
        self->btn_qth_->setText(qt_text(self->model_.location().name));
    };
    callbacks.message = [self](const std::string& title, const std::string& text) {
        if (self && self->error_callback_) self->error_callback_(title, text);
    };
    stations::show_qth_manager(host_, *services_.locations, std::move(callbacks), true);
}

void ImportDialog::on_advanced() { show_advanced_import(host_, model_.advanced_settings()); }

void ImportDialog::on_cancel() { popup_.close(); }

// The configuration and a copy of the callback are taken before the close, because source_, model_
// and on_import_ belong to the dialog and may go with it.
void ImportDialog::on_import() {
    Json configuration = model_.confirm(std_text(source_->text()));
    // The popup closes first: the caller may open the next popup at once.
    auto callback = on_import_;
    popup_.close();
    if (callback) callback(std::move(configuration));
}

ImportDialog* show_import_dialog(DialogHost& host, ImportDialogServices services, ImportSource source,
                                 std::string_view import_method, Json& parameters,
                                 std::function<void(Json configuration)> import_callback,
                                 PairErrorCallback error_callback, std::string_view qth_uuid) {
    auto* content = new ImportDialog(host, std::move(services), std::move(source), import_method, parameters,
                                     std::move(import_callback), std::move(error_callback), qth_uuid);
    DialogOptions options;
    options.title = "Import SDR recording";
    options.size = DialogSize::fixed_dp(880, 600);
    options.help = PopupContent::Import;
    // The handle is stored after opening, since on_cancel and on_import close the popup through
    // it.
    content->set_popup(open_dialog(host, content, options));
    return content;
}

}  // namespace brellix::dialogs
