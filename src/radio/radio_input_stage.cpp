#include "radio/radio_input_stage.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/debug.h"
#include "platform/osapi_process.h"
#include "radio/dsp_block.h"
#include "radio/stage_runner.h"
#include "recording/quarvel_lib.h"
#include "recording/sdr_data_file.h"

namespace brellix {

static_assert(DspBlock<IfResampler, std::complex<float>, std::complex<float>>);

namespace {

// A reader's failure, with the recording it was reading: a block may come from two.
class RecordingNotRead : public std::runtime_error {
public:
    RecordingNotRead(std::string path, const std::string& why) : std::runtime_error(why), path_(std::move(path)) {}
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

template <typename Step>
void read_from(const std::string& path, Step step) {
    try {
        step();
    } catch (const BRLXReaderException& failure) {
        throw RecordingNotRead(path, failure.what());
    }
}

}  // namespace

InputStageServices InputStageServices::system() {
    InputStageServices services;
    services.open_reader = [](const std::string& path, const std::string& file_format, std::int64_t prefetch) {
        return get_data_file(path, file_format, prefetch);
    };
    services.file_exists = [](const std::string& path) {
        std::error_code error;
        return std::filesystem::exists(path, error);
    };
    services.sleep = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
    return services;
}

RadioInputStage::RadioInputStage(InputQueue queue_in, ProcessingQueue queue_out, InfoQueue queue_info,
                                 InputStageServices services)
    : queue_in_(std::move(queue_in)),
      queue_out_(std::move(queue_out)),
      queue_info_(std::move(queue_info)),
      services_(std::move(services)) {}

RadioInputStage::~RadioInputStage() = default;

void RadioInputStage::run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        services_.sleep(std::chrono::milliseconds(10));
        while (auto request = queue_in_->try_get())
            if (!handle(std::move(*request))) return;
        player();
    }
    close_reader();
}

bool RadioInputStage::handle(InputRequest request) {
    if (auto* end = std::get_if<StageEnd>(&request)) {
        debug_print("RadioInputStage quitting (" + end->word + ")");
        close_reader();
        return false;
    }
    // While a halt waits for its stop block, a new start (a seek) and whatever
    // comes behind it wait too: the stop block still fades the old place out with
    // the old settings, and the new playback's config follows it. Halts and the
    // answers of played blocks are taken at once.
    const bool waits = std::holds_alternative<StartRequest>(request) || !waiting_for_stop_.empty();
    if (stop_pending() && waits && !std::holds_alternative<SoundDone>(request) &&
        !std::holds_alternative<HaltRequest>(request)) {
        waiting_for_stop_.push_back(std::move(request));
        return true;
    }
    std::visit([this](auto& r) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(r)>, StageEnd>) process_request(r);
    }, request);
    return true;
}

void RadioInputStage::process_request(StartRequest& request) {
    state_.request_id = request.request_id;
    state_.player_settings = std::move(request.settings);
    const PlayerSettings& settings = state_.player_settings;
    state_.file_list = settings.file_list.value_or(std::vector<FileInfo>{});
    state_.file_list_index = settings.file_index_start.value_or(0);
    state_.file_offset = settings.frame_number_start.value_or(0);
    player_setup();
    state_.oscillator_frequency = settings.lo_frequency_hz.value_or(0.0);
    state_.oscillator_phase = 0.0;
    state_.file_frame_count.reset();
    state_.start_request = true;
    if (state_.file_offset < 0) state_.file_offset = 0;
    state_.file_format = state_.file_list.empty() ? std::string() : state_.file_list.front().file_format;
    state_.is_dual_channel = state_.file_format.ends_with("-dual");
}

void RadioInputStage::process_request(const HaltRequest& request) {
    if (!state_.player_enabled) {
        if (request.close_file) close_reader();
        return;
    }
    state_.stop_request = true;
    state_.disable_request = request.disable;
    state_.fileclose_request = request.close_file;
}

void RadioInputStage::process_request(const SoundDone&) {
    state_.pipeline_filllevel = std::max(0, state_.pipeline_filllevel - 1);
}

void RadioInputStage::process_request(const RestartRequest&) {
    state_.start_request = true;
    state_.restart_flag = true;
}

