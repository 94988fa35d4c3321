// The processing stage driven message by message, without a thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "radio/radio_processing_stage.h"
#include "signal/fft.h"

namespace brellix {
namespace {

using Complex = std::complex<double>;
constexpr double pi = std::numbers::pi;

// AM rates: 48 kHz IF, 24 kHz audio, blocks of 2400 new samples.
PlayerSettings am_settings(const std::string& demodulator = "AM", const std::string& binaural = "OFF") {
    PlayerSettings s;
    s.sampling_rate_if_hz = 48000;
    s.sampling_rate_af_hz = 24000;
    s.processing_blocks_per_second = 20;
    s.overlap_size_if = 600;
    s.overlap_size_af = 300;
    s.samples_per_block_af = 1200;
    s.demodulator = demodulator;
    s.binaural_mode = binaural;
    ComplexTaps impulse(599, 0.0);
    impulse[299] = 1.0;
    s.bandpass = impulse;
    return s;
}

struct Harness {
    OutputQueue out = make_queue<OutputMessage>();
    InfoQueue info = make_queue<InfoMessage>();
    CarrierAnalyzerQueue analyzer = make_queue<CarrierAnalyzerMessage>();
    RadioProcessingStage stage{out, info, analyzer};
    std::int64_t blocks = 0;
    double phase = 0.0;

