#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <unistd.h>

#include "reference_vectors.h"
#include "platform/worker.h"
#include "signal/fft.h"

namespace brellix {
namespace {

using test::complex_values;
using test::largest_magnitude;
using test::reference_vectors;
using test::vector_of_size;

template <typename T>
void expect_close(const std::vector<std::complex<T>>& actual, const std::vector<std::complex<double>>& expected,
                  double relative_tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    const double tolerance = relative_tolerance * largest_magnitude(expected);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].real(), expected[i].real(), tolerance) << "bin " << i << " of " << expected.size();
        EXPECT_NEAR(actual[i].imag(), expected[i].imag(), tolerance) << "bin " << i << " of " << expected.size();
    }
}

TEST(Fft, DoublePrecisionMatchesReference) {
    for (const auto& vector : reference_vectors()["fft_double"]) {
        const auto input = complex_values<double>(vector["input"]);
        expect_close(fft_forward(input), complex_values<double>(vector["output"]), 1e-13);
    }
}

TEST(Fft, SinglePrecisionMatchesReference) {
    for (const auto& vector : reference_vectors()["fft_single"]) {
        const auto input = complex_values<float>(vector["input"]);
        expect_close(fft_forward(input), complex_values<double>(vector["output"]), 2e-6);
    }
}

TEST(Fft, EveryPlanningKindAndUnalignedMemoryGiveTheSameTransform) {
    const auto& vector = vector_of_size(reference_vectors()["fft_double"], 1000);
    const auto input = complex_values<double>(vector["input"]);
    const auto expected = complex_values<double>(vector["output"]);
    for (FftPlanning planning : {FftPlanning::estimate, FftPlanning::measure}) {
        set_fft_planning(planning, 1.0);
        // Memory one float past FFTW's alignment takes the unaligned plan.
        std::vector<float> storage(2 * input.size() + 1);
        auto* shifted = reinterpret_cast<std::complex<float>*>(storage.data() + 1);
        const auto& single = vector_of_size(reference_vectors()["fft_single"], 512);
        const auto single_input = complex_values<float>(single["input"]);
        std::copy(single_input.begin(), single_input.end(), shifted);
        fft_forward_in_place(shifted, single_input.size());
        expect_close(std::vector<std::complex<float>>(shifted, shifted + single_input.size()),
                     complex_values<double>(single["output"]), 2e-6);

        FftBuffer<std::complex<double>> aligned(input.size());
        std::copy(input.begin(), input.end(), aligned.data());
        fft_forward_in_place(aligned.data(), aligned.size());
        expect_close(std::vector<std::complex<double>>(aligned.data(), aligned.data() + aligned.size()), expected,
                     1e-13);

        // Out of place, into aligned memory and into memory one double past it.
        std::vector<double> unaligned_storage(2 * input.size() + 1);
        auto* unaligned = reinterpret_cast<std::complex<double>*>(unaligned_storage.data() + 1);
        FftBuffer<std::complex<double>> output(input.size());
        for (std::complex<double>* destination : {output.data(), unaligned}) {
            std::copy(input.begin(), input.end(), aligned.data());
            fft_forward_out_of_place(aligned.data(), destination, input.size());
            expect_close(std::vector<std::complex<double>>(destination, destination + input.size()), expected, 1e-13);
        }
    }
    set_fft_planning(FftPlanning::measure);
}

TEST(Fft, EmptyInputGivesEmptyOutput) {
    EXPECT_TRUE(fft_forward(std::vector<std::complex<double>>{}).empty());
}

TEST(Fft, ThreadsPlanningNewSizesAtOnceGetCorrectTransforms) {
    // Every thread asks for a size no plan exists for yet, two threads for each:
    // planning is serialised, and the second of a pair waits for the first's plan.
    const std::vector<std::size_t> sizes = {96, 96, 250, 250, 360, 360, 486, 486, 640, 640, 750, 750, 882, 882};
    std::vector<std::vector<std::complex<double>>> results(sizes.size());
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < sizes.size(); ++t)
        threads.emplace_back([&, t] {
            std::vector<std::complex<double>> impulse(sizes[t]);
            impulse[1] = 1.0;  // transform: exp(−2πi·m/n)
            for (int repeat = 0; repeat < 20; ++repeat) results[t] = fft_forward(impulse);
        });
    for (auto& thread : threads) thread.join();
    for (std::size_t t = 0; t < sizes.size(); ++t) {
        const double n = static_cast<double>(sizes[t]);
        for (std::size_t m = 0; m < sizes[t]; m += 7) {
            const double phase = -2.0 * 3.141592653589793 * static_cast<double>(m) / n;
            EXPECT_NEAR(results[t][m].real(), std::cos(phase), 1e-12);
            EXPECT_NEAR(results[t][m].imag(), std::sin(phase), 1e-12);
        }
    }
}