void RadioInputStage::process_request(const PhasingRequest& request) {
    state_.phase = request.phase;
    state_.balance_a = request.balance_a;
    state_.balance_b = request.balance_b;
}

void RadioInputStage::process_request(const TestRequest& request) { state_.test = request.enabled; }

void RadioInputStage::process_request(ConfigRequest& request) {
    // Behind every start config this stage sent before: one ordered path.
    queue_out_->put(ConfigMessage{std::move(request.settings)});
}

void RadioInputStage::reset() {
    state_.player_enabled = false;
    state_.restart_flag = false;
    state_.start_request = false;
    state_.stop_request = false;
    state_.pipeline_filllevel = 0;
    release_waiting_requests();
}

void RadioInputStage::release_waiting_requests() {
    while (!waiting_for_stop_.empty() && !stop_pending()) {
        InputRequest request = std::move(waiting_for_stop_.front());
        waiting_for_stop_.pop_front();
        handle(std::move(request));
    }
}

void RadioInputStage::player_setup() {
    PlayerSettings& settings = state_.player_settings;
    if (!settings.sampling_rate_hf_hz && !settings.sampling_rate_if_hz && !settings.sampling_rate_af_hz &&
        !settings.processing_blocks_per_second)
        return;
    if (settings.sampling_rate_hf_hz) state_.sample_rate_hf = *settings.sampling_rate_hf_hz;
    if (settings.processing_blocks_per_second) state_.blocks_per_second = *settings.processing_blocks_per_second;
    state_.plan = plan_input_blocks(state_.sample_rate_hf, settings.sampling_rate_if_hz.value_or(0),
                                    settings.sampling_rate_af_hz.value_or(0), state_.blocks_per_second);
    settings.samples_per_block_af = state_.plan.samples_per_block_af;
    settings.overlap_size_if = state_.plan.overlap_size_if;
    settings.overlap_size_af = state_.plan.overlap_size_af;
    queue_out_->put(ConfigMessage{settings});

    resampler_a_.set_plan(state_.plan);
    resampler_b_.set_plan(state_.plan);
}

void RadioInputStage::player() {
    // A stop block ends a pass; a start that waited for it begins at once.
    while (player_pass()) {
    }
}

bool RadioInputStage::player_pass() {
    State& s = state_;
    if (s.start_request && !s.stop_request) {
        s.player_enabled = true;
        s.restart_flag = true;
        s.start_request = false;
        prime_history();
    }
    if (!s.player_enabled) return false;

    const auto block = static_cast<std::size_t>(s.plan.samples_per_block_hf);
    while (s.player_enabled && s.pipeline_filllevel < kMaxBlocksInFlight && queue_in_->empty()) {
        if (!s.file_frame_count && !look_up_entry()) return false;
        begin_block(block);
        UtcTime date{};
        try {
            if (s.file_offset + s.plan.samples_per_block_hf <= *s.file_frame_count) {
                date = block_date();
                read_block_normal(*s.file_list[s.file_list_index].path, s.file_offset, s.plan.samples_per_block_hf);
                s.file_offset += s.plan.samples_per_block_hf;
                if (s.file_offset == *s.file_frame_count) {
                    ++s.file_list_index;
                    s.file_offset = 0;
                    s.file_frame_count.reset();
                }
            } else if (!read_across_recordings(date)) {
                return false;
            }
        } catch (const RecordingNotRead& error) {
            // A recording changed since the data file was made (cut short, say):
            // the playback ends with the reason, the receiver plays on.
            report_error(radio_text::recording_not_read(error.path(), error.what()));
            close_reader();
            reset();
            return false;
        }
        rows_to_channels(block);
        // Position and count first: a start that waited for this block's stop
        // takes over the state while the block is processed.
        ++s.pipeline_filllevel;
        process_channels(block, date);
    }
    return !s.player_enabled && s.start_request && !s.stop_request && queue_in_->empty();
}

bool RadioInputStage::entry_missing(std::int64_t index) const {
    return index >= static_cast<std::int64_t>(state_.file_list.size()) || !state_.file_list[index].path.has_value();
}

