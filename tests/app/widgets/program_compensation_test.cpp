// The built-in passive compensation in the program's window: its first press
// starts the estimate on the loaded recording, the dialog says it is running and
// shows the pair when it arrives.
#include <QLineEdit>

#include "analysis/import_test_support.h"
#include "app/widgets/program_window_fixture.h"
#include "dialogs/widgets/analysis_menu_dialogs.h"
#include "dialogs/widgets/compensation_dialog.h"
#include "recording/band_recording.h"

namespace brellix::app {
namespace {

namespace fs = std::filesystem;

const UtcTime kStart = utc_time(2024, 1, 31, 20);

// 10 s of medium-wave carriers on the 9 kHz raster, recorded through a clock
// 2 ppm fast, imported with a row a second; the data file's path.
std::string imported_fast_clock_band(const fs::path& folder) {
    BandRecording band;
    band.sampling_rate_hz = 192000;
    band.center_frequency_hz = 1000000;
    band.start = kStart;
    band.frames = band.sampling_rate_hz * 10;
    band.clock_error = 2e-6;
    band.noise_rms = 1e-4;
    for (int k = 0; k < 21; ++k) band.carriers.push_back({909000.0 + 9000.0 * k, 0.01, 0.37 * k});
    write_band_recording(folder / "band.wav", band);
    return test::import_a_row_a_second(folder);
}

using ProgramCompensationTest = ProgramWindowTest;

TEST_F(ProgramCompensationTest, TheFirstBuiltInPressSaysTheEstimateRunsAndShowsItsPairWhenItArrives) {
    const fs::path recordings = home / "recordings";
    fs::create_directory(recordings);
    const std::string data_file = imported_fast_clock_band(recordings);
    ASSERT_FALSE(data_file.empty());
    start();
    load(data_file);

    window().on_button_more();
    auto* menu = topmost<dialogs::MenuDialog>();
    ASSERT_NE(menu, nullptr);
    press(menu, "row_3");  // "SDR Sampling Rate Offset Compensation"
    auto* dialog = topmost<dialogs::CompensationDialog>();
    ASSERT_NE(dialog, nullptr);
    auto* status = dialog->findChild<QLabel*>("label_compensation_status");
    ASSERT_NE(status, nullptr);
    auto* absolute = dialog->findChild<QLineEdit*>("edit_offset_abs");
    auto* linear = dialog->findChild<QLineEdit*>("edit_offset_lin");
    EXPECT_EQ(status->text(), "");

    press(dialog, "button_compensation_builtin");
    const ClockCompensation& clock = window().player().clock();
    ASSERT_TRUE(clock.estimate_running());
    EXPECT_EQ(status->text(), "The built-in estimate is running...");
    EXPECT_EQ(absolute->text(), "");

    ASSERT_TRUE(QTest::qWaitFor([&clock] { return !clock.estimate_running(); }, 30000));
    ASSERT_TRUE(clock.builtin()) << box().second;
    // The pair on show is the estimate's, without another press.
    EXPECT_EQ(absolute->text().toStdString(), dialogs::offset_text(clock.builtin()->absolute_hz));
    EXPECT_EQ(linear->text().toStdString(), dialogs::offset_text(clock.builtin()->linear_hz_per_mhz));
    EXPECT_EQ(status->text(), "");
    // The band is narrow: what is measured is the 2 Hz shift in its middle, at 1 MHz.
    EXPECT_NEAR(clock.builtin()->absolute_hz + clock.builtin()->linear_hz_per_mhz, 2.0, 0.6)
        << clock.builtin()->absolute_hz << " " << clock.builtin()->linear_hz_per_mhz;
    ASSERT_TRUE(QTest::qWaitFor([this, dialog] { return topmost<dialogs::CompensationDialog>() == dialog; }, 5000));
    press(dialog, "button_close");
    EXPECT_EQ(clock.mode(), "BUILTIN");
}

}  // namespace
}  // namespace brellix::app
