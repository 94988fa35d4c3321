#include "radio/radio_processing_stage.h"

#include <algorithm>
#include <cmath>

#include "platform/debug.h"
#include "platform/osapi_process.h"
#include "radio/sideband_filters.h"
#include "signal/analytic.h"
#include "signal/convolution.h"

namespace brellix {

std::optional<ComplexTaps> exchange_oscillator(const std::optional<ComplexTaps>& previous,
                                               std::optional<ComplexTaps> next, std::size_t overlap) {
    if (!previous || !next || previous->size() < 2 || next->size() < 2) return next;
    const ComplexTaps& p = *previous;
    const ComplexTaps& q = *next;
    const std::size_t v = overlap % p.size();
    const double p0 = p[v].real();
    const double p1 = p[(v + 1) % p.size()].real();
    const double m = (p0 + p1) / 2.0;
    std::size_t k = q.size() - 1;
    if (m == 1.0) {
        // A zero-frequency oscillator has no crossing direction: any roll keeps
        // the carrier continuous in level; take the smallest one.
        k = 1;
    } else {
        const bool rising = p1 > p0;
        for (std::size_t i = 0; i + 1 < q.size(); ++i) {
            const double a = q[i].real(), b = q[i + 1].real();
            if (rising ? (a <= m && m <= b) : (b <= m && m <= a)) {
                k = i;
                break;
            }
        }
    }
    // Rolled left by k, then right by v: element v is Q[k].
    ComplexTaps rolled(q.size());
    const std::size_t n = q.size();
    for (std::size_t i = 0; i < n; ++i) rolled[(i + v) % n] = q[(i + k) % n];
    return rolled;
}

RadioProcessingStage::RadioProcessingStage(OutputQueue queue_out, InfoQueue queue_info,
                                           CarrierAnalyzerQueue queue_carrier_analyzer)
    : queue_out_(std::move(queue_out)),
      queue_info_(std::move(queue_info)),
      queue_carrier_analyzer_(std::move(queue_carrier_analyzer)),
      hilbert_usb_(upper_sideband_filter()),
      hilbert_lsb_(lower_sideband_filter()) {}

void RadioProcessingStage::run(const ProcessingQueue& queue_in, std::stop_token stop) {
    while (auto message = queue_in->get(stop))
        if (!handle(std::move(*message))) return;
}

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
    if (s.sampling_rate_if_hz) {
        sample_rate_if_ = static_cast<int>(*s.sampling_rate_if_hz);
        sample_rate_if_half_ = sample_rate_if_ / 2;
    }
    if (s.sampling_rate_af_hz) sample_rate_af_ = static_cast<int>(*s.sampling_rate_af_hz);
    if (s.processing_blocks_per_second) blocks_per_second_ = static_cast<int>(*s.processing_blocks_per_second);
    if (s.overlap_size_if) {
        // Every start brings its block plan: buffers carried from block to block follow it.
        overlap_size_if_ = static_cast<std::size_t>(*s.overlap_size_if);
        eliminator_.set_overlap(overlap_size_if_);
    }
    if (s.overlap_size_af) overlap_size_af_ = static_cast<std::size_t>(*s.overlap_size_af);
    if (s.samples_per_block_af) samples_per_block_af_ = static_cast<std::size_t>(*s.samples_per_block_af);
    sync_am_.set_rates(sample_rate_if_half_, blocks_per_second_ > 0 ? blocks_per_second_ : 20);
    eliminator_.set_blocks_per_second(blocks_per_second_ > 0 ? blocks_per_second_ : 20);
    if (sample_rate_af_ > 0 && sample_rate_if_ > 0) {
        const auto factor = static_cast<std::size_t>(std::max(1, sample_rate_if_ / sample_rate_af_));
        if (factor != decimator_.factor()) decimator_ = AudioDecimator(factor);
    }
    spectrum_.configure(sample_rate_if_);
    update_settings(s);
    if (queue_carrier_analyzer_) queue_carrier_analyzer_->put(ConfigMessage{s});
    queue_out_->put(ConfigMessage{std::move(message.settings)});
}

