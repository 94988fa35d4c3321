/*
 * Works out the tuning correction in Hz for a frequency and date, and runs the background
 * measurement that can supply it. The loaded data, the stored preferences or a finished estimate
 * provide a pair of an absolute and a linear part, and the current mode decides which pair counts.
 * An estimate goes from choosing a stretch of recording, through a worker and a repeating timer,
 * to a stored pair and a playback restart. A generation counter ties each timer to its run, so
 * loading new data makes older polls return without effect.
 */
#include "app/clock_compensation.h"

#include <cmath>
#include <filesystem>

#include "platform/constants.h"

namespace brellix::app {

namespace Mode = SdrSamplingRateOffsetCompensationMode;

namespace {

// Leaves the pointer null, so calling it with no popup open does nothing; on_data_loaded relies on
// that.
void close_progress(std::unique_ptr<ProgressPopup>& popup) {
    if (popup) popup->close();
    popup.reset();
}

using namespace std::chrono_literals;

// Each block is one second of frames, so at 2,000,000 Hz the estimate needs 10,000,000 frames.
constexpr int kEstimateBlocks = 5;
constexpr auto kEstimatePollInterval = 50ms;

// A preference that holds no number, such as null or text, counts as 0.
double number_or_zero(const PrefValue& value) { return value.is_number() ? value.get<double>() : 0.0; }

ClockOffsetPair calibration_pair(const CalibrationData& entry) {
    return {entry.deviation_absolute, entry.deviation_linear};
}

}  // namespace

std::optional<PassiveEstimateInput> passive_estimate_input(const DataContainer& dc,
                                                                const std::function<bool(const std::string&)>& exists) {
    const auto& files = dc.file_list;
    if (files.empty() || !dc.sampling_rate_hz || !dc.center_frequency_hz) return std::nullopt;
    const auto fs = static_cast<std::int64_t>(*dc.sampling_rate_hz);
    // The lower middle for an even count: four files give index 1, two give index 0.
    const FileInfo* file = &files[(files.size() - 1) / 2];
    std::int64_t offset = files.size() == 1 ? file->frames / 2 : 0;
    if (!file->path || !exists(*file->path)) {
        file = nullptr;
        // The fallback takes the first usable file in list order and starts at its first frame,
        // even if it is the only one.
        for (const FileInfo& candidate : files)
            if (candidate.accessible && candidate.path) {
                file = &candidate;
                break;
            }
        if (file == nullptr) return std::nullopt;
        offset = 0;
    }
    // Moves the start back so that the blocks end with the file. At 2,000,000 Hz a single file of
    // 12,000,000 frames starts at 6,000,000, would run to 16,000,000, and so moves to 2,000,000.
    // With 8,000,000 frames the start becomes -2,000,000, which the next check rejects.
    if (offset + kEstimateBlocks * fs > file->frames) offset = file->frames - kEstimateBlocks * fs;
    if (offset < 0 || fs <= 0) return std::nullopt;
    PassiveEstimateInput input;
    input.filepath = *file->path;
    input.file_format = file->file_format;
    input.offset = offset;
    input.blocks = kEstimateBlocks;
    input.sample_rate = fs;
    input.center_frequency_hz = *dc.center_frequency_hz;
    return input;
}

CompensationChoice compensation_choice(const nlohmann::ordered_json& data) {
    CompensationChoice choice;
    // Input of another shape leaves the mode empty. A malformed pair is dropped while the mode
    // beside it is kept; a text followed by [12.5, 0.3] gives 12.5 absolute and 0.3 linear.
    if (data.is_string()) {
        choice.mode = data.get<std::string>();
    } else if (data.is_array() && !data.empty() && data[0].is_string()) {
        choice.mode = data[0].get<std::string>();
        if (data.size() > 1 && data[1].is_array() && data[1].size() == 2 && data[1][0].is_number() &&
            data[1][1].is_number())
            choice.values = ClockOffsetPair{data[1][0].get<double>(), data[1][1].get<double>()};
    }
    return choice;
}

ClockCompensation::ClockCompensation(PlayerHost& host, PlayerRadio& radio, Scheduler& scheduler,
                                     WindowSettings& settings, std::function<void()> restart_player)
    : host_(host),
      radio_(radio),
      scheduler_(scheduler),
      settings_(settings),
      restart_player_(std::move(restart_player)) {}

ClockCompensation::~ClockCompensation() = default;

ClockOffsetPair ClockCompensation::manual() const {
    return {number_or_zero(settings_.sdr_sampling_rate_offset_manual_absolute),
            number_or_zero(settings_.sdr_sampling_rate_offset_manual_linear)};
}

double ClockCompensation::get_frequency_offset_hz(double frequency_khz, UtcTime date) const {
    std::optional<ClockOffsetPair> pair;
    if (mode_ == Mode::FILE) {
        if (const DataContainer* dc = host_.loaded_data())
            if (const CalibrationData* entry = dc->get_clock_deviation_for_date(date)) pair = calibration_pair(*entry);
    } else if (mode_ == Mode::BUILTIN) {
        // Until an estimate exists (or when it failed) nothing is corrected.
        pair = builtin_;
    } else if (mode_ == Mode::MANUAL) {
        pair = manual();
    }
    if (!pair) return 0.0;
    // The linear part is per MHz, hence the division: 10 Hz absolute and 2 Hz per MHz at 7100 kHz
    // give 10 + 14.2 = 24.2 Hz.
    return pair->absolute_hz + pair->linear_hz_per_mhz * frequency_khz / 1000.0;
}

void ClockCompensation::on_data_loaded() {
    ++generation_;
    // Set before the job is dropped, so the worker can see it. The worker's lambda shares
    // ownership of the flag, which therefore outlives a replacement of this member.
    if (job_cancelled_) *job_cancelled_ = true;
    job_.reset();
    estimate_arrived_ = nullptr;
    close_progress(progress_);
    poll_timer_.cancel();
    builtin_.reset();
    const DataContainer* dc = host_.loaded_data();
    mode_ = std::string(dc != nullptr && dc->have_calibration ? Mode::FILE : Mode::OFF);
}

std::optional<ClockOffsetPair> ClockCompensation::on_sdr_sampling_rate_offset_compensation_execute(
    const std::optional<std::string>& command, const std::string& mode, const std::optional<ClockOffsetPair>& values) {
    if (!command) return std::nullopt;
    mode_ = mode;
    if (mode_ == Mode::BUILTIN && !builtin_) {
        // The playback restarts when the estimate has arrived.
        if (!job_) calibrate_frequency_builtin();
        return std::nullopt;
    }
    if (mode_ == Mode::MANUAL && values) {
        // Stored before the restart and before the answer is built, since manual() reads the pair
        // back from the settings.
        settings_.sdr_sampling_rate_offset_manual_absolute = values->absolute_hz;
        settings_.sdr_sampling_rate_offset_manual_linear = values->linear_hz_per_mhz;
    }
    restart_if_playing();
    return pair_for_mode();
}

std::optional<ClockOffsetPair> ClockCompensation::pair_for_mode() const {
    if (mode_ == Mode::BUILTIN) return builtin_;
    if (mode_ == Mode::MANUAL) return manual();
    if (mode_ == Mode::FILE) {
        const DataContainer* dc = host_.loaded_data();
        if (dc == nullptr || dc->calibration.data.empty()) return ClockOffsetPair{};
        const Coordinates& position = host_.coordinates_player();
        // Without a valid play position the middle calibration entry supplies the date, index 1 of
        // three; the empty check above keeps that index in range.
        const UtcTime date = position.is_valid() ? *position.date()
                                                 : dc->calibration.data[dc->calibration.data.size() / 2].date;
        const CalibrationData* entry = dc->get_clock_deviation_for_date(date);
        return entry != nullptr ? calibration_pair(*entry) : ClockOffsetPair{};
    }
    return ClockOffsetPair{};
}

void ClockCompensation::restart_if_playing() {
    // Playback that is not running is left alone, so a change of mode does not start it.
    if (!radio_.is_radio_playing()) return;
    radio_.stop_player();
    restart_player_();
}

bool ClockCompensation::calibrate_frequency_builtin() {
    const DataContainer* dc = host_.loaded_data();
    const auto exists = [](const std::string& path) {
        std::error_code error;
        return std::filesystem::exists(path, error);
    };
    const auto input = dc != nullptr ? passive_estimate_input(*dc, exists) : std::nullopt;
    if (!input) {
        host_.message_box("Calibration Error", "Not enough data available for calibration");
        return false;
    }
    job_cancelled_ = std::make_shared<std::atomic<bool>>(false);
    // The result is polled by the timer below, so no wake-up is needed.
    job_ = std::make_unique<BackgroundCall<Outcome<ClockOffsetPair>>>(
        "passive_estimate",
        [input = *input, cancelled = job_cancelled_] {
            return calculate_samping_rate_offset_passive(input, cancelled.get());
        },
        WakeUp{});
    progress_ = host_.show_progress("Measuring the sampling clock...");
    // Gives this run its own number, which the timer's callback carries by value to compare on
    // each poll.
    const std::uint64_t generation = ++generation_;
    poll_timer_ = scheduler_.repeating(kEstimatePollInterval, [this, generation] { poll_estimate(generation); });
    return true;
}

void ClockCompensation::poll_estimate(std::uint64_t generation) {
    if (generation != generation_ || !job_) return;
    auto result = job_->take_result();
    if (!result) return;
    poll_timer_.cancel();
    job_.reset();
    close_progress(progress_);
    // A crash of the estimate is a failure like any other.
    finish_estimate(*result ? result->value() : Outcome<ClockOffsetPair>::failure(result->message()));
}

bool ClockCompensation::when_estimated(std::function<void(const std::optional<ClockOffsetPair>&)> arrived) {
    if (!job_) return false;
    estimate_arrived_ = std::move(arrived);
    return true;
}

void ClockCompensation::finish_estimate(const Outcome<ClockOffsetPair>& result) {
    // Taken out of the member first, so the listener is called at most once and may register
    // another from inside its own call.
    auto arrived = std::move(estimate_arrived_);
    estimate_arrived_ = nullptr;
    if (!result) {
        host_.message_box("Built-in frequency calibration failed:", result.message());
        if (arrived) arrived(std::nullopt);
        return;
    }
    builtin_ = result.value();
    // The estimate is kept even if the user has switched modes meanwhile, but playback restarts
    // only where it is in use.
    if (mode_ == Mode::BUILTIN) restart_if_playing();
    if (arrived) arrived(builtin_);
}

}  // namespace brellix::app