bool RadioInputStage::look_up_entry() {
    State& s = state_;
    if (entry_missing(s.file_list_index)) {
        reset();
        report_info(std::string(radio_text::END_OF_RECORDING));
        return false;
    }
    const FileInfo& entry = s.file_list[s.file_list_index];
    if (!services_.file_exists(*entry.path)) {
        report_error(radio_text::file_not_found(*entry.path));
        reset();
        return false;
    }
    s.file_frame_count = entry.frames;
    s.current_file_date = entry.date;
    return true;
}

bool RadioInputStage::read_across_recordings(UtcTime& date) {
    State& s = state_;
    const std::int64_t block = s.plan.samples_per_block_hf;
    if (entry_missing(s.file_list_index + 1)) {
        reset();
        report_info(std::string(radio_text::END_OF_RECORDING));
        return false;
    }
    const std::int64_t rest = *s.file_frame_count - s.file_offset;
    if (rest < 0) {
        report_error(std::string(radio_text::OFFSET_EXCEEDS_FRAME_COUNT));
        reset();
        return false;
    }
    const std::string next_path = *s.file_list[s.file_list_index + 1].path;
    if (!services_.file_exists(next_path)) {
        report_error(radio_text::file_not_found(next_path));
        reset();
        return false;
    }
    read_block_split(*s.file_list[s.file_list_index].path, next_path, s.file_offset, rest, block - rest);
    date = block_date();
    ++s.file_list_index;
    s.file_offset = block - rest;
    s.file_frame_count.reset();
    return true;
}

void RadioInputStage::prime_history() {
    State& s = state_;
    const auto overlap = static_cast<std::size_t>(s.plan.overlap_size_hf);
    fit_history(true);
    // The frames just before the start position, from its own recording, mixed by
    // the oscillator that the first block continues; zeros where there are none
    // (the first block's IF samples then mirror its first real ones, see
    // mirror_missing_history).
    missing_history_ = overlap;
    if (s.file_list_index >= static_cast<std::int64_t>(s.file_list.size())) return;
    const FileInfo& entry = s.file_list[s.file_list_index];
    const auto available = static_cast<std::size_t>(std::clamp<std::int64_t>(
        std::min(s.file_offset, entry.frames), 0, static_cast<std::int64_t>(overlap)));
    if (available == 0 || !entry.path || !services_.file_exists(*entry.path)) return;
    try {
        block_reading_ = false;  // into block_, not behind the history
        read_block_normal(*entry.path, s.file_offset - static_cast<std::int64_t>(available),
                          static_cast<std::int64_t>(available));
        block_reading_ = true;
    } catch (const std::exception& error) {
        block_reading_ = true;
        debug_print(std::string("input stage starts without history: ") + error.what());
        return;
    }
    const double phase = floor_mod_2(s.oscillator_phase - s.oscillator_frequency * static_cast<double>(available));
    const std::span<std::complex<float>> a(extended_a_.data() + overlap - available, available);
    const std::span<std::complex<float>> b =
        s.is_dual_channel ? std::span(extended_b_.data() + overlap - available, available) : std::span<std::complex<float>>();
    split_channels(block_, a, b);
    mix(a, phase);
    if (s.is_dual_channel) mix(b, phase + s.phase);
    missing_history_ = overlap - available;
}

std::size_t RadioInputStage::mirror_missing_history(std::span<std::complex<double>> iq, std::size_t extended_length) {
    // A start with less recording before it than a history (at or near a
    // recording's first frame): the zeros in front would make the carrier start
    // with a step, a transient that plays and sets the level control for seconds.
    // Instead the IF samples before the first one made of recorded frames alone
    // are that sample's neighbours after it, mirrored. After mixing the tuned
    // station sits at 0 Hz, so its carrier, envelope and phase go on without a
    // step. Mirroring the IF block (not the frames) keeps the mirror point on a
    // sample, which the neighbour eliminator relies on.
    const std::size_t missing = std::exchange(missing_history_, 0);
    if (missing == 0) return 0;
    const std::size_t point = resampler_a_.first_output_from(missing, extended_length);
    if (point == 0 || 2 * point >= iq.size()) return 0;
    for (std::size_t i = 0; i < point; ++i) iq[i] = iq[2 * point - i];
    return point;
}

UtcTime RadioInputStage::block_date() const {
    // Whole microseconds, truncated; from the recording's own start, never summed.
    const std::int64_t us = state_.file_offset * 1000000 / state_.sample_rate_hf;
    return state_.current_file_date + Microseconds(us);
}