void RadioProcessingStage::update_settings(const PlayerSettings& s) {
    if (s.eliminators) pending_eliminators_ = *s.eliminators;
    // Eliminator offsets are fractions of half the IF rate: a list that comes
    // before any rate waits for one.
    if (pending_eliminators_ && sample_rate_if_half_ > 0) {
        std::vector<EliminatorSetting> settings;
        for (const EliminatorDesign& e : *pending_eliminators_)
            settings.push_back({e.frequency_offset_hz, e.taps, e.factor});
        eliminator_.rebuild(settings, sample_rate_if_half_, overlap_size_if_);
        pending_eliminators_.reset();
    }
    if (s.bfo) oscillator_ssb_ = exchange_oscillator(oscillator_ssb_, *s.bfo, overlap_size_if_);
    if (s.bandpass) filter_if_bandpass_ = IfFilter(*s.bandpass);
    if (s.bandstop) {
        if (*s.bandstop) filter_if_bandstop_.emplace(**s.bandstop);
        else filter_if_bandstop_.reset();
    }
    if (s.demodulator) {
        next_demodulator_ = *s.demodulator;
        activate_settings_pending_ = true;
    }
    if (s.binaural_mode) {
        next_binaural_mode_ = *s.binaural_mode;
        activate_settings_pending_ = true;
    }
    if (s.carrier_offset) {
        if (sample_rate_if_half_ == 0) return;
        sync_am_.set_fixed_frequency(*s.carrier_offset / sample_rate_if_half_);
    }
    if (!have_settings_) {
        activate_settings();
        have_settings_ = true;
    }
}

void RadioProcessingStage::activate_settings() {
    demodulator_ = next_demodulator_;
    binaural_mode_ = next_binaural_mode_;
    binaural_mode_enabled_ = binaural_mode_ != binaural_mode_name::OFF;
}

void RadioProcessingStage::reset() {
    sync_am_.reset();
    queue_info_->put(SpikeCounterInfo{request_id_, 0});
    if (activate_settings_pending_) {
        activate_settings();
        activate_settings_pending_ = false;
    }
}

void RadioProcessingStage::fftout(std::span<const std::complex<double>> core) {
    if (auto levels = spectrum_.compute(core)) queue_info_->put(FftDataInfo{request_id_, std::move(*levels)});
}

std::vector<double> RadioProcessingStage::to_audio_rate(std::span<const double> channel) const {
    std::vector<double> audio = decimator_.process(channel);
    if (demodulator_ == demodulator_name::FM) fm_deemphasis(audio, sample_rate_af_);
    const std::size_t cut = std::min(overlap_size_af_, audio.size() / 2);
    std::vector<double> trimmed(audio.begin() + static_cast<std::ptrdiff_t>(cut),
                                audio.end() - static_cast<std::ptrdiff_t>(cut));
    // Some block plans give one sample more than the device buffer holds.
    if (samples_per_block_af_ && trimmed.size() > *samples_per_block_af_) trimmed.resize(*samples_per_block_af_);
    return trimmed;
}

void RadioProcessingStage::process_request_data(IqDataMessage& message) {
    request_id_ = message.request_id;
    if (message.restart) reset();
    Channels channels = demodulator_ == demodulator_name::FM ? demodulate_fm(message) : demodulate_am(message);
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
    audio.left = to_audio_rate(channels.left);
    if (channels.right) audio.right = to_audio_rate(*channels.right);
    queue_out_->put(std::move(audio));
    if (activate_settings_pending_) {
        fader_ = Fader::fade_in;
        activate_settings_pending_ = false;
        activate_settings();
    } else {
        fader_ = Fader::none;
    }
}

