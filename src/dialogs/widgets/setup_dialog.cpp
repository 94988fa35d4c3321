// The Setup dialog's window: its two columns of groups, its construction order
// and "Close". The rows' handlers are in setup_rows.cpp.

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/widgets/dialog_parts.h"
#include "dialogs/widgets/setup_dialog.h"
#include "platform/constants.h"
#include "platform/osapi_fontname.h"
#include "view/display_density.h"
#include "view/widgets/font_files.h"
#include "view/widgets/toggle_row.h"

namespace brellix::dialogs {

namespace {

QLabel* group_label(const char* text, QWidget* parent, double height_dp = 30) {
    QLabel* label = make_label(text, parent);
    label->setFixedHeight(dp_int(height_dp));
    return label;
}

QHBoxLayout* line_in(QVBoxLayout* group, double height_dp, double spacing_dp = 0) {
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(dp_int(spacing_dp));
    auto* holder = new QWidget(group->parentWidget());
    holder->setFixedHeight(dp_int(height_dp));
    holder->setLayout(line);
    group->addWidget(holder);
    return line;
}

}  // namespace

SetupDialog::SetupDialog(DialogHost& host, SetupAccessor accessor, std::shared_ptr<AudioDeviceEnumerator> devices)
    : host_(host), accessor_(std::move(accessor)), devices_(std::move(devices)) {
    setObjectName("setup_dialog");
    auto* layout = column_layout(this, 0, 0);
    auto* columns = new QWidget(this);
    auto* columns_line = row_layout(columns, 5, 5);
    for (int side = 0; side < 2; ++side) {
        auto* column_box = new QWidget(columns);
        auto* column = column_layout(column_box, 5, 10);
        if (side == 0)
            build_left_column(column);
        else
            build_right_column(column);
        columns_line->addWidget(column_box, 1);
    }
    layout->addWidget(columns, 1);
    auto* close = make_button("Close", this, "dismiss_button");
    connect(close, &QPushButton::pressed, this, [this] { on_button_close(); });
    auto* foot = new QWidget(this);
    foot->setFixedHeight(dp_int(30));
    auto* foot_line = row_layout(foot, 0, 0);
    foot_line->addStretch(1);
    foot_line->addWidget(close, 1);
    foot_line->addStretch(1);
    layout->addWidget(foot);

    // Device names and paths may be in the user's own script.
    const QFont local_font = font_from_file(get_local_text_font());
    button_sounddevice_->setFont(local_font);
    ti_recording_path_->setFont(local_font);
    bind_and_show();
}

Json SetupDialog::read(std::string_view key) const { return accessor_ ? accessor_(key, std::nullopt) : Json(); }

void SetupDialog::write(std::string_view key, Json value) const {
    if (accessor_) accessor_(key, std::move(value));
}

QVBoxLayout* SetupDialog::group(QVBoxLayout* column, double height_dp, double padding, double spacing) {
    QWidget* panel = grey_panel(column->parentWidget(), height_dp);
    column->addWidget(panel);
    auto* layout = new QVBoxLayout(panel);
    const int pad = dp_int(padding);
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(dp_int(spacing));
    return layout;
}

ToggleRow* SetupDialog::value_row(QWidget* parent, const std::string& key,
                                  std::vector<std::pair<const char*, Json>> buttons, std::vector<const char*> ids) {
    QStringList captions;
    ValueRow& row = rows_[key];
    for (auto& [caption, value] : buttons) {
        captions << caption;
        row.values.push_back(std::move(value));
    }
    row.row = new ToggleRow(captions, parent);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The row's weight decides its width, not the captions.
        row.row->button(static_cast<int>(i))->setObjectName(ids[i]);
        row.row->button(static_cast<int>(i))->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    row.row->set_on_press([this, key](int index) { on_toggle(key, index); });
    return row.row;
}

QCheckBox* SetupDialog::make_switch(QWidget* parent, const char* id, const std::string& key) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(id);
    switches_[key] = box;
    return box;
}

