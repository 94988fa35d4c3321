// Carrier views in the window, end to end on the offscreen platform: a view of a
// generated night is generated from the image menu's configuration dialog, shown
// in place of the overview and closed; after the data file is opened again the
// same request is answered from the sidecar without reading a recording.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "app/carrier_view_service.h"
#include "app/fake_window_seams.h"
#include "app/load_choices.h"
#include "app/memory_preferences.h"
#include "app/widgets/carrier_info_box.h"
#include "app/widgets/main_window.h"
#include "carrierview/carrier_view_texts.h"
#include "carrierview/widgets/configuration_dialog.h"
#include "model/info_data.h"
#include "platform/multiprocessing_pool.h"
#include "platform/widgets/qt_scheduler.h"
#include "recording/sdr_wav_header.h"
#include "support/bench_support.h"
#include "support/fake_text_renderer.h"
#include "support/iq_recording.h"
#include "support/temp_dir.h"

namespace brellix::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::int64_t kRate = 8000;
constexpr std::int64_t kFrames = 1'000'000;  // 125 s a recording, as the data file says
constexpr double kChannelKhz = 1000.0;

UtcTime at(int minute, int second = 0) { return utc_time(2024, 1, 15, 18, minute, second); }

// Three recordings of a carrier 3 Hz above 1000 kHz, and the data file of their analysis.
fs::path write_night(const fs::path& folder) {
    const std::vector<UtcTime> starts = {at(0), at(2, 5), at(4, 10)};
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const double offset = 125.0 * static_cast<double>(i);
        test::write_iq_recording(folder / ("rec" + std::to_string(i) + ".wav"), kRate, kFrames, 1'000'000, starts[i],
                                 [offset](double t) { return std::polar(16000.0, 2.0 * std::numbers::pi * 3.0 * (t + offset)); },
                                 "PCM_16");
    }
    test::SyntheticDataFile file;
    file.analysis_name = "analysis_10k";
    file.channels = 3;
    file.khz_first = 990;
    file.khz_step = 10;
    file.rows = 25;
    file.row_date = [](int row) { return at(0) + row * 15s; };
    file.recording_starts = starts;
    file.end = at(6, 15);
    file.general = {{"import_path", folder.string()},
                    {"source_file_format", SdrWavHeader((folder / "rec0.wav").string()).format.value_or("")},
                    {"qth_name", "Home"}, {"sampling_rate_hz", kRate}, {"center_frequency_hz", 1'000'000},
                    {"num_iq_channels", 1}, {"calibration_method", "OFF"}, {"have_calibration", false},
                    {"num_gaps", 0}};
    file.hidden_channels_khz = nlohmann::ordered_json::array();
    const fs::path path = folder / "night.brx";
    test::write_synthetic_data_file(path, file);
    return path;
}

CarrierInfoBox* info_box_of(const MainWindow& window) {
    return window.widgets().carrierview_floater->findChild<CarrierInfoBox*>();
}

struct CarrierViewsWindowTest : ::testing::Test {
    test::TempDir dir;
    MemoryPreferences store;
    test::FakeWindowSeams fakes;
    CarrierViewService carrier_views;
    QtScheduler scheduler;
    RenderPool render_pool{2};
    RenderPoolJobs pool{render_pool};
    std::unique_ptr<MainWindow> window;
    int loads = 0;

    void SetUp() override {
        MainWindowServices s;
        s.preferences = &store;
        s.scheduler = &scheduler;
        s.minimum_late_startup = 0ms;
        s.get_version = [] { return UpdateCheckResult{"VERSION", 1, {}}; };
        s.overview_pool = &pool;
        s.scale_font = std::make_shared<test::FakeTextRenderer>(12);
        store.entries["update_check"] = "no";
        store.entries["win_size"] = {1300, 860};
        fakes.carrier_views = &carrier_views;
        window = std::make_unique<MainWindow>(std::move(s), fakes.seams());
        window->set_on_loaded([this] { ++loads; });
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->started(); }, 5000));
    }

    void load(const fs::path& path) {
        const int before = loads;
        window->load_callback(path.string());
        ASSERT_TRUE(QTest::qWaitFor([&] { return loads > before; }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->popups().empty(); }, 5000));
    }

    // The image menu's entry for the channel, and "Generate Diagram" in its dialog.
    void generate_default_view() {
        carrier_views.on_generate_carrier_view(kChannelKhz);
        const auto dialogs = open_popups_of(window->popups(), carrierview::kConfigurationDialogName);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0]->options().title, "Carrier view configuration for 1000 kHz");
        QTest::mouseClick(dialogs[0]->content()->findChild<QPushButton*>("button_generate_foreground"), Qt::LeftButton);
    }
};

TEST_F(CarrierViewsWindowTest, AViewIsGeneratedShownClosedAndLaterTakenFromTheSidecar) {
    const fs::path data_file = write_night(dir.path());
    load(data_file);
    window->zoom_levels().set_factors(window->zoom_levels().levels_x().back(), window->zoom_levels().levels_y().front());
    window->reload_screen();
    const std::pair overview_zoom{window->zoom_levels().zoom_factor_x(), window->zoom_levels().zoom_factor_y()};

    generate_default_view();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->analysis_view().carrier_view_open(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->popups().empty(); }, 5000));
    // The dialog's range: the recordings, the end cut to the minute.
    const std::string key = carrierview::carrier_view_key(kChannelKhz, {1, 60, 400, 4}, {at(0), at(6)});
    // Stored and written to the sidecar at once.
    InfoData sidecar;
    sidecar.load(sidecar_path(data_file.string()));
    ASSERT_TRUE(sidecar.get_carrierview_datastorage("analysis_10k").contains(key));
    EXPECT_EQ(sidecar.get_carrierview_datastorage("analysis_10k")[key]["date_list"].size(), 6u);  // 18:00 ... 18:05
    // At its lowest zoom, 2 pixels a bin, with the info box.
    EXPECT_EQ(window->zoom_levels().zoom_factor_x(), 1);
    EXPECT_EQ(window->zoom_levels().zoom_factor_y(), 1);
    ASSERT_TRUE(window->analysis_view().shown());
    EXPECT_EQ(window->analysis_view().shown()->width(), 800);
    EXPECT_EQ(window->analysis_view().shown()->height(), 6);
    auto* info_box = info_box_of(*window);
    ASSERT_NE(info_box, nullptr);
    // A vertical zoom step makes its level when it is shown.
    window->zoom_levels().set_factors(1, 3);
    window->reload_screen();
    ASSERT_TRUE(window->analysis_view().shown());
    EXPECT_EQ(window->analysis_view().shown()->height(), 18);
    QDir().mkpath(BRELLIX_TEST_OUTPUT_DIR);
    window->grab().save(QString(BRELLIX_TEST_OUTPUT_DIR) + "/carrier_view_in_window.png");

    // "Close": the overview as it was left.
    QTest::mouseClick(info_box->close_button(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(window->analysis_view().carrier_view_open());
    EXPECT_EQ(std::pair(window->zoom_levels().zoom_factor_x(), window->zoom_levels().zoom_factor_y()), overview_zoom);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(info_box_of(*window), nullptr);

    // Opened again, with recordings whose samples cannot be read any more: the
    // same request comes from the sidecar, nothing is read.
    load(data_file);
    for (int i = 0; i < 3; ++i) fs::resize_file(dir / ("rec" + std::to_string(i) + ".wav"), 2000);
    generate_default_view();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->analysis_view().carrier_view_open(); }, 10000));
    EXPECT_EQ(window->message_box_popup(), nullptr);
}

}  // namespace
}  // namespace brellix::app
