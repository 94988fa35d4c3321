#pragma once
// The receiver's processing stage: IF blocks in, audio blocks out. Per block it
// removes neighbouring carriers, reports the IF spectrum, feeds the carrier
// analyzer, filters, inserts the sideband carrier, runs the synchronous detector,
// demodulates (envelope, binaural splits or FM), converts to the audio rate and
// trims the overlaps. Changes of demodulator or binaural mode are faded: the block
// still made the old way goes out marked "o", the next one "i".
//
// The stage is a plain object; handle() takes one message at a time, so tests
// drive it without a thread. Each step is a DSP block (dsp_block.h); the stage
// only chains them and keeps their settings.

#include <complex>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "radio/am_detector.h"
#include "radio/audio_decimator.h"
#include "radio/carrier_pll.h"
#include "radio/fm_demodulator.h"
#include "radio/if_filter.h"
#include "radio/if_spectrum.h"
#include "radio/neighbour_eliminator.h"
#include "radio/radio_messages.h"
#include "radio/sideband_oscillator.h"

namespace brellix {

class RadioProcessingStage {
public:
    using Complex = std::complex<double>;

    RadioProcessingStage(OutputQueue queue_out, InfoQueue queue_info, CarrierAnalyzerQueue queue_carrier_analyzer);

    // Takes messages until one ends the stage or a stop is requested.
    void run(const ProcessingQueue& queue_in, std::stop_token stop = {});
    // One message; false when it ends the stage (after its quitting line).
    bool handle(ProcessingMessage message);

    // State the tests look at.
    Demodulator demodulator() const { return demodulator_; }
    BinauralMode binaural_mode() const { return binaural_mode_; }
    const std::optional<ComplexTaps>& oscillator() const { return oscillator_.table(); }
    const NeighbourEliminator& eliminator() const { return eliminator_; }
    const SyncAmDetector& sync_am() const { return sync_am_; }
    const IfSpectrum& spectrum() const { return spectrum_; }

private:
    void process_config(ConfigMessage& message);
    void update_settings(const PlayerSettings& settings);
    void activate_settings();
    // Readies the filters and the spectrum for the blocks the settings make.
    void prepare_for_blocks();
    // A playback's first block; `mirrored` as its IqDataMessage says.
    void reset(std::size_t mirrored);
    void process_request_data(IqDataMessage& message);
    // Both leave the block's audio at the IF rate in left_ (and right_).
    void demodulate_am(const IqDataMessage& message, std::span<Complex> block);
    void demodulate_fm(std::span<Complex> block);
    void fftout(std::span<const Complex> core);
    SampleBuffer<double> to_audio_rate(std::span<const double> channel);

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
    Demodulator demodulator_ = Demodulator::AM;
    Demodulator next_demodulator_ = Demodulator::AM;
    BinauralMode binaural_mode_ = BinauralMode::off;
    BinauralMode next_binaural_mode_ = BinauralMode::off;
    bool binaural_mode_enabled_ = false;
    std::optional<std::vector<EliminatorDesign>> pending_eliminators_;
    Fader fader_ = Fader::fade_in;
    int request_id_ = 0;

    // The chain, in the order a block meets it.
    NeighbourEliminator eliminator_;
    IfSpectrum spectrum_;
    IfFilter bandpass_;
    IfFilter notches_{{}, 2};
    SidebandOscillator oscillator_;
    SyncAmDetector sync_am_;
    AmDetector detector_;
    FmDemodulator fm_;
    AudioDecimator decimator_;
    FmDeemphasis deemphasis_;

    // Working memory kept from block to block, and the pools of outgoing blocks.
    std::vector<double> left_, right_, audio_;
    SampleBufferPool<double> audio_blocks_;
    SampleBufferPool<Complex> core_blocks_;
};

namespace radioProcessingStage {
// Worker entry: raises the thread's priority, builds the stage and runs it.
void start(ProcessingQueue queue_in, OutputQueue queue_out, InfoQueue queue_info,
           CarrierAnalyzerQueue queue_carrier_analyzer, std::stop_token stop = {});
}  // namespace radioProcessingStage

}  // namespace brellix
