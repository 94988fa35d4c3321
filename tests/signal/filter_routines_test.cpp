/*
 * Holds the Butterworth, analytic-signal, phase-unwrapping and peak-finding routines to stored
 * reference vectors. A reference test walks the cases of one named set in filter_vectors(), feeds
 * the stored input to the routine and compares numbers through expect_close; peak indices must
 * match exactly. The band-pass results build on one another: the sections give the step state, and
 * both go into the run. The band-pass tests for a split run and for refused edges use no stored
 * data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>

#include <nlohmann/json.hpp>

#include "support/filter_vectors.h"

#include "signal/analytic.h"
#include "signal/butterworth.h"

namespace brellix {
namespace {

using test::filter_vectors;

std::vector<double> doubles(const nlohmann::json& values) { return values.get<std::vector<double>>(); }

// The tolerance is absolute up to a magnitude of 1 and relative above it: at 1e-9, an expected
// 0.02 may be off by 1e-9 and an expected 250 by 2.5e-7. A size mismatch ends only this helper, so
// the calling test goes on to its next check.
void expect_close(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance,
                  const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance * std::max(1.0, std::abs(expected[i]))) << what << " [" << i << "]";
}

TEST(ButterworthBandpass, SectionsStateAndRunMatchReference) {
    for (const auto& c : filter_vectors()["bandpass_sos"]) {
        const std::string what = "band " + c["low"].dump() + " … " + c["high"].dump() + " Hz";
        const auto sos = butterworth_bandpass_sos(4, c["low"], c["high"], c["rate"]);
        // A band-pass of order 4 has 8 poles, two for each second-order section.
        ASSERT_EQ(sos.size(), 4u) << what;
        std::vector<double> flat;
        for (const auto& s : sos) flat.insert(flat.end(), s.begin(), s.end());
        expect_close(flat, doubles(c["sos"]), 1e-9, what + " sections");

        const auto state = sos_step_state(sos);
        std::vector<double> flat_state;
        for (const auto& s : state) flat_state.insert(flat_state.end(), s.begin(), s.end());
        expect_close(flat_state, doubles(c["zi"]), 1e-9, what + " state");

        auto data = doubles(c["input"]);
        auto carried = state;
        // The step state belongs to a constant input of 1, so scaling it by the first sample
        // starts the filter as if that sample had lasted forever. This has to come before
        // sos_filter, which overwrites data with its output.
        for (auto& s : carried) s = {s[0] * data[0], s[1] * data[0]};
        sos_filter(sos, data, carried);
        expect_close(data, doubles(c["output"]), 1e-8, what + " output");
        std::vector<double> flat_final;
        for (const auto& s : carried) flat_final.insert(flat_final.end(), s.begin(), s.end());
        expect_close(flat_final, doubles(c["final_state"]), 1e-8, what + " final state");
    }
}

TEST(ButterworthBandpass, RunInPiecesEqualsOneRun) {
    const auto sos = butterworth_bandpass_sos(4, 100.0, 3000.0, 24000.0);
    std::vector<double> whole(1000);
    for (std::size_t i = 0; i < whole.size(); ++i) whole[i] = std::sin(0.05 * i) + 0.3 * std::cos(1.3 * i);
    auto pieces = whole;
    auto state_whole = sos_step_state(sos);
    auto state_pieces = state_whole;
    sos_filter(sos, whole, state_whole);
    // The first call leaves its end state in state_pieces and the second continues from it at
    // sample 377; a fresh state there would break the output at the seam.
    sos_filter(sos, std::span(pieces).first(377), state_pieces);
    sos_filter(sos, std::span(pieces).subspan(377), state_pieces);
    expect_close(pieces, whole, 1e-12, "pieces");
}

TEST(ButterworthBandpass, RefusesEdgesOutsideTheBand) {
    // The edges must satisfy 0 < low < high < rate / 2. Each call breaks one of these, the last
    // with 12000 Hz at exactly half of 24000.
    EXPECT_THROW(butterworth_bandpass_sos(4, 0.0, 3000.0, 24000.0), std::invalid_argument);
    EXPECT_THROW(butterworth_bandpass_sos(4, 3000.0, 100.0, 24000.0), std::invalid_argument);
    EXPECT_THROW(butterworth_bandpass_sos(4, 100.0, 12000.0, 24000.0), std::invalid_argument);
}

TEST(ButterworthLowpass, CoefficientsStateAndForwardBackwardMatchReference) {
    for (const auto& c : filter_vectors()["lowpass_ba"]) {
        const std::string what = "cut-off " + c["cutoff"].dump();
        const auto filter = butterworth_lowpass(4, c["cutoff"]);
        expect_close(filter.b, doubles(c["b"]), 1e-12, what + " b");
        expect_close(filter.a, doubles(c["a"]), 1e-12, what + " a");
        expect_close(step_state(filter), doubles(c["zi"]), 1e-10, what + " state");
        expect_close(forward_backward_filter(filter, doubles(c["input"])), doubles(c["filtfilt"]), 1e-8,
                     what + " forward-backward");
    }
    // A fourth-order filter has five coefficients in b and in a; an input of three times that many
    // samples, 15, is still too short.
    EXPECT_THROW(forward_backward_filter(butterworth_lowpass(4, 0.2), std::vector<double>(15, 1.0)),
                 std::invalid_argument);
}

TEST(AnalyticSignal, MatchesReference) {
    for (const auto& c : filter_vectors()["analytic"]) {
        const auto analytic = analytic_signal(doubles(c["input"]));
        std::vector<double> re, im;
        for (const auto& v : analytic) {
            re.push_back(v.real());
            im.push_back(v.imag());
        }
        const std::string what = "length " + std::to_string(re.size());
        expect_close(re, doubles(c["re"]), 1e-12, what + " real");
        expect_close(im, doubles(c["im"]), 1e-12, what + " imaginary");
    }
    EXPECT_TRUE(analytic_signal({}).empty());
}

TEST(UnwrapPhase, MatchesReference) {
    for (const auto& c : filter_vectors()["unwrap"]) {
        auto phase = doubles(c["input"]);
        unwrap_phase(phase);
        expect_close(phase, doubles(c["output"]), 1e-12, "unwrap");
    }
}

TEST(FindPeaks, MatchesReference) {
    for (const auto& c : filter_vectors()["peaks"]) {
        const auto input = doubles(c["input"]);
        EXPECT_EQ(find_peaks(input, c["height"]), c["peaks"].get<std::vector<std::size_t>>())
            << "input of " << input.size() << " samples, first " << input[0];
    }
}

}  // namespace
}  // namespace brellix
