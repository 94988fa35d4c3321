// The rows of the Setup dialog: each shows the setting the accessor reads and
// writes a change at once. Toggle rows, the recording path and the balance are
// shown again from the value read back; the switches and the two other sliders
// keep the state the user gave them.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/widgets/dialog_parts.h"
#include "dialogs/widgets/setup_dialog.h"
#include "platform/constants.h"
#include "platform/number_text.h"
#include "platform/osapi_fontname.h"
#include "platform/real_bounds.h"
#include "platform/scheduler.h"
#include "view/widgets/font_files.h"
#include "view/widgets/toggle_row.h"

namespace brellix::dialogs {

namespace {

std::string text_of(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

std::pair<std::string, std::string> pair_of(const Json& value) {
    if (!value.is_array() || value.size() < 2) return {};
    return {text_of(value[0]), text_of(value[1])};
}

}  // namespace

// ---- sound device ----

void SetupDialog::sounddevice_update() {
    button_sounddevice_->setText(qt_text(sound_device_button_text(pair_of(read("sound_device")).first)));
}

void SetupDialog::on_button_sounddevice() {
    // Every press asks for the devices afresh, so that one plugged in since shows.
    // The list opens at once with the devices read last; the new reading (a sound
    // server that hangs holds it up) replaces them when it comes. A press while
    // the list is open reads into that list: a second one above it would hide
    // the first, which no choice could close any more.
    AudioDeviceList listed;
    if (devices_) {
        devices_->read_anew();
        listed = devices_->devices();
    }
    if (device_popup_.is_open()) {
        show_sound_devices(listed.devices);
    } else {
        device_list_ = new QWidget;
        device_list_->setObjectName("sound_device_list");
        auto* layout = new QVBoxLayout(device_list_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        show_sound_devices(listed.devices);
        PopupOptions options;
        options.title = "Select sound device";
        options.size = QSize(600, sound_device_popup_height_px(sound_devices_.size()));  // plain pixels
        options.auto_dismiss = false;
        options.content_kind = PopupContent::Setup;
        device_popup_ = DialogPopup(&host_.popups(), host_.popups().open(device_list_, options));
    }
    device_list_poll_.cancel();
    if (!listed.current)
        device_list_poll_ = host_.scheduler().repeating(kDeviceListPoll, [this] { take_new_sound_devices(); });
}

void SetupDialog::show_sound_devices(const std::vector<AudioDevice>& devices) {
    sound_devices_ = sound_device_entries(devices);
    auto* layout = static_cast<QVBoxLayout*>(device_list_->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QFont local_font = font_from_file(get_local_text_font());
    const auto [name, api] = pair_of(read("sound_device"));
    for (std::size_t i = 0; i < sound_devices_.size(); ++i) {
        auto* entry = new ToggleButton(qt_text(sound_devices_[i].caption), device_list_);
        entry->setObjectName("sound_device_entry");
        entry->setFixedHeight(35);
        entry->setFont(local_font);
        entry->set_down(sound_device_entry_marked(sound_devices_[i], name, api));
        connect(entry, &QPushButton::pressed, this, [this, i] { on_button_sounddevice2(i); });
        layout->addWidget(entry);
    }
    layout->addStretch(1);
    host_.popups().resize_popup(device_popup_.popup(), QSize(600, sound_device_popup_height_px(sound_devices_.size())));
}

void SetupDialog::take_new_sound_devices() {
    if (device_popup_.popup() == nullptr || device_list_ == nullptr) {
        device_list_poll_.cancel();
        return;
    }
    const AudioDeviceList listed = devices_->devices();
    if (!listed.current) return;
    device_list_poll_.cancel();
    show_sound_devices(listed.devices);
}

void SetupDialog::on_button_sounddevice2(std::size_t entry) {
    if (entry >= sound_devices_.size()) return;
    // The host API goes with the name, so the output opens the device chosen.
    const SoundDeviceEntry& chosen = sound_devices_[entry];
    write("sound_device", Json::array({chosen.name, chosen.host_api}));
    close_sound_device_list();
    sounddevice_update();
}

void SetupDialog::close_sound_device_list() {
    device_list_poll_.cancel();
    device_popup_.close();
    device_list_ = nullptr;
}

// ---- balance and MWLIST ----

void SetupDialog::on_slider_balance_update(int value) {
    write("balance", static_cast<double>(value) / 100.0);
    balance_update();
}

void SetupDialog::balance_update() {
    const Json stored = read("balance");
    const double balance = stored.is_number() ? stored.get<double>() : 0.0;
    slider_balance_->setValue(balance_slider_position(balance));
    label_balance_->setText(qt_text(balance_label(balance)));
}

void SetupDialog::mwlist_update() {
    const auto [email, omid] = pair_of(read("mwlist"));
    ti_mwlist_email_->setText(qt_text(email));
    ti_mwlist_omid_->setText(qt_text(omid));
}

// ---- toggle rows ----

void SetupDialog::on_toggle(const std::string& key, int index) {
    const ValueRow& row = rows_.at(key);
    if (index < 0 || static_cast<std::size_t>(index) >= row.values.size()) return;
    write(key, row.values[static_cast<std::size_t>(index)]);
    if (key == "cat")
        cat_update();
    else if (key == "recording_path_selection")
        recording_path_update();
    else
        show_toggle_row(key);
}

void SetupDialog::show_toggle_row(const std::string& key) {
    const ValueRow& row = rows_.at(key);
    const Json stored = read(key);
    // Numbers compare by value (a limit of 8.0 is "8"), texts as texts.
    row.row->set_down_where([&](int i) { return row.values[static_cast<std::size_t>(i)] == stored; });
}

// ---- CAT port and recording path ----

void SetupDialog::cat_update() {
    show_toggle_row("cat");
    ti_cat_comport_->setText(qt_text(text_of(read("cat_comport"))));
}

void SetupDialog::on_cat_comport() {
    const std::string port = std_text(ti_cat_comport_->text());
    if (port.empty()) return cat_update();
    write("cat_comport", port);
}

void SetupDialog::recording_path_update() {
    const Json choice = read("recording_path_selection");
    const bool user_path = choice == Json(std::string(RecordPathSelection::USER));
    show_toggle_row("recording_path_selection");
    ti_recording_path_->setReadOnly(!user_path);
    ti_recording_path_->setEnabled(user_path);
    ti_recording_path_->setText(qt_text(text_of(read(user_path ? "recording_path" : "csv_path"))));
}

void SetupDialog::on_recording_path() {
    write("recording_path", std_text(ti_recording_path_->text()));
    recording_path_update();
}

// ---- switches and sliders ----

void SetupDialog::on_switch(const std::string& key, bool active) { write(key, active); }

void SetupDialog::switch_update(const std::string& key) {
    const Json stored = read(key);
    switches_.at(key)->setChecked(stored.is_boolean() && stored.get<bool>());
}

void SetupDialog::on_slider_phasing_balance_max(int value) {
    write("phasing_balance_max", value);
    label_phasing_balance_max_->setText(qt_text(integer_text(value) + "%"));
}

void SetupDialog::update_slider_ph_balance() {
    const Json stored = read("phasing_balance_max");
    // The slider holds what it is given within its range; a value no int holds is
    // held at the int's end first.
    const int value = stored.is_number() ? saturating_cast<int>(stored.get<double>(), 200) : 200;
    slider_phasing_balance_max_->setValue(value);
    label_phasing_balance_max_->setText(qt_text(integer_text(slider_phasing_balance_max_->value()) + "%"));
}

void SetupDialog::on_slider_scaling(int value) {
    write("scaling", scaling_text(value));
    label_scaling_->setText(qt_text(scaling_label(value)));
}

void SetupDialog::scaling_update() {
    const int position = scaling_position(read("scaling"));
    slider_scaling_->setValue(position);
    label_scaling_->setText(qt_text(scaling_label(position)));
}

void SetupDialog::on_button_qth() { read("manage_qth"); }

}  // namespace brellix::dialogs
