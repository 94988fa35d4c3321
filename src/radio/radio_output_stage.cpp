#include "radio/radio_output_stage.h"

#include <algorithm>
#include <cstdio>

#include "platform/debug.h"
#include "platform/osapi_process.h"
#include "radio/dsp_block.h"
#include "radio/stage_runner.h"

namespace brellix {

static_assert(DspBlock<AudioBandpass, double, double>);
static_assert(DspBlock<SpikeBlanker, double, double>);

RadioOutputStage::RadioOutputStage(InputQueue queue_out, InfoQueue queue_info, std::shared_ptr<AudioBackend> backend,
                                   std::chrono::milliseconds idle_close)
    : queue_out_(std::move(queue_out)),
      queue_info_(std::move(queue_info)),
      backend_(std::move(backend)),
      idle_close_(idle_close) {
    blanker_.set_dump_hook([this](std::string_view stage, std::span<const double> data) { dump(stage, data); });
}

RadioOutputStage::~RadioOutputStage() {
    // The callback uses this object: the stream must be gone first.
    if (stream_open_) backend_->stop();
}

void RadioOutputStage::run(const OutputQueue& queue_in, std::stop_token stop) {
    const bool ended_by_message = run_stage_loop(*this, queue_in, stop, played_poll, [this] { tend_stream(); });
    if (!ended_by_message) shut_down();  // the program's end
}

bool RadioOutputStage::handle(OutputMessage message) {
    if (auto* end = std::get_if<StageEnd>(&message)) {
        shut_down();
        debug_print("RadioOutputStage quitting (" + end->word + ")");
        return false;
    }
    std::visit(
        [this](auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, ConfigMessage>) process_config(m);
            else if constexpr (std::is_same_v<M, AudioDataMessage>) process_request_data(m);
            else if constexpr (std::is_same_v<M, VolumeMessage>) volume_.set_volume(m.volume);
            else if constexpr (std::is_same_v<M, BalanceMessage>) volume_.set_balance(m.volume_l, m.volume_r);
            else if constexpr (std::is_same_v<M, SpikeFilterMessage>) blanker_.set_strength(m.strength);
            else if constexpr (std::is_same_v<M, RecordingStartMessage>) process_request_recording_start(m);
            else if constexpr (std::is_same_v<M, RecordingStopMessage>) process_request_recording_stop(m);
            else if constexpr (std::is_same_v<M, TestWavDumpMessage>) {
                wav_dump_path_ = m.folder;
                wav_dump_filecount_ = m.file_count;
                wav_dump_fileidx_ = 0;
            } else if constexpr (std::is_same_v<M, SoundDeviceMessage>) process_request_sound_device(m);
            else if constexpr (std::is_same_v<M, PlaybackCut>) process_cut(m);
        },
        message);
    return true;
}

void RadioOutputStage::shut_down() {
    // A clip still being recorded is closed so that its header is complete.
    if (recorder_.recording()) recorder_.close();
    if (stream_open_) {
        backend_->terminate();
        stream_open_ = false;
    }
}

void RadioOutputStage::process_config(const ConfigMessage& message) {
    const PlayerSettings& s = message.settings;
    bool restart = false;
    if (s.sampling_rate_af_hz && *s.sampling_rate_af_hz != sample_rate_af_) {
        sample_rate_af_ = static_cast<int>(*s.sampling_rate_af_hz);
        restart = true;
    }
    if (s.samples_per_block_af && *s.samples_per_block_af != samples_per_block_af_) {
        samples_per_block_af_ = static_cast<int>(*s.samples_per_block_af);
        restart = true;
    }
    if (s.output_bandpass) {
        bandpass_left_.set_filter(s.output_bandpass->sections, s.output_bandpass->initial_state);
        bandpass_right_.set_filter(s.output_bandpass->sections, s.output_bandpass->initial_state);
    }
    if (restart) {
        // The stream opens anew with the next block, at the new rate or size.
        sound_device_stop();
        const auto frames = static_cast<std::size_t>(std::max(0, samples_per_block_af_));
        for (DeviceEntry& entry : device_ring_.slots()) entry.frames.reserve(frames * 2);
    }
}