    void config(PlayerSettings s) { stage.handle(ConfigMessage{std::move(s)}); }
    // One block of 3600 samples of a carrier at `offset` Hz with a 1 kHz AM tone,
    // continuing the previous block's last 1200 samples.
    AudioDataMessage block(bool restart = false, double offset = 0.0) {
        IqDataMessage m;
        m.request_id = 7;
        m.block_count = blocks;
        m.restart = restart;
        m.iq.resize(3600);
        for (std::size_t i = 0; i < 3600; ++i) {
            const double t = (static_cast<double>(blocks) * 2400.0 + static_cast<double>(i) - 1200.0) / 48000.0;
            m.iq[i] = std::polar(1.0 + 0.5 * std::cos(2 * pi * 1000.0 * t), 2 * pi * offset * t + 0.3);
        }
        ++blocks;
        stage.handle(std::move(m));
        while (auto c = out->try_get())
            if (auto* audio = std::get_if<AudioDataMessage>(&*c)) return std::move(*audio);
        ADD_FAILURE() << "no audio block";
        return {};
    }
};

TEST(RadioProcessingStage, FaderSequenceAroundModeChanges) {
    Harness h;
    h.config(am_settings());
    EXPECT_EQ(h.out->size(), 1u);  // the config goes on, and to the analyzer first
    EXPECT_TRUE(std::holds_alternative<ConfigMessage>(h.analyzer->get()));
    h.out->clear();

    // (message sent before the block, fader expected, binaural flag expected)
    struct Step {
        std::optional<std::string> binaural;
        bool restart;
        Fader fader;
        bool binaural_flag;
    };
    const Step steps[] = {
        {std::nullopt, true, Fader::fade_in, false},  // the first block ever: "i"
        {std::nullopt, false, Fader::none, false},
        {"I/Q", false, Fader::fade_out, false},       // still the old way
        {std::nullopt, false, Fader::fade_in, true},  // now the new way
        {std::nullopt, false, Fader::none, true},
        {"I/Q", false, Fader::fade_out, true},        // an equal value fades too
        {std::nullopt, false, Fader::fade_in, true},
        {"OFF", true, Fader::none, false},            // a restart switches at once
    };
    for (const Step& step : steps) {
        if (step.binaural) {
            PlayerSettings change;
            change.binaural_mode = *step.binaural;
            h.config(change);
            h.out->clear();
        }
        const auto audio = h.block(step.restart);
        EXPECT_EQ(audio.fader, step.fader) << h.blocks;
        EXPECT_EQ(audio.binaural, step.binaural_flag) << h.blocks;
        EXPECT_EQ(audio.right.has_value(), step.binaural_flag) << h.blocks;
        EXPECT_EQ(audio.left.size(), 1200u);
        EXPECT_EQ(audio.request_id, 7);
    }
    // Each block sent its 2400-sample core to the analyzer; restarts reset the spike count.
    int cores = 0;
    while (auto m = h.analyzer->try_get()) {
        if (auto* data = std::get_if<CarrierDataMessage>(&*m)) {
            EXPECT_EQ(data->core.size(), 2400u);
            ++cores;
        }
    }
    EXPECT_EQ(cores, 8);
    int spike_reports = 0;
    while (auto m = h.info->try_get()) spike_reports += std::holds_alternative<SpikeCounterInfo>(*m);
    EXPECT_EQ(spike_reports, 2);
}

TEST(RadioProcessingStage, AmEnvelopeIsTheToneAtTheAudioRate) {
    Harness h;
    h.config(am_settings());
    h.block(true);
    const auto audio = h.block();
    // |carrier| = 1 + 0.5·cos(2π·1000·t): mean 1, swing 0.5.
    const auto [lo, hi] = std::minmax_element(audio.left.begin(), audio.left.end());
    EXPECT_NEAR(*hi, 1.5, 0.01);
    EXPECT_NEAR(*lo, 0.5, 0.01);
    // FM rates give 2400 audio samples and nothing for the analyzer.
    PlayerSettings fm = am_settings("FM");
    fm.sampling_rate_if_hz = 192000;
    fm.sampling_rate_af_hz = 48000;
    fm.overlap_size_if = 2400;
    fm.overlap_size_af = 600;
    fm.samples_per_block_af = 2400;
    h.config(fm);
    h.analyzer->clear();
    IqDataMessage m;
    m.restart = true;
    m.iq.resize(14400);
    for (std::size_t i = 0; i < m.iq.size(); ++i) m.iq[i] = std::polar(1.0, 2 * pi * 3000.0 * i / 192000.0);
    h.stage.handle(std::move(m));
    h.out->get();  // the config
    const auto out = std::get<AudioDataMessage>(h.out->get());
    EXPECT_EQ(out.left.size(), 2400u);
    EXPECT_FALSE(out.right.has_value());
    EXPECT_NEAR(out.left[1200], 3000.0, 1.0);
    EXPECT_TRUE(h.analyzer->empty());
}

ComplexTaps oscillator(double frequency, std::size_t length, double rate = 48000.0) {
    ComplexTaps table(length);
    for (std::size_t n = 0; n < length; ++n) table[n] = std::polar(1.0, 2 * pi * frequency * n / rate);
    return table;
}

TEST(OscillatorExchange, NewTableContinuesTheOldCarrierAtTheCore) {
    const std::size_t v = 600;
    for (double to : {1500.0, 700.0, -900.0}) {
        const auto old_table = oscillator(1000.0, 4848);
        const auto exchanged = exchange_oscillator(old_table, oscillator(to, 4800), v);
        ASSERT_TRUE(exchanged);
        const double before = old_table[v].real();
        const bool rising = old_table[v + 1].real() > before;
        // Element v has (within one sample step) the old value and the same direction.
        const double step = 2 * pi * std::abs(to) / 48000.0;
        EXPECT_NEAR((*exchanged)[v].real(), (before + old_table[v + 1].real()) / 2, step) << to;
        EXPECT_EQ((*exchanged)[v + 1].real() > (*exchanged)[v].real(), rising) << to;
    }
    // Removing and first setting need no alignment.
    EXPECT_FALSE(exchange_oscillator(oscillator(1000.0, 4848), std::nullopt, v));
    EXPECT_EQ(*exchange_oscillator(std::nullopt, oscillator(500.0, 10), v), oscillator(500.0, 10));
    // A zero-frequency table has no crossing: any roll is sound and nothing breaks.
    EXPECT_EQ(exchange_oscillator(oscillator(0.0, 4800), oscillator(1000.0, 4848), v)->size(), 4848u);
}

TEST(RadioProcessingStage, OscillatorIsRotatedByTheCoreLength) {
    Harness h;
    PlayerSettings s = am_settings("USB");
    s.bfo = oscillator(1000.0, 4848);
    h.config(s);
    const auto first = *h.stage.oscillator();
    h.block(true);
    const auto& rotated = *h.stage.oscillator();
    for (std::size_t i = 0; i < first.size(); i += 101) ASSERT_EQ(rotated[i], first[(i + 2400) % first.size()]);
}

TEST(RadioProcessingStage, SamLocksStepByStepAndReportsOncePerSecond) {
    Harness h;
    h.config(am_settings("SAM"));
    std::vector<int> levels;
    for (int i = 0; i < 40; ++i) {
        h.block(i == 0, 3.7);
        levels.push_back(h.stage.sync_am().state().lock_level);
    }
    EXPECT_EQ(levels[0], 0);
    for (std::size_t i = 1; i < levels.size(); ++i) EXPECT_LE(std::abs(levels[i] - levels[i - 1]), 1);
    std::vector<PllInfo> reports;
    while (auto m = h.info->try_get())
        if (auto* pll = std::get_if<PllInfo>(&*m)) reports.push_back(*pll);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NEAR(reports[1].carrier_offset_hz, 3.7, 0.3);
    EXPECT_EQ(reports[1].request_id, 7);
    EXPECT_FALSE(reports[1].manual_tuning);

    // FSAM holds the user's frequency and reports nothing.
    Harness f;
    PlayerSettings s = am_settings("FSAM");
    s.carrier_offset = 2.4;
    f.config(s);
    for (int i = 0; i < 25; ++i) f.block(i == 0, 2.4);
    EXPECT_DOUBLE_EQ(f.stage.sync_am().state().freq, 2.4 / 24000.0);
    while (auto m = f.info->try_get()) EXPECT_FALSE(std::holds_alternative<PllInfo>(*m));
}

TEST(RadioProcessingStage, EliminatorListKeepsUnchangedEntriesAndWaitsForARate) {
    Harness h;
    ComplexTaps taps(597, 0.0);
    taps[298] = 0.01;
    PlayerSettings early;
    early.eliminators = std::vector<EliminatorDesign>{{5000.0, taps, 0.5}};
    h.config(early);  // no rate yet: kept until one comes
    EXPECT_TRUE(h.stage.eliminator().empty());
    h.config(am_settings());
    ASSERT_EQ(h.stage.eliminator().entries().size(), 1u);
    h.block(true);
    const auto loop = h.stage.eliminator().entries()[0].pll_par;

    PlayerSettings stronger;
    stronger.eliminators = std::vector<EliminatorDesign>{{5000.0, taps, 0.8}};
    h.config(stronger);
    EXPECT_EQ(h.stage.eliminator().entries()[0].pll_par, loop);  // same offset and taps
    PlayerSettings moved;
    moved.eliminators = std::vector<EliminatorDesign>{{-3000.0, taps, 0.8}, {5000.0, taps, 0.8}};
    h.config(moved);
    EXPECT_NE(h.stage.eliminator().entries()[1].pll_par, loop);  // another position starts afresh
    PlayerSettings none;
    none.eliminators = std::vector<EliminatorDesign>{};
    h.config(none);
    EXPECT_TRUE(h.stage.eliminator().empty());
}

TEST(RadioProcessingStage, EliminatorRemovesANeighbourCarrier) {
    Harness h;
    h.config(am_settings());
    // Band filter: a 150 Hz wide low-pass shifted to +6 kHz (window method, Hamming).
    ComplexTaps taps(597);
    for (std::size_t i = 0; i < taps.size(); ++i) {
        const double m = static_cast<double>(i) - 298.0;
        const double cut = 150.0 / 24000.0;
        const double sinc = m == 0 ? 1.0 : std::sin(pi * cut * m) / (pi * cut * m);
        const double hamming = 0.54 - 0.46 * std::cos(2 * pi * i / 596.0);
        taps[i] = std::polar(cut * sinc * hamming, 2 * pi * 6000.0 * m / 48000.0);
    }
    PlayerSettings s;
    s.eliminators = std::vector<EliminatorDesign>{{6000.0, taps, 1.0}};
    h.config(s);
    const auto run = [&](std::size_t block) {
        IqDataMessage m;
        m.restart = block == 0;
        m.iq.resize(3600);
        for (std::size_t i = 0; i < 3600; ++i) {
            const double t = (block * 2400.0 + i) / 48000.0;
            m.iq[i] = std::polar(0.5, 2 * pi * 6000.2 * t);
        }
        h.stage.handle(std::move(m));
        h.out->clear();
        std::vector<Complex> core;
        while (auto a = h.analyzer->try_get())
            if (auto* d = std::get_if<CarrierDataMessage>(&*a)) core.assign(d->core.begin(), d->core.end());
        double power = 0.0;
        for (const Complex& c : core) power += std::norm(c);
        return power / static_cast<double>(core.size());
    };
    double residual = 0.0;
    for (std::size_t b = 0; b < 30; ++b) residual = run(b);
    EXPECT_LT(residual, 0.25 * 0.01);  // 20 dB below the neighbour
}

TEST(RadioProcessingStage, EndsOnAnUnknownWordAndSpectrumWaitsForItsMode) {
    Harness h;
    h.stage.handle(FftDataEnable{true});
    h.config(am_settings());  // before any mode: no length, no division by zero
    h.block(true);
    h.stage.handle(FftDataMode{46.875, 350, false});
    h.block();
    h.config(PlayerSettings{});  // a partial config re-derives the length
    h.block();
    int spectra = 0;
    while (auto m = h.info->try_get())
        if (auto* f = std::get_if<FftDataInfo>(&*m)) {
            EXPECT_EQ(f->levels_db.size(), 350u);
            ++spectra;
        }
    EXPECT_EQ(spectra, 1);
    EXPECT_FALSE(h.stage.handle(StageEnd{"end"}));
}

// A start's config comes ahead of its first block: the IF filters' spectra and
// the transforms that block needs are made then, so that the first block on its
// way to the sound device waits for no FFT plan. (Sizes no other test here uses:
// plans are kept for the whole test program.)
TEST(RadioProcessingStage, TheConfigReadiesTheTransformsOfItsBlocks) {
    set_fft_planning(FftPlanning::estimate);
    Harness h;
    h.stage.handle(FftDataEnable{true});
    h.stage.handle(FftDataMode{47.0, 350, false});  // 1021 points
    PlayerSettings s = am_settings();
    s.samples_per_block_af = 1190;  // IF blocks of 2380 + 2 × 595
    s.overlap_size_if = 595;
    s.overlap_size_af = 297;
    ComplexTaps impulse(101, 0.0);
    impulse[50] = 1.0;
    s.bandpass = impulse;
    h.config(s);
    const auto first_block = [&](std::size_t length) {
        IqDataMessage m;
        m.request_id = 7;
        m.restart = true;
        m.iq.resize(length);
        std::fill(m.iq.begin(), m.iq.end(), Complex(0.5, 0.0));
        const double planning_before = fft_planning_seconds();
        h.stage.handle(std::move(m));
        return fft_planning_seconds() - planning_before;
    };
    EXPECT_EQ(first_block(2380 + 2 * 595), 0.0);
    std::size_t spectra = 0;
    while (auto m = h.info->try_get()) spectra += std::holds_alternative<FftDataInfo>(*m);
    EXPECT_EQ(spectra, 1u);
    // A block of a length its config did not make still plays, after its plans.
    EXPECT_GT(first_block(3522), 0.0);
}

}  // namespace
}  // namespace brellix
