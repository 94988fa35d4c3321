#pragma once
// The receiver's processing stage: IF blocks in, audio blocks out. Per block it
// removes neighbouring carriers, reports the IF spectrum, feeds the carrier
// analyzer, filters, inserts the sideband carrier, runs the synchronous detector,
// demodulates (envelope, binaural splits or FM), converts to the audio rate and
// trims the overlaps. Changes of demodulator or binaural mode are faded: the block
// still made the old way goes out marked "o", the next one "i".
//
// The stage is a plain object; handle() takes one message at a time, so tests
// drive it without a thread. run() is the worker's message loop.

#include <complex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "radio/audio_decimator.h"
#include "radio/carrier_pll.h"
#include "radio/fm_demodulator.h"
#include "radio/if_filter.h"
#include "radio/if_spectrum.h"
#include "radio/neighbour_eliminator.h"
#include "radio/radio_messages.h"

namespace brellix {

// The sideband oscillator exchange: the new table Q rolled so that its element at
// `overlap` (the first sample of the next block core) continues the old table P's
// value there, crossing in the same direction. Without P, Q is taken as it is.
std::optional<ComplexTaps> exchange_oscillator(const std::optional<ComplexTaps>& previous,
                                               std::optional<ComplexTaps> next, std::size_t overlap);

class RadioProcessingStage {
public:
    RadioProcessingStage(OutputQueue queue_out, InfoQueue queue_info, CarrierAnalyzerQueue queue_carrier_analyzer);

    // Takes messages until one ends the stage or a stop is requested.
    void run(const ProcessingQueue& queue_in, std::stop_token stop = {});
    // One message; false when it ends the stage (after its quitting line).
    bool handle(ProcessingMessage message);

    // State the tests look at.
    const std::string& demodulator() const { return demodulator_; }
    const std::string& binaural_mode() const { return binaural_mode_; }
    const std::optional<ComplexTaps>& oscillator() const { return oscillator_ssb_; }
    const NeighbourEliminator& eliminator() const { return eliminator_; }
    const SyncAmDetector& sync_am() const { return sync_am_; }
    const IfSpectrum& spectrum() const { return spectrum_; }

private:
    struct Channels {
        std::vector<double> left;
        std::optional<std::vector<double>> right;
    };

    void process_config(ConfigMessage& message);
    void update_settings(const PlayerSettings& settings);
    void activate_settings();
    void reset();
    void process_request_data(IqDataMessage& message);
    Channels demodulate_am(IqDataMessage& message);
    Channels demodulate_fm(IqDataMessage& message);
    void fftout(std::span<const std::complex<double>> core);
    std::vector<double> to_audio_rate(std::span<const double> channel) const;

    OutputQueue queue_out_;
    InfoQueue queue_info_;
    CarrierAnalyzerQueue queue_carrier_analyzer_;

    int sample_rate_if_ = 0;
    int sample_rate_if_half_ = 0;
    int sample_rate_af_ = 0;
    int blocks_per_second_ = 0;
    std::size_t overlap_size_if_ = 0;
    std::size_t overlap_size_af_ = 0;
    std::optional<std::size_t> samples_per_block_af_;
    bool have_settings_ = false;
    bool activate_settings_pending_ = false;
    std::string demodulator_ = "AM";
    std::string next_demodulator_ = "AM";
    std::string binaural_mode_ = "OFF";
    std::string next_binaural_mode_ = "OFF";
    bool binaural_mode_enabled_ = false;
    std::optional<std::vector<EliminatorDesign>> pending_eliminators_;
    NeighbourEliminator eliminator_;
    IfFilter filter_if_bandpass_;
    std::optional<IfFilter> filter_if_bandstop_;
    std::optional<ComplexTaps> oscillator_ssb_;
    Fader fader_ = Fader::fade_in;
    int request_id_ = 0;

    IfSpectrum spectrum_;
    SyncAmDetector sync_am_;
    FmDemodulator fm_;
    AudioDecimator decimator_;
    std::vector<std::complex<double>> hilbert_usb_;
    std::vector<std::complex<double>> hilbert_lsb_;
};

namespace radioProcessingStage {
// Worker entry: raises the thread's priority, builds the stage and runs it.
void start(ProcessingQueue queue_in, OutputQueue queue_out, InfoQueue queue_info,
           CarrierAnalyzerQueue queue_carrier_analyzer, std::stop_token stop = {});
}  // namespace radioProcessingStage

}  // namespace brellix
