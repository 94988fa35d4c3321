#pragma once
// The window's sampling-clock compensation. Every tuning frequency is corrected
// by absolute + linear × f / 1000 Hz (f in kHz); the pair comes from the mode:
// none (OFF), the data file's calibration at the date (FILE), the passive
// estimate made on the loaded recordings (BUILTIN) or the user's pair (MANUAL).
//
// The passive estimate runs on a worker behind a progress popup; its result is
// taken by a poll on the GUI thread. A data file loaded meanwhile retires the run
// (its generation no longer matches), so an old result is never stored.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/main_window_preferences.h"
#include "app/passive_estimate.h"
#include "app/player_host.h"
#include "app/player_radio.h"
#include "platform/background_call.h"
#include "platform/scheduler.h"

namespace brellix::app {

// The recording, start frame and length the passive estimate measures: 5 s from
// the middle recording of the data set (from the middle of a single one), or from
// the first accessible one when the middle one is missing. None when no
// recording is long enough.
std::optional<PassiveEstimateInput> passive_estimate_input(const DataContainer& dc,
                                                                const std::function<bool(const std::string&)>& exists);

// The compensation dialog's choice: a mode text, or a list of the mode and the
// manual pair [absolute, linear] when its set button was pressed.
struct CompensationChoice {
    std::string mode;
    std::optional<ClockOffsetPair> values;
};
CompensationChoice compensation_choice(const nlohmann::ordered_json& data);

class ClockCompensation {
public:
    // `restart_player` restarts playback at the play position.
    ClockCompensation(PlayerHost& host, PlayerRadio& radio, Scheduler& scheduler, WindowSettings& settings,
                      std::function<void()> restart_player);
    ~ClockCompensation();

    // SdrSamplingRateOffsetCompensationMode text.
    const std::string& mode() const { return mode_; }
    std::optional<ClockOffsetPair> builtin() const { return builtin_; }
    ClockOffsetPair manual() const;
    bool estimate_running() const { return job_ != nullptr; }

    // The correction in Hz at a frequency in kHz and a date (0 when none applies).
    double get_frequency_offset_hz(double frequency_khz, UtcTime date) const;

    // A newly loaded data file: the built-in estimate is forgotten (a run under
    // way too), and the mode is FILE when the data has a calibration, else OFF.
    void on_data_loaded();

    // The compensation dialog's command: no command (the dialog closed) changes
    // nothing. Otherwise the mode becomes `mode`; MANUAL takes `values` when given;
    // BUILTIN without an estimate starts one. A running playback restarts with the
    // new correction (for a new estimate, once it has arrived). Answers the pair in
    // force for the mode, none while the estimate is still to come.
    std::optional<ClockOffsetPair> on_sdr_sampling_rate_offset_compensation_execute(
        const std::optional<std::string>& command, const std::string& mode,
        const std::optional<ClockOffsetPair>& values = std::nullopt);

    // Starts the passive estimate on the loaded data; false (with the message box)
    // when there is nothing to measure.
    bool calibrate_frequency_builtin();

    // `arrived` hears the end of the estimate under way once: its pair, or none
    // when it failed. False (and nothing kept) when no estimate runs. A later
    // call replaces an earlier one; a new data file drops it.
    bool when_estimated(std::function<void(const std::optional<ClockOffsetPair>&)> arrived);

private:
    void poll_estimate(std::uint64_t generation);
    void finish_estimate(const Outcome<ClockOffsetPair>& result);
    void restart_if_playing();
    std::optional<ClockOffsetPair> pair_for_mode() const;

    PlayerHost& host_;
    PlayerRadio& radio_;
    Scheduler& scheduler_;
    WindowSettings& settings_;
    std::function<void()> restart_player_;
    std::string mode_ = "OFF";
    std::optional<ClockOffsetPair> builtin_;
    std::unique_ptr<BackgroundCall<Outcome<ClockOffsetPair>>> job_;
    std::function<void(const std::optional<ClockOffsetPair>&)> estimate_arrived_;
    // Tells a retired estimate to stop after its block.
    std::shared_ptr<std::atomic<bool>> job_cancelled_;
    std::unique_ptr<ProgressPopup> progress_;
    ScheduledTimer poll_timer_;
    std::uint64_t generation_ = 0;
};

}  // namespace brellix::app