void RadioOutputStage::process_request_data(AudioDataMessage& m) {
    if (cut_id_) {
        // A newer playback has started: this one's late blocks are not played.
        if (m.request_id != *cut_id_) {
            if (!keep_for_cut_fade()) {
                queue_out_->put(SoundDone{m.request_id});
                return;
            }
        } else {
            cut_id_.reset();
        }
    }
    request_id_ = m.request_id;
    binaural_mode_ = m.binaural;
    if (m.restart) {
        level_.volume_gain = 0.0;
        level_.sound_enabled = true;
        level_.sound_faded_out = true;
        spike_count_ = 0;
    }
    if (!level_.sound_enabled || !bandpass_left_.has_filter()) {
        queue_out_->put(SoundDone{m.request_id});
        return;
    }
    const std::span<double> left(m.left);
    if (m.restart) {
        bandpass_left_.reset();
        bandpass_right_.reset();
    }
    bandpass_left_.process(left, left);
    if (m.right) bandpass_right_.process(*m.right, *m.right);

    const auto blank = [&](std::span<double> channel) {
        if (!blanker_.enabled()) {
            spike_count_ = 0;
            return;
        }
        const std::size_t spikes = blanker_.process(channel, channel);
        if (spikes == 0) return;
        spike_count_ += static_cast<std::int64_t>(spikes);
        queue_info_->put(SpikeCounterInfo{m.request_id, spike_count_});
    };
    blank(left);
    // A playback's first block takes its level from the samples after the
    // band-pass has settled. Its warm-up ends on the block mirrored at its first
    // sample, and the filter rings for some milliseconds after that mirror point,
    // up to a quarter above the settled peak: a gain taken from that ring would
    // start the playback low, and the slow release would take seconds to make up
    // for it. The fade-in hides the ring itself. A start at a recording's first
    // frames mirrors the block once more: the samples before that mirror point
    // stand in for recording that does not exist.
    const std::size_t stand_in = m.restart ? m.mirrored.value_or(0) + mirror_guard() : 0;
    const auto levelled = [&](std::span<double> channel) {
        return stand_in < channel.size() ? channel.subspan(stand_in) : channel;
    };
    const double gain_pre = level_.volume_gain;
    double gain = level_.agc(levelled(left), level_.volume_gain, m.restart);
    if (m.right) {
        blank(*m.right);
        const double gain_r = level_.agc(levelled(*m.right), level_.volume_gain, m.restart);
        gain = std::min(gain, gain_r);
    }
    level_.volume_gain = gain;
    const bool restart = m.restart || sound_blackout_.load(std::memory_order_acquire);
    const auto fader = static_cast<FadeCommand>(static_cast<char>(m.fader));
    level_.equalize_volume(left, fader, restart, m.stop, gain_pre, gain);
    if (m.right) level_.equalize_volume(*m.right, fader, m.restart, m.stop, gain_pre, gain);

    std::optional<std::span<const double>> right;
    if (m.right) right = std::span<const double>(*m.right);
    write_clip(left, right);
    queue_for_device(m, left);
    // Sound is off until the next restart; the stream stays open until the fade
    // of this last block has played (tend_stream).
    if (m.disable) level_.sound_enabled = false;
}

void RadioOutputStage::write_clip(std::span<const double> left, std::optional<std::span<const double>> right) {
    if (pending_recording_ && sample_rate_af_ > 0) {
        open_recording(*pending_recording_);
        pending_recording_.reset();
    }
    if (recorder_.recording()) report_clip(recorder_.write(left, right));
}

void RadioOutputStage::report_clip(bool closed) {
    if (std::optional<ClipFailure> failure = recorder_.take_failure())
        queue_info_->put(ProcessError{request_id_, clip_failure_text(*failure), failure->path});
    else if (closed)
        queue_info_->put(RecordingCompleteInfo{request_id_, recorder_.clip_path()});
}

// Puts the block in the sound device's ring and opens the stream when it is due.
void RadioOutputStage::queue_for_device(const AudioDataMessage& m, std::span<const double> left) {
    // A playback start on the fallback output tries the sound device again.
    if (m.restart && stream_open_ && backend_->degraded()) sound_device_stop();
    DeviceEntry* slot = device_ring_.producer_slot();
    if (!slot) {
        // Never with at most 3 blocks in flight; answer rather than lose the block.
        debug_print("sound output queue full, block dropped");
        queue_out_->put(SoundDone{m.request_id});
    } else {
        slot->request_id = m.request_id;
        slot->date = m.date;
        const std::size_t frames = static_cast<std::size_t>(std::max(0, samples_per_block_af_));
        slot->frames.assign(frames * 2, 0.0f);
        std::optional<std::span<const double>> right;
        if (m.right) right = std::span<const double>(*m.right);
        volume_.to_frames(left, right, m.restart, slot->frames);
        device_ring_.publish();
        if (!first_queued_) first_queued_ = std::chrono::steady_clock::now();
    }
    idle_since_.reset();
    // The stream opens with this block unless more of the playback's first
    // blocks are on their way; a stop's last block opens it at once.
    if (m.stop || m.disable) {
        if (!stream_open_) sound_device_start();
    } else {
        open_when_primed(std::chrono::steady_clock::now());
    }
}