void RadioInputStage::close_reader() {
    if (reader_) reader_->close();
    reader_.reset();
    state_.current_file_path.reset();
}

void RadioInputStage::read_rows(SampleReader& reader, std::size_t first_row, std::int64_t num_frames) {
    const auto frames = static_cast<std::size_t>(num_frames);
    const std::size_t columns = reader.read_columns(state_.is_dual_channel);
    if (block_reading_ && columns == 2) {
        // One-channel rows have the layout of complex<float>: straight behind the history.
        float* behind_history = reinterpret_cast<float*>(extended_a_.data() + history_length() + first_row);
        reader.read_into(std::span(behind_history, 2 * frames), num_frames, state_.is_dual_channel);
        block_.columns = 0;  // nothing in block_
        return;
    }
    block_.columns = columns;
    block_.values.resize((first_row + frames) * columns);
    reader.read_into(std::span(block_.values.data() + first_row * columns, frames * columns), num_frames,
                     state_.is_dual_channel);
}

void RadioInputStage::read_block_normal(const std::string& file_path, std::int64_t offset, std::int64_t num_frames) {
    read_from(file_path, [&] {
        if (state_.current_file_path != file_path && reader_) {
            reader_->close();
            reader_.reset();
        }
        if (!reader_) {
            state_.current_file_path = file_path;
            reader_ = services_.open_reader(file_path, state_.file_format, state_.plan.prefetch_data_size);
        }
        reader_->seek(offset);
        read_rows(*reader_, 0, num_frames);
    });
}

void RadioInputStage::read_block_split(const std::string& file_path1, const std::string& file_path2,
                                       std::int64_t offset1, std::int64_t num_frames1, std::int64_t num_frames2) {
    std::unique_ptr<SampleReader> second;
    read_from(file_path2, [&] {
        second = services_.open_reader(file_path2, state_.file_format, state_.plan.prefetch_data_size);
        second->seek(0);
    });
    // With nothing left of the first recording its reader is not asked for a seek
    // to its very end (readers refuse one): the whole block comes from the next.
    if (num_frames1 > 0) read_block_normal(file_path1, offset1, num_frames1);
    read_from(file_path2, [&] { read_rows(*second, static_cast<std::size_t>(num_frames1), num_frames2); });
    if (reader_) reader_->close();
    reader_ = std::move(second);
    state_.current_file_path = file_path2;
}

void RadioInputStage::report_info(std::string text) {
    queue_info_->put(ProcessInfo{state_.request_id, std::move(text)});
}

void RadioInputStage::report_error(std::string text) {
    queue_info_->put(ProcessError{state_.request_id, std::move(text)});
}

void RadioInputStage::resample_channel(IfResampler& resampler, std::vector<std::complex<float>>& extended,
                                       std::vector<std::complex<float>>& out) {
    out.resize(resampler.output_length(extended.size()));
    resampler.process(extended, out);
    // The last samples of the mixed block (of history and block, should the block
    // be shorter than the history) go in front of the next block.
    const std::size_t history = std::min(history_length(), extended.size());
    std::copy(extended.end() - static_cast<std::ptrdiff_t>(history), extended.end(), extended.begin());
}

double RadioInputStage::floor_mod_2(double half_turns) {
    // Modulo 2 toward minus infinity: 0 ≤ phase < 2 for either sign.
    const double reduced = half_turns - 2.0 * std::floor(half_turns / 2.0);
    return reduced >= 2.0 ? 0.0 : reduced;
}

void RadioInputStage::mix(std::span<std::complex<float>> channel, double phase_half_turns) const {
    constexpr double pi = std::numbers::pi;
    quarvel_lib::mixer32(channel, state_.oscillator_frequency * pi, phase_half_turns * pi);
}

void RadioInputStage::split_channels(const SampleBlock& block, std::span<std::complex<float>> a,
                                     std::span<std::complex<float>> b) {
    const std::size_t n = a.size();
    if (block.columns == 4) {
        const float* v = block.values.data();
        for (std::size_t k = 0; k < n; ++k, v += 4) {
            a[k] = {v[0], v[1]};
            if (!b.empty()) b[k] = {v[2], v[3]};
        }
    } else {
        // Two columns have the layout of complex<float>.
        std::copy_n(block.values.data(), 2 * n, reinterpret_cast<float*>(a.data()));
    }
}

