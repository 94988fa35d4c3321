// The stages allocate no sample-sized memory per block once a playback runs:
// blocks travel in recycled buffers and working memory is kept. Counted by
// replacing the global allocation functions for this test program; only
// allocations of at least 4 KB on the counting thread are counted (sample
// blocks are larger, queue nodes and small messages smaller).
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "radio/radio_input_stage.h"
#include "radio/radio_output_stage.h"
#include "radio/radio_processing_stage.h"
#include "radio/radio_filter_design.h"
#include "signal/fft.h"
#include "support/synth_band.h"

namespace {
thread_local bool counting = false;
thread_local std::size_t large_allocations = 0;
}  // namespace

// AddressSanitizer keeps the allocation functions to itself: there the count is
// not made.
#if defined(__SANITIZE_ADDRESS__)
#define BRELLIX_COUNTS_ALLOCATIONS 0
#else
#define BRELLIX_COUNTS_ALLOCATIONS 1
void* operator new(std::size_t size) {
    if (counting && size >= 4096) ++large_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// The replaced new takes its memory from malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

namespace brellix {
namespace {

struct Chain {
    InputQueue mainloop = make_queue<InputRequest>();
    ProcessingQueue process_data = make_queue<ProcessingMessage>();
    OutputQueue sound_out = make_queue<OutputMessage>();
    CarrierAnalyzerQueue analyzer = make_queue<CarrierAnalyzerMessage>();
    InfoQueue info = make_queue<InfoMessage>();
    std::shared_ptr<CaptureAudioBackend> backend = std::make_shared<CaptureAudioBackend>();
    std::shared_ptr<const test::SynthBand> band;
    std::unique_ptr<RadioInputStage> input;
    RadioProcessingStage processing{sound_out, info, analyzer};
    RadioOutputStage output{mainloop, info, backend};

    explicit Chain(test::SynthBand b) : band(std::make_shared<const test::SynthBand>(std::move(b))) {
        InputStageServices services;
        services.open_reader = [this](const std::string&, const std::string&, std::int64_t) {
            return std::unique_ptr<SampleReader>(std::make_unique<test::SynthReader>(band));
        };
        services.file_exists = [](const std::string&) { return true; };
        services.sleep = [](std::chrono::milliseconds) {};
        input = std::make_unique<RadioInputStage>(mainloop, process_data, info, services);
        output.handle(VolumeMessage{1.0});
    }

    // One round through the stages; the analyzer's blocks and the reports are
    // dropped as their consumers would take them.
    void step() {
        while (auto r = mainloop->try_get()) input->handle(std::move(*r));
        input->player();
        while (auto m = process_data->try_get()) processing.handle(std::move(*m));
        analyzer->clear();
        while (auto m = sound_out->try_get()) output.handle(std::move(*m));
        if (output.queued_blocks() > 0) backend->pump(1);
        output.forward_played();
        info->clear();
    }
};

TEST(BlockAllocation, NoSampleSizedAllocationPerBlockOnceAPlaybackRuns) {
    if (!BRELLIX_COUNTS_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
    set_fft_planning(FftPlanning::estimate);
    struct Mode {
        std::string demodulator, binaural;
    };
    for (const Mode& mode : {Mode{"AM", "OFF"}, Mode{"SAM", "CSB"}, Mode{"USB", "FIL"}, Mode{"FM", "OFF"}}) {
        SCOPED_TRACE(mode.demodulator);
        test::SynthBand band;
        band.rate = 768000;
        band.frames = 10 * band.rate;
        band.stations = {{20000.0, 0.2, 0.5, 0.0, 1000.0}, {30000.0, 0.2, 0.5, 0.0, 700.0}};
        band.noise_rms = 0.001;
        Chain chain(band);
        const bool fm = mode.demodulator == "FM";
        const double if_rate = fm ? 192000.0 : 48000.0;
        PlayerSettings s;
        s.file_list = std::vector<FileInfo>{band.entry("band", UtcTime{}), FileInfo{}};
        s.file_index_start = 0;
        s.frame_number_start = band.rate;
        s.processing_blocks_per_second = 20;
        s.lo_frequency_hz = -2.0 * 20000.0 / static_cast<double>(band.rate);
        s.sampling_rate_hf_hz = band.rate;
        s.sampling_rate_if_hz = static_cast<std::int64_t>(if_rate);
        s.sampling_rate_af_hz = fm ? 48000 : 24000;
        s.demodulator = mode.demodulator;
        s.binaural_mode = mode.binaural;
        s.bandpass = design_if_bandpass(clamp_bandpass(fm ? 0.0 : 1500.0, fm ? 180000.0 : 6000.0, if_rate), if_rate);
        s.output_bandpass = design_output_bandpass(100.0, 3000.0, fm ? 48000.0 : 24000.0);
        s.bandstop = design_bandstop({{2000.0, 200.0}}, if_rate);
        s.eliminators = design_eliminators({{10000.0, 1000.0, 0.5}}, if_rate);
        if (mode.demodulator == "USB") s.bfo = design_carrier_oscillator(0.0, static_cast<std::int64_t>(if_rate), 20);
        chain.input->handle(StartRequest{1, s});
        // The first blocks fill the pools and working memory (and show that the
        // count sees them).
        counting = true;
        large_allocations = 0;
        for (int i = 0; i < 5; ++i) chain.step();
        EXPECT_GT(large_allocations, 0u);
        for (int i = 0; i < 35; ++i) chain.step();
        large_allocations = 0;
        for (int i = 0; i < 20; ++i) chain.step();
        counting = false;
        EXPECT_EQ(large_allocations, 0u);
    }
}

}  // namespace
}  // namespace brellix
