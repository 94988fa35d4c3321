// The main window's "Setup": the Setup dialog on the window's settings, each
// change passed at once to the part of the program that uses it.

#include "app/widgets/main_window.h"
#include "dialogs/widgets/setup_dialog.h"
#include "platform/preference_keys.h"
#include "stations/qth_container.h"
#include "stations/widgets/qth_manager_dialog.h"

namespace brellix::app {

// Hands each changed setting to the part of the window that works with it. Being nested in
// MainWindow it can reach private members. It holds the window by reference, and the window keeps
// it in setup_target_, so it must not be used once the window is gone.
class MainWindow::SetupTarget final : public SetupEffects {
public:
    explicit SetupTarget(MainWindow& window) : w_(window) {}

    void set_sound_device(const std::string& name, const std::string& api) override {
        w_.seams_.radio.set_sound_device(name, api);
    }
    void apply_balance(double balance) override { w_.player_->set_balance(balance); }
    void set_carrier_view_max_threads(std::int64_t max_threads) override {
        // Without a generator there is nothing to limit and the call does nothing.
        if (CarrierViewGenerator* generator = w_.load_flow_->carrier_view_generator())
            generator->set_max_threads(preference_key::worker_limit(max_threads));
    }
    void open_cat_serial_port() override { w_.player_->open_cat_serial_port(); }
    void set_window_minimum_size() override { w_.set_window_minimum_size(); }
    void set_player_frequency_resolution(const std::string& resolution) override {
        w_.seams_.player_panel.set_frequency_resolution(resolution);
    }
    void set_phasing_default(const std::string& phasing_default) override {
        if (InfoData* info = w_.view_.info()) info->set_phasing_default(phasing_default);
    }
    void set_player_phasing_balance_max(const PrefValue& value) override {
        // The type is checked before get<double>, which needs a number; a value of another type
        // leaves the panel's maximum as it was.
        if (value.is_number()) w_.seams_.player_panel.set_phasing_balance_max(value.get<double>());
    }
    void show_qth_manager() override {
        stations::QthManagerCallbacks callbacks;
        // Captures this target and no local, as the manager may call back after this method has
        // returned.
        callbacks.message = [this](const std::string& title, const std::string& text) { w_.message_box(title, text); };
        stations::show_qth_manager(w_.dialog_host(), get_qth_container(), std::move(callbacks));
    }
    void message_box(const std::string& title, const std::string& text) override { w_.message_box(title, text); }
    bool data_loaded() const override { return w_.view_.data_set() != nullptr; }

private:
    MainWindow& w_;
};

void MainWindow::on_button_setup() {
    // Made on the first opening and then kept, because the callback below goes on using it by
    // reference for as long as the dialog reports changes.
    if (!setup_target_) setup_target_ = std::make_unique<SetupTarget>(*this);
    dialogs::show_setup_dialog(
        dialog_host(),
        [this](std::string_view key, const std::optional<PrefValue>& value) {
            return setup_dialog_callback(settings_, *setup_target_, key, value);
        },
        services_.sound_library ? dialogs::make_library_device_list(services_.sound_library)
                                : dialogs::make_portaudio_enumerator());
}

}  // namespace brellix::app