std::size_t RadioInputStage::history_length() const { return static_cast<std::size_t>(state_.plan.overlap_size_hf); }

void RadioInputStage::fit_history(bool clear) {
    const std::size_t history = history_length();
    const bool dual = state_.is_dual_channel;
    if (!clear && extended_a_.size() >= history && (!dual || extended_b_.size() >= history)) return;
    extended_a_.assign(history, {});
    extended_b_.assign(dual ? history : 0, {});
    resampler_a_.reset();
    resampler_b_.reset();
}

void RadioInputStage::begin_block(std::size_t frames) {
    fit_history(false);
    extended_a_.resize(history_length() + frames);
    if (state_.is_dual_channel) extended_b_.resize(history_length() + frames);
}

void RadioInputStage::rows_to_channels(std::size_t frames) {
    if (block_.columns == 0) return;  // read behind the history already
    const std::size_t history = history_length();
    split_channels(block_, std::span(extended_a_.data() + history, frames),
                   state_.is_dual_channel ? std::span(extended_b_.data() + history, frames)
                                          : std::span<std::complex<float>>());
}

void RadioInputStage::process_datablock(const SampleBlock& block, UtcTime date) {
    begin_block(block.rows());
    split_channels(block, std::span(extended_a_.data() + history_length(), block.rows()),
                   state_.is_dual_channel ? std::span(extended_b_.data() + history_length(), block.rows())
                                          : std::span<std::complex<float>>());
    process_channels(block.rows(), date);
}

void RadioInputStage::process_channels(std::size_t n, UtcTime date) {
    State& s = state_;
    const std::size_t overlap = history_length();
    const std::span<std::complex<float>> mixed_a(extended_a_.data() + overlap, n);
    mix(mixed_a, s.oscillator_phase);
    if (s.is_dual_channel) mix(std::span(extended_b_.data() + overlap, n), s.oscillator_phase + s.phase);
    s.oscillator_phase = floor_mod_2(s.oscillator_phase + s.oscillator_frequency * static_cast<double>(n));

    resample_channel(resampler_a_, extended_a_, resampled_a_);
    IqDataMessage message{s.request_id, s.block_count, date, s.restart_flag, s.stop_request, s.disable_request,
                          iq_blocks_.take(resampled_a_.size())};
    if (s.is_dual_channel) {
        resample_channel(resampler_b_, extended_b_, resampled_b_);
        const auto a_weight = static_cast<float>(s.balance_a);
        const auto b_weight = static_cast<float>(s.balance_b);
        for (std::size_t k = 0; k < message.iq.size(); ++k)
            message.iq[k] = std::complex<double>(resampled_a_[k] * a_weight + resampled_b_[k] * b_weight);
    } else {
        for (std::size_t k = 0; k < message.iq.size(); ++k) message.iq[k] = std::complex<double>(resampled_a_[k]);
    }
    if (s.restart_flag) message.mirrored = mirror_missing_history(message.iq, overlap + n);

    // The first block of a playback waits for the second, so the processing stage
    // gets both back to back.
    if (s.restart_flag && !startup_package_) {
        startup_package_ = std::move(message);
    } else {
        if (startup_package_) {
            queue_out_->put(std::move(*startup_package_));
            startup_package_.reset();
        }
        queue_out_->put(std::move(message));
    }
    ++s.block_count;
    s.restart_flag = false;
    if (s.stop_request) {
        s.stop_request = false;
        s.disable_request = false;
        s.player_enabled = false;
        if (s.fileclose_request) close_reader();
        release_waiting_requests();
    }
}

namespace radioInputStage {

void start(InputQueue queue_in, ProcessingQueue queue_out, InfoQueue queue_info, std::stop_token stop) {
    set_stage_priority(osapi_process::PRIO_HIGH, "input stage");
    // The native library is loaded now rather than by the first click's reader.
    // One that does not load is told by the first read, as before.
    try {
        (void)quarvel_lib::library();
    } catch (const std::exception&) {
    }
    RadioInputStage stage(std::move(queue_in), std::move(queue_out), std::move(queue_info));
    stage.run(stop);
}

}  // namespace radioInputStage

}  // namespace brellix
