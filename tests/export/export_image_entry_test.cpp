// The analysis report's entry: the data file read back, the write check, one image
// per analysis beside the data file, and the outcome of every failure.

#include <filesystem>

#include <gtest/gtest.h>

#include "export/export_image.h"
#include "export_fixtures.h"

namespace brellix {
namespace {

namespace fs = std::filesystem;
using test::Json;

class ReportEntry : public ::testing::Test {
protected:
    // Each test gets a fresh folder, which is what lets the tests compare the complete list of
    // images in it.
    test::TempDir dir;
    ExportTools tools = test::fake_tools();
    AnalysisInfo10K ten = test::make_analysis({});
    // Differs from the other analysis in channel count and spacing, so the two images of one data
    // file have different widths and a mix-up between them shows.
    AnalysisInfo10K nine = [] {
        test::AnalysisSpec spec;
        spec.channels = 12;
        spec.khz_step = 9;
        return test::make_analysis(spec);
    }();

    std::vector<std::string> pngs() const {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(dir.path()))
            if (item.path().extension() == ".png") names.push_back(item.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted before they are
        // compared with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ReportEntry, OneImagePerAnalysisBesideTheDataFile) {
    const std::string path = test::write_brx_file(
        dir, test::make_brx({{"analysis_10k", &ten}, {"analysis_9k", &nine}}, test::make_averages(40, {"noise_average_dbm"})));
    // A report of an earlier import of the same name is replaced.
    test::write_file(dir / "rec_analysis_9k.png", "old");
    const Status written = export_image::start(path, "Night 12", "Home", tools);
    // Success is checked first because the start call reports failures through its status; the
    // images are only worth reading after that.
    ASSERT_TRUE(written.ok()) << written.message();
    EXPECT_EQ(pngs(), (std::vector<std::string>{"rec_analysis_10k.png", "rec_analysis_9k.png"}));
    auto nine_png = read_png(dir / "rec_analysis_9k.png");
    ASSERT_TRUE(nine_png.ok());
    // Twelve channels of 7 pixels, 140 for the side margins and 12 for the single average column:
    // 236 in all. Reading it as a PNG also proves that the text written there before is gone.
    EXPECT_EQ(nine_png.value().width(), 12 * 7 + 140 + 12);
    EXPECT_EQ(nine_png.value().height(), 40 + 80);
}

TEST_F(ReportEntry, ImageNames) {
    struct Case {
        const char* data_file;
        const char* analysis;
        const char* image;
    };
    // Only the file name may lose its extension: the dot in the folder band.mw stays, and a name
    // without an extension just gets the suffix. Relative paths stay relative. No file is touched
    // here.
    for (const Case& c : {Case{"/data/set/2024-05-01_f10k.brx", "analysis_10k", "/data/set/2024-05-01_f10k_analysis_10k.png"},
                          Case{"/data/band.mw/rec.brx", "analysis_9k", "/data/band.mw/rec_analysis_9k.png"},
                          Case{"/data/set/rec", "analysis_1k", "/data/set/rec_analysis_1k.png"},
                          Case{"set/rec.brx", "analysis_10k", "set/rec_analysis_10k.png"}})
        EXPECT_EQ(export_image::image_path(c.data_file, c.analysis), c.image);
}

TEST_F(ReportEntry, FailuresAreOutcomesInTheirOrder) {
    const std::string good = test::write_brx_file(dir, test::make_brx({{"analysis_10k", &ten}}, Json::array()));
    const std::string corrupt = test::write_text_file(dir, "corrupt.brx", "{not json");
    const std::string missing = (dir / "missing.brx").string();
    const std::string legacy = test::write_text_file(
        dir, "band.csv",
        "Pallimor,601,2019-11-03\n\"C:\\recordings\\mw\",\"/legacy/recordings\"\n500,510,48000,500000\n3,10,30\n\n\n"
        "2019-11-03 17:45:00.000000,rec1.wav,480000,0,-61.5,-90.2\n");

    ExportTools locked = tools;
    // Records each folder the write check is asked about, so the test can tell a check that was
    // refused from one that was not reached.
    std::vector<std::string> checked;
    locked.write_access = [&](const std::string& folder) {
        checked.push_back(folder);
        return false;
    };
    const std::string folder = dir.path().string();
    struct Case {
        std::string path;
        const ExportTools* tools;
        std::string message;
    };
    // Each case fails at one step of the path: load, write check, then drawing. The corrupt file
    // also has locked tools, so its load message shows that loading comes first. The legacy table
    // loads and passes the write check, but its analysis kind cannot be drawn.
    const Case cases[] = {
        {corrupt, &locked, "Could not load " + corrupt},  // the load is checked before the folder
        {missing, &tools, "Could not load " + missing},
        {good, &locked, "Error: No write access to " + folder + "\nAnalysis file path: " + good},
        {legacy, &tools, "Unsupported analysis \"analysis_10k_lowres\""},  // after the write check
    };
    for (const Case& c : cases) {
        const Status status = export_image::start(c.path, "", "not set", *c.tools);
        ASSERT_FALSE(status.ok()) << c.path;
        EXPECT_EQ(status.message(), c.message);
    }
    // Two cases use the recording tools but only one folder is logged: the corrupt file ended
    // before the check. No failure may leave an image behind.
    EXPECT_EQ(checked, (std::vector<std::string>{folder}));
    EXPECT_TRUE(pngs().empty());
}

TEST_F(ReportEntry, BareFileNameChecksTheWorkingFolder) {
    test::write_brx_file(dir, test::make_brx({{"analysis_10k", &ten}}, Json::array()));
    const fs::path before = fs::current_path();
    // The working folder belongs to the whole process, so the data file can be named without any
    // folder from here until it is set back.
    fs::current_path(dir.path());
    std::vector<std::string> checked;
    ExportTools recording = tools;
    recording.write_access = [&](const std::string& folder) {
        checked.push_back(folder);
        return true;
    };
    const Status status = export_image::start("rec.brx", "", "not set", recording);
    // Restored before the assertions, because a failing ASSERT leaves the function at once and
    // later tests would then run inside this test's temporary folder.
    fs::current_path(before);
    ASSERT_TRUE(status.ok()) << status.message();
    // A bare name has an empty folder part; the check must receive "." in its place, while the
    // image still lands beside the data file.
    EXPECT_EQ(checked, (std::vector<std::string>{"."}));
    EXPECT_EQ(pngs(), (std::vector<std::string>{"rec_analysis_10k.png"}));
}

TEST_F(ReportEntry, DrawingFaultIsAnOutcomeNamingTheImage) {
    Json brx = test::make_brx({{"analysis_10k", &ten}}, test::make_averages(40, {"noise_average_dbm"}));
    // The first record still has the noise key, so the average column is planned; the fault only
    // appears once drawing reaches record 5.
    brx["averages"][5] = Json{{"signal_average_10k", -80.0}};  // a record without the noise value
    const std::string path = test::write_brx_file(dir, brx);
    const Status status = export_image::start(path, "", "not set", tools);
    ASSERT_FALSE(status.ok());
    // rfind with position 0 matches only at the start of the text, so this tests the prefix and
    // leaves the fault's own wording open.
    EXPECT_EQ(status.message().rfind("Error: Could not create the image " + (dir / "rec_analysis_10k.png").string(), 0), 0u)
        << status.message();
    EXPECT_TRUE(pngs().empty());
}

}  // namespace
}  // namespace brellix
