// The exports on data files of real imports: every import writes its report beside
// the data file, and the clock-compensation plot of a Known_2 import puts its dots
// where the clock error the recordings were made with says.

#include <filesystem>

#include <gtest/gtest.h>

#include "analysis/import_test_support.h"
#include "export/clock_plot_layout.h"
#include "export/export_image.h"
#include "export/export_image_clock_compensation.h"
#include "export/export_image_noise_map.h"
#include "export_fixtures.h"
#include "model/data_loader.h"

namespace brellix {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kRate = 128000;
constexpr std::int64_t kCentre = 1000000;
constexpr double kClockError = 3e-6;
constexpr double kReference1Hz = 1000000;
constexpr double kReference2Hz = 1050000;

// Two recording blocks of 30 s, 10 s apart, with carriers on both references and
// a few more, made with a sampling clock 3 ppm fast.
class ImportedRecordings : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<test::TempDir>();
        BandRecording spec;
        spec.sampling_rate_hz = kRate;
        spec.center_frequency_hz = kCentre;
        spec.clock_error = kClockError;
        spec.noise_rms = 1e-4;
        spec.carriers = {{950000, 0.05, 0.3}, {kReference1Hz, 0.1, 0.1}, {1030000, 0.01, 0.2}, {kReference2Hz, 0.05, 0.4}};
        spec.start = utc_time(2024, 1, 31, 10);
        const BandRecordingPart parts[] = {{"a.wav", 0, 30}, {"b.wav", 40, 30}};
        write_band_recording_parts(folder_->path(), spec, parts);
        auto parameters = test::import_parameters("f10k", folder_->path().string());
        parameters["time_interval_ms"] = 2500;
        parameters["calibration_method"] = "Known_2";
        parameters["calibration_reference1_hz"] = kReference1Hz;
        parameters["calibration_reference2_hz"] = kReference2Hz;
        parameters["title"] = "Night 12";
        Generator generator(parameters, 0, std::make_shared<AnalysisReportExporter>());
        const Status started = generator.start();
        ASSERT_TRUE(started.ok()) << started.message();
        const PollResult result = test::poll_to_end(generator);
        ASSERT_EQ(result.tag(), "DONE") << result.text;
        EXPECT_FALSE(result.warning.has_value()) << *result.warning;
        data_file_ = result.data_file_path;
    }
    static void TearDownTestSuite() { folder_.reset(); }

    static std::unique_ptr<test::TempDir> folder_;
    static std::string data_file_;
};

std::unique_ptr<test::TempDir> ImportedRecordings::folder_;
std::string ImportedRecordings::data_file_;

TEST_F(ImportedRecordings, TheImportWritesItsReportBesideTheDataFile) {
    const fs::path report = folder_->path() / "2024-01-31_f10k_analysis_10k.png";
    ASSERT_EQ(data_file_, (folder_->path() / "2024-01-31_f10k.brx").string());
    auto image = read_png(report);
    ASSERT_TRUE(image.ok()) << image.message();
    DataLoader loader;
    const auto loaded = loader.load_data(data_file_);
    ASSERT_TRUE(loaded.ok());
    const AnalysisInfo10K& analysis = loaded.value()->analysis_10k;
    EXPECT_EQ(image.value().width(), static_cast<int>(*analysis.num_channels) * 7 + 140 + 34);  // U, 9 and Q
    EXPECT_EQ(image.value().height(), static_cast<int>(analysis.data.size()) + 8 + 80);

    const auto noise_map = export_image_noise_map::start(data_file_, "analysis_10k", test::fake_tools());
    ASSERT_TRUE(noise_map.ok()) << noise_map.message();
    EXPECT_TRUE(fs::exists(noise_map.value()));
}

// The column of the dot in a row of a block: the middle of its white run.
int dot_column(const Image& image, int block_x, int y) {
    std::vector<int> white;
    for (int x = block_x; x <= block_x + 151; ++x)
        if (image.pixel(x, y) == colors::white) white.push_back(x);
    return white.empty() ? -1 : (white.front() + white.back()) / 2;
}

TEST_F(ImportedRecordings, ClockPlotFollowsTheClockErrorOfTheRecordings) {
    const auto written = export_image_clock_compensation::start(data_file_, test::fake_tools());
    ASSERT_TRUE(written.ok()) << written.message();
    auto image = read_png(written.value());
    ASSERT_TRUE(image.ok());

    DataLoader loader;
    const CalibrationInfo& calibration = loader.load_data(data_file_).value()->calibration;
    ASSERT_GE(calibration.data.size(), 2u);
    const std::vector<ClockBlock> blocks = clock_blocks(calibration);
    ASSERT_EQ(blocks.size(), 6u);  // offsets and ratios of both references
    ASSERT_EQ(image.value().width(), 1071);
    const ClockPage page = clock_page(calibration.data.size(), 6);

    // What the clock error makes of each block: a linear offset of 3 Hz/MHz, and
    // each reference carrier 3 ppm above its frequency.
    const struct {
        int place;
        double expected;
    } series[] = {{1, kClockError * 1e6}, {2, kReference1Hz * kClockError}, {4, kReference2Hz * kClockError}};
    for (const auto& s : series) {
        const ClockBlockScale scale = clock_block_scale(blocks[static_cast<std::size_t>(s.place)]);
        const int block_x = clock_block_x(s.place);
        const int expected_x = clock_dot_x(scale, s.expected, block_x, 151);
        for (std::size_t i = 0; i < calibration.data.size(); ++i) {
            const int y = kClockDataTop + static_cast<int>(i) * page.zoom_y;
            EXPECT_NEAR(dot_column(image.value(), block_x, y), expected_x, 1) << blocks[s.place].title << " " << i;
        }
    }
}

}  // namespace
}  // namespace brellix