void RadioOutputStage::open_when_primed(std::chrono::steady_clock::time_point now) {
    if (stream_open_ || !first_queued_) return;
    if (device_ring_.size() >= prime_blocks || now - *first_queued_ >= prime_wait) sound_device_start();
}

void RadioOutputStage::tend_stream(std::chrono::steady_clock::time_point now) {
    forward_played();
    if (stream_open_) {
        // A stream that died under us is closed; the next block opens a new one.
        if (const auto failure = backend_->check_stream(now)) {
            debug_print("sound output failed:", failure->why);
            sound_device_stop();
        }
    }
    open_when_primed(now);
    if (!stream_open_ || level_.sound_enabled || !device_ring_.empty()) {
        idle_since_.reset();
        return;
    }
    if (!idle_since_) idle_since_ = now;
    if (now - *idle_since_ >= idle_close_) sound_device_stop();
}

void RadioOutputStage::process_cut(const PlaybackCut& message) {
    cut_id_ = message.request_id;
    late_kept_ = false;
    if (!stream_open_) {
        // Nothing plays: what waits for the stream goes unplayed at once.
        while (device_ring_.consumer_slot() != nullptr) {
            device_ring_.release();
            queue_out_->put(SoundDone{});
        }
        first_queued_.reset();
        return;
    }
    // The sound playing fades out, unless an earlier cut is still under way (the
    // callback has not reached its playback): then what plays is that cut's fade,
    // or the silence after it, and nothing of an older playback may sound again.
    // The callback only ever ends a cut, so the fade is armed before the cut shows.
    int pending = cut_to_.load(std::memory_order_acquire);
    for (;;) {
        if (pending == no_cut) cut_faded_.store(false, std::memory_order_relaxed);
        if (cut_to_.compare_exchange_weak(pending, message.request_id, std::memory_order_acq_rel)) break;
    }
}

bool RadioOutputStage::keep_for_cut_fade() {
    // The fade needs the old sound's next frames: those of a block still waiting,
    // or, when at most the one the device has begun is left, this one.
    if (late_kept_ || !stream_open_ || cut_faded_.load(std::memory_order_acquire) || device_ring_.size() > 1)
        return false;
    late_kept_ = true;
    return true;
}

void RadioOutputStage::note_played(const DeviceEntry& entry, bool played) {
    if (PlayedEntry* slot = played_ring_.producer_slot()) {
        slot->request_id = entry.request_id;
        slot->date = entry.date;
        slot->played = played;
        played_ring_.publish();
    }
}

void RadioOutputStage::sound_callback(std::span<float> out, AudioStatusFlags status) {
    if (status) status_flags_.fetch_or(status, std::memory_order_relaxed);
    const std::size_t written = play_from_ring(out);
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(2 * written), out.end(), 0.0f);
    if (written > 0) {
        sound_blackout_.store(false, std::memory_order_release);
        return;
    }
    if (!sound_blackout_.exchange(true, std::memory_order_acq_rel)) gap_started_.store(true, std::memory_order_release);
}

std::size_t RadioOutputStage::play_from_ring(std::span<float> out) {
    const std::size_t frames = out.size() / 2;
    std::size_t written = 0;
    int cut = cut_to_.load(std::memory_order_acquire);
    while (written < frames) {
        DeviceEntry* entry = device_ring_.consumer_slot();
        if (entry == nullptr) break;
        if (cut != no_cut) {
            if (entry->request_id == cut) {
                // The new playback has come: the cut is over, unless a newer cut
                // came meanwhile (then `cut` holds it, and this entry is looked at
                // again).
                if (!cut_to_.compare_exchange_strong(cut, no_cut, std::memory_order_acq_rel)) continue;
                cut = no_cut;
                cut_fading_ = false;
            } else if (cut_faded_.load(std::memory_order_relaxed)) {
                // The old sound has faded out: the rest of it goes unplayed.
                if (head_played_ == 0) note_played(*entry, false);
                head_played_ = 0;
                device_ring_.release();
                continue;
            } else if (!cut_fading_) {
                cut_fading_ = true;
                cut_faded_frames_ = 0;
            }
        }
        if (head_played_ == 0) note_played(*entry, true);
        const std::size_t entry_frames = entry->frames.size() / 2;
        std::size_t n = std::min(frames - written, entry_frames - head_played_);
        const float* from = entry->frames.data() + 2 * head_played_;
        float* to = out.data() + 2 * written;
        if (cut_fading_) {
            n = std::min(n, cut_fade_frames_ - cut_faded_frames_);
            const auto length = static_cast<float>(cut_fade_frames_);
            for (std::size_t i = 0; i < n; ++i) {
                const float gain = 1.0f - static_cast<float>(cut_faded_frames_ + i + 1) / length;
                to[2 * i] = from[2 * i] * gain;
                to[2 * i + 1] = from[2 * i + 1] * gain;
            }
            cut_faded_frames_ += n;
            if (cut_faded_frames_ >= cut_fade_frames_) {
                cut_fading_ = false;
                cut_faded_.store(true, std::memory_order_release);
            }
        } else {
            std::copy_n(from, 2 * n, to);
        }
        head_played_ += n;
        written += n;
        backend_->playing(entry->request_id);
        if (head_played_ >= entry_frames) {
            head_played_ = 0;
            device_ring_.release();
        }
    }
    return written;
}