RadioProcessingStage::Channels RadioProcessingStage::demodulate_am(IqDataMessage& message) {
    std::vector<std::complex<double>>& block = message.iq;
    const std::size_t n = block.size();
    const std::size_t ov = std::min(overlap_size_if_, n / 2);
    if (!eliminator_.empty()) eliminator_.process(block, ov);
    const std::span<const std::complex<double>> core(block.data() + ov, n - 2 * ov);
    fftout(core);
    if (queue_carrier_analyzer_)
        queue_carrier_analyzer_->put(CarrierDataMessage{request_id_, message.block_count, message.date,
                                                        std::vector<std::complex<double>>(core.begin(), core.end())});
    if (!filter_if_bandpass_.empty()) filter_if_bandpass_.apply(block, block);
    if (filter_if_bandstop_) {
        filter_if_bandstop_->apply(block, block);
        filter_if_bandstop_->apply(block, block);
    }
    if (oscillator_ssb_ && !oscillator_ssb_->empty()) {
        ComplexTaps& osc = *oscillator_ssb_;
        for (std::size_t i = 0; i < n && i < osc.size(); ++i) block[i] += osc[i];
        std::rotate(osc.begin(), osc.begin() + static_cast<std::ptrdiff_t>((n - 2 * ov) % osc.size()), osc.end());
    }
    if (demodulator_ == demodulator_name::SAM || demodulator_ == demodulator_name::FSAM) {
        const bool fsam = demodulator_ == demodulator_name::FSAM;
        if (auto report = sync_am_.process(block, ov, fsam))
            queue_info_->put(PllInfo{request_id_, report->frequency_hz, report->locked, false});
    }

    Channels out;
    const auto real_part = [&] {
        std::vector<double> v(n);
        for (std::size_t i = 0; i < n; ++i) v[i] = block[i].real();
        return v;
    };
    const auto imag_part = [&] {
        std::vector<double> v(n);
        for (std::size_t i = 0; i < n; ++i) v[i] = block[i].imag();
        return v;
    };
    if (!binaural_mode_enabled_) {
        out.left.resize(n);
        for (std::size_t i = 0; i < n; ++i) out.left[i] = std::abs(block[i]);
    } else if (binaural_mode_ == binaural_mode_name::CSB) {
        const auto i_part = real_part(), q_part = imag_part();
        const auto analytic_i = analytic_signal(i_part);
        const auto analytic_q = analytic_signal(q_part);
        out.left.resize(n);
        out.right.emplace(n);
        for (std::size_t i = 0; i < n; ++i) {
            out.left[i] = q_part[i] - analytic_i[i].imag();
            (*out.right)[i] = i_part[i] - analytic_q[i].imag();
        }
    } else if (binaural_mode_ == binaural_mode_name::FIL) {
        const auto lower = convolve_same(block, hilbert_lsb_);
        const auto upper = convolve_same(block, hilbert_usb_);
        out.left.resize(n);
        out.right.emplace(n);
        for (std::size_t i = 0; i < n; ++i) {
            out.left[i] = lower[i].real();
            (*out.right)[i] = upper[i].real();
        }
    } else if (binaural_mode_ == binaural_mode_name::IQ) {
        out.left = real_part();
        out.right = imag_part();
    } else if (binaural_mode_ == binaural_mode_name::I_PLUS_MINUS_Q) {
        out.left.resize(n);
        out.right.emplace(n);
        for (std::size_t i = 0; i < n; ++i) {
            out.left[i] = block[i].real() + block[i].imag();
            (*out.right)[i] = block[i].real() - block[i].imag();
        }
    } else {
        debug_print("unsupported binaural mode");
        out.left.resize(n);
        for (std::size_t i = 0; i < n; ++i) out.left[i] = std::abs(block[i]);
    }
    return out;
}

RadioProcessingStage::Channels RadioProcessingStage::demodulate_fm(IqDataMessage& message) {
    std::vector<std::complex<double>>& block = message.iq;
    const std::size_t n = block.size();
    const std::size_t ov = std::min(overlap_size_if_, n / 2);
    fftout(std::span<const std::complex<double>>(block.data() + ov, n - 2 * ov));
    if (!filter_if_bandpass_.empty()) filter_if_bandpass_.apply(block, block);
    return Channels{fm_.demodulate(block, sample_rate_if_), std::nullopt};
}

namespace radioProcessingStage {

void start(ProcessingQueue queue_in, OutputQueue queue_out, InfoQueue queue_info,
           CarrierAnalyzerQueue queue_carrier_analyzer, std::stop_token stop) {
    if (auto status = osapi_process::set_priority(osapi_process::PRIO_REALTIME); !status)
        debug_print("processing stage keeps its priority: " + status.message());
    RadioProcessingStage stage(std::move(queue_out), std::move(queue_info), std::move(queue_carrier_analyzer));
    stage.run(queue_in, stop);
}

}  // namespace radioProcessingStage
}  // namespace brellix
