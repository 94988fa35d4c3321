/*
 * Turns blocks of complex IF samples into real audio blocks for the output stage, sending
 * spectrum, lock and counter messages aside. A config sets rates, overlaps and filters, and is
 * passed on through the same queue as the audio. Each data block is filtered in place, demodulated
 * into shared scratch channels, decimated and stripped of its overlap before it is queued. A
 * change of demodulator or binaural mode waits as a "next" value and is switched in between two
 * blocks, under a fade, or at a restart.
 */
#include "radio/radio_processing_stage.h"

#include <algorithm>
#include <cmath>

#include "platform/debug.h"
#include "platform/osapi_process.h"
#include "radio/dsp_block.h"
#include "radio/stage_runner.h"

namespace brellix {

// Checked at compile time: each block must satisfy the concept for the input and output sample
// types given, so a changed signature fails here rather than deep in the chain.
static_assert(DspBlock<NeighbourEliminator, std::complex<double>, std::complex<double>>);
static_assert(DspBlock<IfFilter, std::complex<double>, std::complex<double>>);
static_assert(DspBlock<SidebandOscillator, std::complex<double>, std::complex<double>>);
static_assert(DspBlock<SyncAmDetector, std::complex<double>, std::complex<double>>);
static_assert(DspBlock<FmDemodulator, std::complex<double>, double>);
static_assert(DspBlock<AudioDecimator, double, double>);
static_assert(DspBlock<FmDeemphasis, double, double>);

RadioProcessingStage::RadioProcessingStage(OutputQueue queue_out, InfoQueue queue_info,
                                           CarrierAnalyzerQueue queue_carrier_analyzer)
    : queue_out_(std::move(queue_out)),
      queue_info_(std::move(queue_info)),
      queue_carrier_analyzer_(std::move(queue_carrier_analyzer)) {}

void RadioProcessingStage::run(const ProcessingQueue& queue_in, std::stop_token stop) {
    run_stage_loop(*this, queue_in, stop);
}

// Only a StageEnd returns false and so ends the loop; a message type with no branch below falls
// through and is accepted without effect.
bool RadioProcessingStage::handle(ProcessingMessage message) {
    if (auto* end = std::get_if<StageEnd>(&message)) {
        debug_print("RadioProcessingStage quitting (" + end->word + ")");
        return false;
    }
    if (auto* config = std::get_if<ConfigMessage>(&message)) process_config(*config);
    else if (auto* data = std::get_if<IqDataMessage>(&message)) process_request_data(*data);
    else if (auto* enable = std::get_if<FftDataEnable>(&message)) spectrum_.set_enabled(enable->enabled);
    else if (auto* mode = std::get_if<FftDataMode>(&message))
        spectrum_.set_mode(mode->fftout_resolution, static_cast<int>(mode->sample_num));
    // SpikeFilterMessage: accepted; the blanker works in the output stage.
    return true;
}

void RadioProcessingStage::process_config(ConfigMessage& message) {
    const PlayerSettings& s = message.settings;
    // Each setting is optional: an absent one leaves the value of an earlier config in force, so a
    // config may carry a single change.
    if (s.sampling_rate_if_hz) {
        sample_rate_if_ = static_cast<int>(*s.sampling_rate_if_hz);
        sample_rate_if_half_ = sample_rate_if_ / 2;
        fm_.set_sample_rate(sample_rate_if_);
    }
    if (s.sampling_rate_af_hz) {
        sample_rate_af_ = static_cast<int>(*s.sampling_rate_af_hz);
        deemphasis_.set_sample_rate(sample_rate_af_);
    }
    if (s.processing_blocks_per_second) blocks_per_second_ = static_cast<int>(*s.processing_blocks_per_second);
    if (s.overlap_size_if) {
        // Every start brings its block plan: what is carried from block to block follows it.
        overlap_size_if_ = static_cast<std::size_t>(*s.overlap_size_if);
        // These blocks and the trimming in the demodulate methods must agree on one overlap, hence
        // all are told together.
        eliminator_.set_overlap(overlap_size_if_);
        oscillator_.set_overlap(overlap_size_if_);
        sync_am_.set_overlap(overlap_size_if_);
        bandpass_.set_overlap(overlap_size_if_);
        notches_.set_overlap(overlap_size_if_);
    }
    if (s.overlap_size_af) overlap_size_af_ = static_cast<std::size_t>(*s.overlap_size_af);
    if (s.samples_per_block_af) samples_per_block_af_ = static_cast<std::size_t>(*s.samples_per_block_af);
    // Until a config brings a positive block rate, 20 blocks per second is assumed.
    sync_am_.set_rates(sample_rate_if_half_, blocks_per_second_ > 0 ? blocks_per_second_ : 20);
    eliminator_.set_blocks_per_second(blocks_per_second_ > 0 ? blocks_per_second_ : 20);
    if (sample_rate_af_ > 0 && sample_rate_if_ > 0) {
        // Integer division, at least 1: 96000 Hz to 12000 Hz gives 8. The decimator is replaced
        // only when the factor differs, so a config that repeats the rates keeps the existing one.
        const auto factor = static_cast<std::size_t>(std::max(1, sample_rate_if_ / sample_rate_af_));
        if (factor != decimator_.factor()) decimator_ = AudioDecimator(factor);
    }
    spectrum_.configure(sample_rate_if_);
    // `s` refers into the message, so everything that reads it must come before the settings are
    // moved into the output queue below.
    update_settings(s);
    if (queue_carrier_analyzer_) queue_carrier_analyzer_->put(ConfigMessage{s});
    queue_out_->put(ConfigMessage{std::move(message.settings)});
    prepare_for_blocks();
}

void RadioProcessingStage::prepare_for_blocks() {
    // A start's config comes ahead of its blocks, while the input stage reads
    // them: the filters' spectra and the transforms are made now, not by the
    // first block on its way to the sound device.
    if (!samples_per_block_af_ || overlap_size_if_ == 0) return;
    // With 600 audio samples per block, a factor of 8 and an IF overlap of 1024, the core is 4800
    // samples and the full block 6848. The filters run over the full block, but the spectrum sees
    // only the core.
    const std::size_t block_if = *samples_per_block_af_ * decimator_.factor();
    const std::size_t length = block_if + 2 * overlap_size_if_;
    bandpass_.prepare_for(length);
    notches_.prepare_for(length);
    spectrum_.prepare_for(block_if);
}

void RadioProcessingStage::update_settings(const PlayerSettings& s) {
    // A newer list replaces one still waiting for the rate.
    if (s.eliminators) pending_eliminators_ = *s.eliminators;
    // Eliminator offsets are fractions of half the IF rate: a list that comes
    // before any rate waits for one.
    if (pending_eliminators_ && sample_rate_if_half_ > 0) {
        std::vector<EliminatorSetting> settings;
        for (const EliminatorDesign& e : *pending_eliminators_)
            settings.push_back({e.frequency_offset_hz, e.taps, e.factor});
        eliminator_.rebuild(settings, sample_rate_if_half_);
        pending_eliminators_.reset();
    }
    if (s.bfo) oscillator_.set_table(*s.bfo);
    if (s.bandpass) bandpass_.set_taps(*s.bandpass);
    // Two levels of optional: an absent setting keeps the present notches, while one that is
    // present but empty hands over empty taps.
    if (s.bandstop) notches_.set_taps(s.bandstop->value_or(ComplexTaps{}));
    // Demodulator and binaural mode are only noted here. The pending flag makes
    // process_request_data fade out the next block with the old mode and switch after it, unless a
    // restart switches first.
    if (s.demodulator) {
        const auto demodulator = demodulator_from_text(*s.demodulator);
        if (!demodulator) debug_print("unsupported demodulator " + *s.demodulator + ": AM instead");
        next_demodulator_ = demodulator.value_or(Demodulator::AM);
        activate_settings_pending_ = true;
    }
    if (s.binaural_mode) {
        const auto mode = binaural_mode_from_text(*s.binaural_mode);
        if (!mode) debug_print("unsupported binaural mode");
        next_binaural_mode_ = mode.value_or(BinauralMode::off);
        activate_settings_pending_ = true;
    }
    if (s.carrier_offset) {
        if (sample_rate_if_half_ == 0) return;
        sync_am_.set_fixed_frequency(*s.carrier_offset / sample_rate_if_half_);
    }
    // The first settings have no sound to fade from, so they are activated at once.
    if (!have_settings_) {
        activate_settings();
        have_settings_ = true;
    }
}

// Must run between blocks, never within one: the demodulator and the detector's channel count are
// read at several points of a block's processing and have to stay the same throughout.
void RadioProcessingStage::activate_settings() {
    demodulator_ = next_demodulator_;
    binaural_mode_ = next_binaural_mode_;
    binaural_mode_enabled_ = binaural_mode_ != BinauralMode::off;
    detector_.set_mode(binaural_mode_);
    sync_am_.set_fixed(demodulator_ == Demodulator::FSAM);
}

void RadioProcessingStage::reset(std::size_t mirrored) {
    sync_am_.reset();
    // The loops keep their neighbours' frequencies but find the phases at the new place.
    eliminator_.restart(mirrored);
    // Nothing sounded before a start: filters changed since apply at once.
    bandpass_.reset();
    notches_.reset();
    // Carries the new request's id, because process_request_data stores it before it calls reset.
    queue_info_->put(SpikeCounterInfo{request_id_, 0});
    // Clearing the flag here keeps the first block of a start from being faded out for a change
    // that is already in effect.
    if (activate_settings_pending_) {
        activate_settings();
        activate_settings_pending_ = false;
    }
}

// Expects samples without overlap, so that neighbouring blocks don't count the same samples twice.
// Nothing is sent when compute returns no levels.
void RadioProcessingStage::fftout(std::span<const Complex> core) {
    if (auto levels = spectrum_.compute(core)) queue_info_->put(FftDataInfo{request_id_, std::move(*levels)});
}

// Decimates the whole channel, overlap included, and trims afterwards. `audio_` is scratch that
// the next call overwrites, so the result is copied into a buffer of its own.
SampleBuffer<double> RadioProcessingStage::to_audio_rate(std::span<const double> channel) {
    audio_.resize(AudioDecimator::output_length(channel.size(), decimator_.factor()));
    decimator_.process(channel, audio_);
    if (demodulator_ == Demodulator::FM) deemphasis_.process(audio_, audio_);
    // 856 samples with an overlap of 128 leave 600. The limit of half the length keeps the
    // unsigned subtraction from wrapping: 100 samples give a cut of 50 and a count of 0.
    const std::size_t cut = std::min(overlap_size_af_, audio_.size() / 2);
    std::size_t count = audio_.size() - 2 * cut;
    // Some block plans give one sample more than the device buffer holds.
    if (samples_per_block_af_) count = std::min(count, *samples_per_block_af_);
    SampleBuffer<double> trimmed = audio_blocks_.take(count);
    std::copy_n(audio_.begin() + static_cast<std::ptrdiff_t>(cut), count, trimmed.begin());
    return trimmed;
}

void RadioProcessingStage::process_request_data(IqDataMessage& message) {
    request_id_ = message.request_id;
    // Has to precede the choice of demodulator, since a reset may activate a pending one.
    if (message.restart) reset(message.mirrored);
    const std::span<Complex> block(message.iq);
    if (demodulator_ == Demodulator::FM) demodulate_fm(block);
    else demodulate_am(message, block);
    // This block was still demodulated the old way, so it carries the fade-out. A change that
    // arrives right after a switch overrides the fade-in due on this block.
    if (activate_settings_pending_) fader_ = Fader::fade_out;
    AudioDataMessage audio;
    audio.request_id = message.request_id;
    audio.block_count = message.block_count;
    audio.date = message.date;
    audio.restart = message.restart;
    audio.stop = message.stop;
    audio.disable = message.disable;
    audio.fader = fader_;
    audio.binaural = binaural_mode_enabled_;
    audio.left = to_audio_rate(left_);
    if (message.restart && message.mirrored > 0) {
        // Audio sample j is IF sample overlap + j·factor.
        const std::size_t factor = decimator_.factor();
        // Samples within the leading overlap are trimmed away and don't count. The rest is rounded
        // up to whole audio samples: 3001 mirrored, overlap 1024 and factor 8 leave 1977, thus
        // 248.
        const std::size_t past = message.mirrored > overlap_size_if_ ? message.mirrored - overlap_size_if_ : 0;
        audio.mirrored = std::min(audio.left.size(), (past + factor - 1) / factor);
    }
    if (demodulator_ != Demodulator::FM && detector_.two_channels()) audio.right = to_audio_rate(right_);
    queue_out_->put(std::move(audio));
    // The switch follows the put, so the block's binaural flag and channels match the mode that
    // made it. A change thus runs as fade-out on the old mode, fade-in on the next block, then
    // none.
    if (activate_settings_pending_) {
        fader_ = Fader::fade_in;
        activate_settings_pending_ = false;
        activate_settings();
    } else {
        fader_ = Fader::none;
    }
}

void RadioProcessingStage::demodulate_am(const IqDataMessage& message, std::span<Complex> block) {
    const std::size_t n = block.size();
    // Limited to half the block so that a short block yields an empty core instead of a wrapped
    // length.
    const std::size_t ov = std::min(overlap_size_if_, n / 2);
    eliminator_.process(block, block);
    // A view into the block, not a copy: the spectrum and the carrier analyzer must take it before
    // the band-pass overwrites the same memory. They therefore see the signal after the
    // eliminators but before the other filters.
    const std::span<const Complex> core = block.subspan(ov, n - 2 * ov);
    fftout(core);
    if (queue_carrier_analyzer_) {
        // The analyzer's queue needs samples of its own, as this block goes on being changed in
        // place.
        SampleBuffer<Complex> copy = core_blocks_.take(core.size());
        std::copy(core.begin(), core.end(), copy.begin());
        queue_carrier_analyzer_->put(CarrierDataMessage{request_id_, message.block_count, message.date, std::move(copy)});
    }
    bandpass_.process(block, block);
    notches_.process(block, block);
    oscillator_.process(block, block);
    if (demodulator_ == Demodulator::SAM || demodulator_ == Demodulator::FSAM) {
        sync_am_.process(block, block);
        if (const auto& report = sync_am_.report())
            queue_info_->put(PllInfo{request_id_, report->frequency_hz, report->locked, false});
    }
    left_.resize(n);
    // Left empty for a single channel; process_request_data asks the same two_channels() before it
    // reads it.
    right_.resize(detector_.two_channels() ? n : 0);
    detector_.process(block, left_, right_);
}

// The FM path skips eliminators, notches, oscillator and carrier analyzer, and fills only the left
// channel. The spectrum is again taken before the in-place band-pass.
void RadioProcessingStage::demodulate_fm(std::span<Complex> block) {
    const std::size_t n = block.size();
    const std::size_t ov = std::min(overlap_size_if_, n / 2);
    fftout(block.subspan(ov, n - 2 * ov));
    bandpass_.process(block, block);
    // Sized by the demodulator's own rule, as its output need not be as long as its input.
    left_.resize(FmDemodulator::output_length(n));
    fm_.process(block, left_);
}

namespace radioProcessingStage {

// Runs on the calling thread and returns when the stage's loop ends; the stage lives only for that
// time.
void start(ProcessingQueue queue_in, OutputQueue queue_out, InfoQueue queue_info,
           CarrierAnalyzerQueue queue_carrier_analyzer, std::stop_token stop) {
    set_stage_priority(osapi_process::PRIO_REALTIME, "processing stage");
    RadioProcessingStage stage(std::move(queue_out), std::move(queue_info), std::move(queue_carrier_analyzer));
    stage.run(queue_in, stop);
}

}  // namespace radioProcessingStage
}  // namespace brellix