void RadioOutputStage::forward_played() {
    while (PlayedEntry* played = played_ring_.consumer_slot()) {
        const PlayedEntry entry = *played;
        played_ring_.release();
        queue_out_->put(SoundDone{});
        if (entry.played) queue_info_->put(RadioInfo{entry.request_id, entry.date});
    }
    if (gap_started_.exchange(false, std::memory_order_acq_rel)) debug_print("sound output interrupted");
    if (const AudioStatusFlags flags = status_flags_.exchange(0, std::memory_order_relaxed))
        debug_print("sound output status: " + audio_status_text(flags));
}

void RadioOutputStage::sound_device_start() {
    if (stream_open_) sound_device_stop();
    first_queued_.reset();
    idle_since_.reset();
    cut_fade_frames_ = std::max<std::size_t>(
        1, static_cast<std::size_t>(std::max(0, sample_rate_af_)) * static_cast<std::size_t>(cut_fade.count()) / 1000);
    backend_->start({sample_rate_af_, samples_per_block_af_, sound_device_name_, sound_device_api_},
                    [this](std::span<float> out, AudioStatusFlags status) { sound_callback(out, status); });
    stream_open_ = true;
}

void RadioOutputStage::sound_device_stop() {
    if (!stream_open_) return;
    backend_->stop();
    forward_played();
    // A block the device had begun was answered then.
    if (head_played_ > 0 && device_ring_.consumer_slot()) device_ring_.release();
    head_played_ = 0;
    while (device_ring_.consumer_slot()) {
        device_ring_.release();
        queue_out_->put(SoundDone{});
    }
    cut_to_.store(no_cut, std::memory_order_release);
    cut_fading_ = false;
    first_queued_.reset();
    idle_since_.reset();
    stream_open_ = false;
}

void RadioOutputStage::process_request_sound_device(const SoundDeviceMessage& message) {
    sound_device_name_ = message.name;
    sound_device_api_ = message.api;
    // The user chose a device: the device list is read anew, and a playback
    // under way opens the stream again, on the choice, with its next blocks.
    sound_device_stop();
    backend_->look_for_devices();
}

void RadioOutputStage::process_request_recording_start(const RecordingStartMessage& message) {
    // A clip asked for right after a playback start can come before the
    // playback's first block: it opens with that block, which brings the audio
    // rate and the channel count.
    pending_recording_.reset();
    if (sample_rate_af_ <= 0) {
        pending_recording_ = message.filepath;
        return;
    }
    open_recording(message.filepath);
}

void RadioOutputStage::open_recording(const std::string& filepath) {
    if (!recorder_.start(filepath, sample_rate_af_, binaural_mode_ ? 2 : 1))
        queue_info_->put(ProcessError{request_id_, "Could not open file " + filepath + " for writing.", filepath});
    report_clip(false);  // the clip it replaced
}

void RadioOutputStage::process_request_recording_stop(const RecordingStopMessage& message) {
    pending_recording_.reset();
    report_clip(recorder_.stop(message.force));
}

void RadioOutputStage::dump(std::string_view stage, std::span<const double> data) {
    if (wav_dump_filecount_ <= 0) return;
    char index[16];
    std::snprintf(index, sizeof index, "%03lld", static_cast<long long>(wav_dump_fileidx_));
    try {
        write_dump_file(wav_dump_path_ / (std::string(stage) + "_" + index + ".wav"), data, sample_rate_af_);
    } catch (const std::exception& failure) {
        // A test dump that cannot be written (the disk full) ends; playback goes on.
        wav_dump_filecount_ = 0;
        queue_info_->put(ProcessError{request_id_, failure.what()});
        return;
    }
    if (stage == "post") {
        ++wav_dump_fileidx_;
        --wav_dump_filecount_;
    }
}

namespace radioOutputStage {

void start(OutputQueue queue_in, InputQueue queue_out, InfoQueue queue_info, std::shared_ptr<AudioBackend> backend,
           std::stop_token stop) {
    set_stage_priority(osapi_process::PRIO_ABOVE_NORMAL, "output stage");
    RadioOutputStage stage(std::move(queue_out), std::move(queue_info), std::move(backend));
    stage.run(queue_in, stop);
}

}  // namespace radioOutputStage
}  // namespace brellix