std::vector<std::complex<double>> impulse_transform(std::size_t n) {
    std::vector<std::complex<double>> impulse(n);
    impulse[1] = 1.0;
    return fft_forward(impulse);
}

void expect_impulse_transform(const std::vector<std::complex<double>>& result) {
    const double n = static_cast<double>(result.size());
    for (std::size_t m = 0; m < result.size(); m += 5) {
        const double phase = -2.0 * 3.141592653589793 * static_cast<double>(m) / n;
        EXPECT_NEAR(result[m].real(), std::cos(phase), 1e-12);
        EXPECT_NEAR(result[m].imag(), std::sin(phase), 1e-12);
    }
}

// A folder of this process alone: test runs of several builds may share /tmp.
std::filesystem::path own_temp_folder(const std::string& name) {
    return std::filesystem::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()));
}

std::string file_text(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(FftWisdom, MeasuredPlansAreKeptWhileTransformsRunAtOnceAndBadWisdomIsIgnored) {
    const auto folder = own_temp_folder("brellix-fft-wisdom");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Wisdom of another FFTW build, and text that is no wisdom at all.
    { std::ofstream(folder / "fftw-wisdom-double") << "(fftw-0.0.0 fftw_wisdom #x1 #x2 #x3 #x4\n)\n"; }
    { std::ofstream(folder / "fftw-wisdom-single") << "not wisdom"; }
    use_fft_wisdom_folder(folder);
    set_fft_planning(FftPlanning::measure, 1.0);

    // No measured plan of this size exists: the transform runs on a stand-in.
    expect_impulse_transform(impulse_transform(1386));
    wait_for_background_fft_planning();
    const std::string kept = file_text(folder / "fftw-wisdom-double");
    EXPECT_EQ(kept.rfind("(fftw-3", 0), 0u) << kept;
    EXPECT_NE(kept, "(fftw-0.0.0 fftw_wisdom #x1 #x2 #x3 #x4\n)\n");
    // The measured plan now in use gives the same transform.
    expect_impulse_transform(impulse_transform(1386));

    use_fft_wisdom_folder({});
    std::filesystem::remove_all(folder);
}

// Nobody waits for the measured plans here: the planner, which waits for a quiet
// spell after the last new plan, still measures a burst of new sizes on its own.
TEST(FftWisdom, MeasuredPlansComeWithoutAnyoneWaitingForThem) {
    const auto folder = own_temp_folder("brellix-fft-wisdom-quiet");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    use_fft_wisdom_folder(folder);
    set_fft_planning(FftPlanning::measure, 1.0);

    for (const std::size_t n : {1122, 1134, 1144}) expect_impulse_transform(impulse_transform(n));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(folder / "fftw-wisdom-double") && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(std::filesystem::exists(folder / "fftw-wisdom-double"));

    wait_for_background_fft_planning();
    use_fft_wisdom_folder({});
    std::filesystem::remove_all(folder);
}

// The program's end stops the background planner; an import started after that
// (a test's own end, say) neither waits for it forever nor stays on estimated plans.
TEST(FftWisdom, APlannerStoppedByTheProgramsEndIsStartedAgainWhenNeeded) {
    const auto folder = own_temp_folder("brellix-fft-wisdom-restart");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    use_fft_wisdom_folder(folder);
    set_fft_planning(FftPlanning::measure, 1.0);

    expect_impulse_transform(impulse_transform(1210));
    ASSERT_TRUE(stop_and_join_all_workers(std::chrono::seconds(20)));
    wait_for_background_fft_planning();

    std::filesystem::remove(folder / "fftw-wisdom-double");
    expect_impulse_transform(impulse_transform(1474));
    wait_for_background_fft_planning();
    EXPECT_TRUE(std::filesystem::exists(folder / "fftw-wisdom-double"));

    use_fft_wisdom_folder({});
    std::filesystem::remove_all(folder);
}

// The GUI thread never waits for the planner: a size nobody prepared is refused
// there, a size prepared on a worker runs, and other threads plan as before.
TEST(Fft, AThreadThatMustNotPlanRunsOnlyPreparedSizes) {
    std::thread worker([] { prepare_fft_plans(702); });
    worker.join();
    std::thread gui([] {
        forbid_fft_planning_on_this_thread();
        std::vector<std::complex<double>> impulse(702);
        impulse[0] = 1.0;
        const auto spectrum = fft_forward(impulse);
        EXPECT_NEAR(spectrum[351].real(), 1.0, 1e-12);
        std::vector<std::complex<float>> single(702);
        EXPECT_NO_THROW(fft_forward(single));
        EXPECT_THROW(fft_forward(std::vector<std::complex<double>>(703)), std::logic_error);
    });
    gui.join();
    EXPECT_EQ(fft_forward(std::vector<std::complex<double>>(703)).size(), 703u);
}

}  // namespace
}  // namespace brellix