void SetupDialog::build_left_column(QVBoxLayout* column) {
    QVBoxLayout* sound = group(column, 65);
    sound->addWidget(group_label("Sound device", sound->parentWidget()));
    button_sounddevice_ = make_button("", sound->parentWidget(), "button_sounddevice");
    button_sounddevice_->setFixedHeight(dp_int(30));
    connect(button_sounddevice_, &QPushButton::pressed, this, [this] { on_button_sounddevice(); });
    sound->addWidget(button_sounddevice_);

    QHBoxLayout* balance = line_in(group(column, 40), 30);
    balance->addWidget(make_label("Balance", balance->parentWidget()), 1);
    slider_balance_ = new SteppedSlider(-100, 100, 5, balance->parentWidget(), "slider_balance");
    balance->addWidget(slider_balance_, 4);
    label_balance_ = make_label("", balance->parentWidget(), Qt::AlignRight, "label_balance");
    balance->addWidget(label_balance_, 1);

    build_recording_group(column);

    QVBoxLayout* mwlist = group(column, 62);
    mwlist->addWidget(group_label("MWLIST Access", mwlist->parentWidget(), 25));
    QHBoxLayout* access = line_in(mwlist, 30, 10);
    access->addWidget(make_label("Email:", access->parentWidget()), 1);
    ti_mwlist_email_ = make_input(access->parentWidget(), "ti_mwlist_email");
    access->addWidget(ti_mwlist_email_, 4);
    access->addWidget(make_label("OMID:", access->parentWidget()), 1);
    ti_mwlist_omid_ = make_input(access->parentWidget(), "ti_mwlist_omid");
    access->addWidget(ti_mwlist_omid_, 2);

    QVBoxLayout* threads = group(column, 65);
    threads->addWidget(group_label("Limit threads used for import and carrier view", threads->parentWidget()));
    threads->addWidget(value_row(threads->parentWidget(), "max_threads",
                                 {{"1", 1}, {"2", 2}, {"4", 4}, {"8", 8}, {"16", 16}, {"32", 32}, {"Auto", 0}},
                                 {"button_threads_1", "button_threads_2", "button_threads_4", "button_threads_8",
                                  "button_threads_16", "button_threads_32", "button_threads_auto"}));
    column->addStretch(1);
}

void SetupDialog::build_recording_group(QVBoxLayout* column) {
    QVBoxLayout* recording = group(column, 156, 5, 3);
    QWidget* panel = recording->parentWidget();
    recording->addWidget(group_label("Recording file format", panel, 25));
    recording->addWidget(value_row(panel, "recording_file_format", {{"WAV", "WAV"}, {"FLAC", "FLAC"}, {"MP3", "MP3"}},
                                   {"btn_recformat_wav", "btn_recformat_flac", "btn_recformat_mp3"}));
    recording->addSpacing(dp_int(5));
    recording->addWidget(group_label("Recording output path", panel, 25));
    recording->addWidget(value_row(panel, "recording_path_selection",
                                   {{"Same Path as CSV", std::string(RecordPathSelection::CSV)},
                                    {"User Path", std::string(RecordPathSelection::USER)}},
                                   {"button_recfolder_csv", "button_recfolder_user"}));
    QHBoxLayout* path = line_in(recording, 30);
    path->addWidget(make_label("Path:", path->parentWidget()), 2);
    ti_recording_path_ = make_input(path->parentWidget(), "ti_recording_path");
    connect(ti_recording_path_, &QLineEdit::returnPressed, this, [this] { on_recording_path(); });
    path->addWidget(ti_recording_path_, 8);
}

void SetupDialog::build_right_column(QVBoxLayout* column) {
    QVBoxLayout* cat = group(column, 96, 5, 3);
    cat->addWidget(group_label("CAT support", cat->parentWidget(), 25));
    cat->addWidget(value_row(cat->parentWidget(), "cat", {{"OFF", "OFF"}, {"R-5000", "R-5000"}, {"RadioLog", "RadioLog"}},
                             {"button_cat_off", "button_cat_r5000", "button_cat_radiolog"}));
    QHBoxLayout* port = line_in(cat, 30);
    port->addWidget(make_label("COM Port", port->parentWidget()), 1);
    ti_cat_comport_ = make_input(port->parentWidget(), "ti_cat_comport");
    connect(ti_cat_comport_, &QLineEdit::returnPressed, this, [this] { on_cat_comport(); });
    port->addWidget(ti_cat_comport_, 1);

    QHBoxLayout* resolution = line_in(group(column, 40), 30);
    resolution->addWidget(make_label("Frequency resolution", resolution->parentWidget()), 12);
    resolution->addWidget(value_row(resolution->parentWidget(), "frequency_resolution",
                                    {{"1 Hz", "1.0"}, {"0.1 Hz", "0.1"}, {"0.001 Hz", "0.001"}},
                                    {"button_res_10", "button_res_01", "button_res_0001"}),
                          15);

    QVBoxLayout* qth = group(column, 65);
    qth->addWidget(group_label("QTH settings", qth->parentWidget()));
    QPushButton* manage = make_button("Manage QTH settings", qth->parentWidget(), "button_qth");
    manage->setFixedHeight(dp_int(30));
    connect(manage, &QPushButton::pressed, this, [this] { on_button_qth(); });
    qth->addWidget(manage);

    QHBoxLayout* logging = line_in(group(column, 40), 30);
    logging->addWidget(make_label("Enable frequency offset logging", logging->parentWidget()), 6);
    logging->addWidget(make_switch(logging->parentWidget(), "switch_offset_logging", "enable_offset_logging"), 4);

    build_phasing_group(column);

    QHBoxLayout* updates = line_in(group(column, 40), 30);
    updates->addWidget(make_label("Notify me about new Brellix releases", updates->parentWidget()), 6);
    updates->addWidget(make_switch(updates->parentWidget(), "switch_check_for_updates", "check_for_updates"), 4);

    QHBoxLayout* scaling = line_in(group(column, 30, 0), 30, 10);
    scaling->addWidget(make_label("Scaling (restart req.)", scaling->parentWidget()), 45);
    slider_scaling_ = new SteppedSlider(75, 250, 5, scaling->parentWidget(), "slider_scaling");
    scaling->addWidget(slider_scaling_, 50);
    label_scaling_ = make_label("AUTO", scaling->parentWidget(), Qt::AlignLeft, "label_scaling");
    scaling->addWidget(label_scaling_, 15);

    QHBoxLayout* presentation = line_in(group(column, 40), 30);
    presentation->addWidget(make_label("Presentation-Mode (16:9)", presentation->parentWidget()), 6);
    presentation->addWidget(make_switch(presentation->parentWidget(), "switch_presentation_mode", "presentation_mode"), 4);
    column->addStretch(1);
    QLabel* help = make_label("Press F1 to open help", this);
    help->setFixedHeight(dp_int(25));
    column->addWidget(help);
}

