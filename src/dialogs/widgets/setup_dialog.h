#pragma once
// "Brellix Setup": every setting of the program in one popup. The dialog keeps
// none of them: each row reads its setting through the window's accessor and
// writes every change at once; the text fields (recording path, CAT port, MWLIST
// access) are committed by Enter or by "Close", which checks the MWLIST access
// first. Validation messages go to the window as the key "error".

#include <QWidget>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/setup_values.h"
#include "platform/scheduler.h"
#include "view/widgets/dialog_popup.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brellix {
class ToggleRow;
}

namespace brellix::dialogs {

class SteppedSlider;

class SetupDialog final : public QWidget {
public:
    SetupDialog(DialogHost& host, SetupAccessor accessor, std::shared_ptr<AudioDeviceEnumerator> devices);
    void set_popup(DialogPopup popup) { popup_ = popup; }

    void on_button_close();

    // ---- sound device, balance, MWLIST ----
    // Opens the device list at once with the devices read last; a reading
    // under way replaces them when it comes.
    void on_button_sounddevice();
    void on_button_sounddevice2(std::size_t entry);
    void sounddevice_update();
    void on_slider_balance_update(int value);
    void balance_update();
    void mwlist_update();
    const std::vector<SoundDeviceEntry>& sound_devices() const { return sound_devices_; }
    QWidget* sound_device_list() const { return device_list_; }

    // ---- the rows of toggle buttons ----
    // The rows, each writing one key: max_threads, cat, frequency_resolution,
    // recording_file_format, recording_path_selection, phasing_default.
    void on_toggle(const std::string& key, int index);
    void show_toggle_row(const std::string& key);

    // ---- text fields, switches, sliders, QTH ----
    void on_cat_comport();
    void cat_update();
    void on_recording_path();
    void recording_path_update();
    void on_switch(const std::string& key, bool active);
    void switch_update(const std::string& key);
    void on_slider_phasing_balance_max(int value);
    void update_slider_ph_balance();
    void on_slider_scaling(int value);
    void scaling_update();
    void on_button_qth();

private:
    struct ValueRow {
        ToggleRow* row = nullptr;
        std::vector<Json> values;
    };

    Json read(std::string_view key) const;
    void write(std::string_view key, Json value) const;
    QVBoxLayout* group(QVBoxLayout* column, double height_dp, double padding = 5, double spacing = 0);
    ToggleRow* value_row(QWidget* parent, const std::string& key, std::vector<std::pair<const char*, Json>> buttons,
                         std::vector<const char*> ids);
    QCheckBox* make_switch(QWidget* parent, const char* id, const std::string& key);
    void build_left_column(QVBoxLayout* column);
    void build_recording_group(QVBoxLayout* column);
    void build_right_column(QVBoxLayout* column);
    void build_phasing_group(QVBoxLayout* column);
    void bind_and_show();
    // Fills the device list with `devices` and fits its popup, once open, to them.
    void show_sound_devices(const std::vector<AudioDevice>& devices);
    void close_sound_device_list();
    void take_new_sound_devices();

    DialogHost& host_;
    SetupAccessor accessor_;
    std::shared_ptr<AudioDeviceEnumerator> devices_;
    DialogPopup popup_;
    std::map<std::string, ValueRow> rows_;
    std::map<std::string, QCheckBox*> switches_;
    std::vector<SoundDeviceEntry> sound_devices_;
    QPushButton* button_sounddevice_ = nullptr;
    SteppedSlider* slider_balance_ = nullptr;
    QLabel* label_balance_ = nullptr;
    QLineEdit* ti_recording_path_ = nullptr;
    QLineEdit* ti_mwlist_email_ = nullptr;
    QLineEdit* ti_mwlist_omid_ = nullptr;
    QLineEdit* ti_cat_comport_ = nullptr;
    SteppedSlider* slider_phasing_balance_max_ = nullptr;
    QLabel* label_phasing_balance_max_ = nullptr;
    SteppedSlider* slider_scaling_ = nullptr;
    QLabel* label_scaling_ = nullptr;
    QWidget* device_list_ = nullptr;
    DialogPopup device_popup_;
    // How often the open device list looks whether the reading it waits for has come.
    static constexpr std::chrono::milliseconds kDeviceListPoll{50};
    ScheduledTimer device_list_poll_;
};

// 880 x 650 dp, not closed by a click outside; F1 shows the Setup help. The
// device list is asked of `devices` afresh at every press of the sound-device
// button.
SetupDialog* show_setup_dialog(DialogHost& host, SetupAccessor accessor,
                               std::shared_ptr<AudioDeviceEnumerator> devices = make_portaudio_enumerator());

}  // namespace brellix::dialogs
