// The text of whole data files against kept copies: the demo set, a set of three
// recordings with a gap imported with every medium- and short-wave method, once as
// a folder and once as a list of files, and a short FM band recording. Speed work on the kernels, the
// readers and the scheduling must leave every byte as it is. Run with
// UPDATE_GOLDEN=1 to write the kept copies anew (only for an intended change).
//
// The folder of the recordings and the build number are the only parts that vary
// from run to run; both are replaced by placeholders before comparing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "import_test_support.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

namespace fs = std::filesystem;

fs::path kept_copy(const std::string& name) {
    return fs::path(BRELLIX_SOURCE_TEST_DATA) / "analysis" / (name + ".brx");
}

// The data file's text with the recordings' folder and the build number replaced.
std::string comparable_text(std::string text, const fs::path& folder) {
    const std::string folder_text = folder.string();
    for (std::size_t at = text.find(folder_text); at != std::string::npos; at = text.find(folder_text, at))
        text.replace(at, folder_text.size(), "<folder>");
    const std::string version_key = R"("quarvel_version": )";
    for (std::size_t at = text.find(version_key); at != std::string::npos; at = text.find(version_key, at)) {
        at += version_key.size();
        std::size_t end = at;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        if (end > at) text.replace(at, end - at, "<build>");
    }
    return text;
}

// Runs an import to its end and returns its data file's comparable text.
std::string imported_text(nlohmann::ordered_json parameters, const fs::path& folder) {
    Generator generator(std::move(parameters), 0);
    const Status started = start_and_wait(generator);
    EXPECT_TRUE(started.ok()) << started.message();
    if (!started) return {};
    const PollResult result = test::poll_to_end(generator);
    EXPECT_EQ(result.tag(), "DONE") << result.text;
    const std::string text = test::read_file(result.data_file_path);
    fs::remove(result.data_file_path);
    return comparable_text(text, folder);
}

void expect_kept_text(const std::string& actual, const std::string& name) {
    const fs::path path = kept_copy(name);
    if (std::getenv("UPDATE_GOLDEN")) {
        test::write_file(path, actual);
        return;
    }
    const std::string expected = test::read_file(path);
    ASSERT_FALSE(expected.empty()) << "no kept copy at " << path;
    if (actual == expected) return;
    std::size_t first = 0;
    while (first < actual.size() && first < expected.size() && actual[first] == expected[first]) ++first;
    const std::size_t from = first < 80 ? 0 : first - 80;
    ADD_FAILURE() << name << " differs from " << path << " at byte " << first << ":\n  kept:   "
                  << expected.substr(from, 160) << "\n  actual: " << actual.substr(from, 160);
}

TEST(DataFileText, DemoSet) {
    test::TempDir folder;
    write_demo_recordings(folder.path());
    expect_kept_text(imported_text(test::import_parameters("f10k", folder.path().string()), folder.path()),
                     "demo_f10k");
}

TEST(DataFileText, FmBand) {
    test::TempDir folder;
    BandRecording spec;
    spec.sampling_rate_hz = 2400000;
    spec.center_frequency_hz = 98000000;
    spec.noise_rms = 1e-4;
    spec.start = utc_time(2024, 3, 9, 21, 0, 0);
    spec.frames = spec.sampling_rate_hz * 5;
    // On the 100 kHz raster, between two channels, and weak.
    const double carriers[][2] = {{97.5e6, 0.05}, {97.55e6, 0.01}, {98.1e6, 0.2}, {98.6e6, 0.0005}};
    for (std::size_t i = 0; i < std::size(carriers); ++i)
        spec.carriers.push_back({carriers[i][0], carriers[i][1], 0.9 * static_cast<double>(i)});
    write_band_recording(folder.path() / "fm.wav", spec);
    auto p = test::import_parameters("ffm", folder.path().string());
    p["time_interval_ms"] = 500;  // ten rows, the least a recording must hold
    expect_kept_text(imported_text(p, folder.path()), "fm_ffm");
}

class ThreeRecordingsWithAGap : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<test::TempDir>();
        BandRecording spec;
        spec.sampling_rate_hz = 96000;
        spec.center_frequency_hz = 1000000;
        spec.noise_rms = 1e-4;
        // Carriers on the 10 kHz raster, on the 9 kHz raster, on both, and off both.
        const double carriers[][2] = {{963, 0.03}, {970, 0.05}, {990, 0.01}, {1000, 0.1}, {1017, 0.002},
                                      {1024.5, 0.004}, {1030, 0.0005}};
        for (std::size_t i = 0; i < std::size(carriers); ++i)
            spec.carriers.push_back({carriers[i][0] * 1000, carriers[i][1], 0.7 * static_cast<double>(i)});
        // 30 s from 20:00:00, then after 15 s two recordings of 20 s.
        spec.start = utc_time(2024, 3, 9, 20, 0, 0);
        const BandRecordingPart parts[] = {{"a.wav", 0, 30}, {"b1.wav", 45, 20}, {"b2.wav", 65, 20}};
        write_band_recording_parts(folder_->path(), spec, parts);
    }
    static void TearDownTestSuite() { folder_.reset(); }

    static nlohmann::ordered_json parameters(const char* method, nlohmann::ordered_json import_path) {
        auto p = test::import_parameters(method, std::move(import_path));
        p["time_interval_ms"] = 2500;
        return p;
    }

    static std::unique_ptr<test::TempDir> folder_;
};

std::unique_ptr<test::TempDir> ThreeRecordingsWithAGap::folder_;

TEST_F(ThreeRecordingsWithAGap, EveryMethodOfTheFolder) {
    for (const char* method : {"f10k", "f9k", "fmw", "f5k", "f1k"}) {
        SCOPED_TRACE(method);
        expect_kept_text(imported_text(parameters(method, folder_->path().string()), folder_->path()),
                         std::string("gap_") + method);
    }
}

// An off-channel station raised into its 10 kHz channel, and the clock measured
// on two known carriers.
TEST_F(ThreeRecordingsWithAGap, OffChannelStationAndCalibration) {
    for (const char* method : {"f10k", "fmw"}) {
        SCOPED_TRACE(method);
        auto p = parameters(method, folder_->path().string());
        p["off_channel_includes_khz"] = {1024.5};
        p["calibration_method"] = "Known_2";
        p["calibration_reference1_hz"] = 970000;
        p["calibration_reference2_hz"] = 1000000;
        expect_kept_text(imported_text(p, folder_->path()), std::string("gap_included_calibrated_") + method);
    }
}

TEST_F(ThreeRecordingsWithAGap, AListOfFiles) {
    const nlohmann::ordered_json files = {(folder_->path() / "b2.wav").string(), (folder_->path() / "a.wav").string(),
                                          (folder_->path() / "b1.wav").string()};
    expect_kept_text(imported_text(parameters("f10k", files), folder_->path()), "gap_file_list_f10k");
}

}  // namespace
}  // namespace brellix