void SetupDialog::build_phasing_group(QVBoxLayout* column) {
    QVBoxLayout* phasing = group(column, 75, 5, 5);
    QHBoxLayout* defaults = line_in(phasing, 30);
    defaults->addWidget(make_label("Default Phasing Setting", defaults->parentWidget()), 4);
    defaults->addWidget(value_row(defaults->parentWidget(), "phasing_default",
                                  {{"A", "A"}, {"B", "B"}, {"A+B", "AB"}, {"A-B", "ANB"}},
                                  {"btn_phasing_a", "btn_phasing_b", "btn_phasing_ab", "btn_phasing_anb"}),
                        4);
    QHBoxLayout* balance = line_in(phasing, 30);
    balance->addWidget(make_label("Max Phasing Balance", balance->parentWidget()), 4);
    slider_phasing_balance_max_ =
        new SteppedSlider(100, 1000, 100, balance->parentWidget(), "slider_phasing_balance_max");
    balance->addWidget(slider_phasing_balance_max_, 3);
    label_phasing_balance_max_ = make_label("", balance->parentWidget(), Qt::AlignLeft, "label_phasing_balance_max");
    balance->addWidget(label_phasing_balance_max_, 1);
}

void SetupDialog::bind_and_show() {
    // Bound before the rows are shown: a slider or switch that moves from where it
    // was built writes the value it now shows, which is the one already held.
    slider_balance_->set_on_position([this](int value) { on_slider_balance_update(value); });
    for (const auto& [key, box] : switches_)
        connect(box, &QCheckBox::toggled, this, [this, key = key](bool active) { on_switch(key, active); });
    slider_phasing_balance_max_->set_on_position([this](int value) { on_slider_phasing_balance_max(value); });
    slider_scaling_->set_on_position([this](int value) { on_slider_scaling(value); });

    balance_update();
    show_toggle_row("max_threads");
    cat_update();
    switch_update("presentation_mode");
    show_toggle_row("frequency_resolution");
    sounddevice_update();
    recording_path_update();
    show_toggle_row("recording_file_format");
    switch_update("check_for_updates");
    switch_update("enable_offset_logging");
    show_toggle_row("phasing_default");
    update_slider_ph_balance();
    mwlist_update();
    scaling_update();
}

void SetupDialog::on_button_close() {
    if (read("recording_path_selection") == Json(std::string(RecordPathSelection::USER)))
        write("recording_path", std_text(ti_recording_path_->text()));
    write("cat_comport", std_text(ti_cat_comport_->text()));
    const auto access = check_mwlist_access(std_text(ti_mwlist_email_->text()), std_text(ti_mwlist_omid_->text()));
    if (!access) {
        write("error", access.message());
        return;
    }
    write("mwlist", Json::array({access.value().email, access.value().omid}));
    close_sound_device_list();
    popup_.close();
}

SetupDialog* show_setup_dialog(DialogHost& host, SetupAccessor accessor,
                               std::shared_ptr<AudioDeviceEnumerator> devices) {
    auto* content = new SetupDialog(host, std::move(accessor), std::move(devices));
    DialogOptions options;
    options.title = "Brellix Setup";
    options.size = DialogSize::fixed_dp(880, 650);
    options.help = PopupContent::Setup;
    content->set_popup(open_dialog(host, content, options));
    return content;
}

}  // namespace brellix::dialogs
