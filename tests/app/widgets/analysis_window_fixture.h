#pragma once
// A main window on the offscreen platform with an analysis on show: 500 .. 1710
// kHz in 10 kHz slots, one row a minute, and two carriers far above the
// contrast's top. Tests that need more of the window's services set them in
// add_services.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <chrono>
#include <thread>

#include "app/fake_window_seams.h"
#include "app/memory_preferences.h"
#include "app/widgets/main_window.h"
#include "platform/multiprocessing_pool.h"
#include "platform/widgets/qt_scheduler.h"
#include "support/fake_text_renderer.h"
#include "view/view_fixtures.h"

namespace brellix::app {

using test::at;

// The analysis of the view tests: 500 .. 1710 kHz in 10 kHz slots, one row a
// minute for `rows` minutes, and two carriers (700 and 1500 kHz) far above the
// contrast's top; every other slot sits at the bottom.
inline constexpr double kCarriers[] = {700.0, 1500.0};

inline std::shared_ptr<DataContainer> carriers_analysis(int rows) {
    test::AnalysisBuilder builder;
    builder.raster(500, 1710, 10).contrast(0, 10, 40);
    for (int k = 0; k < rows; ++k) {
        std::vector<float> snr(static_cast<std::size_t>(builder.channels()), -20.0f);
        for (const double carrier : kCarriers) snr[static_cast<std::size_t>((carrier - 500) / 10)] = 60.0f;
        builder.row(at(18, 0) + k * std::chrono::minutes(1), false, snr);
    }
    auto dc = builder.build("analysis_10k");
    // One recording at 2 MHz around 1105 kHz under the rows, so that a point plays.
    dc->sampling_rate_hz = 2000000;
    dc->center_frequency_hz = 1105000;
    FileInfo& recording = dc->file_list.front();
    recording.frames = (dc->file_list.back().date - recording.date).count() * 2;
    dc->date_begin = recording.date;
    dc->date_end = dc->file_list.back().date;
    return dc;
}

struct AnalysisWindowTest : ::testing::Test {
    MemoryPreferences store;
    test::FakeWindowSeams fakes;
    QtScheduler scheduler;
    RenderPool render_pool{2};
    RenderPoolJobs pool{render_pool};
    std::unique_ptr<MainWindow> window;

    void SetUp() override {
        MainWindowServices s;
        s.preferences = &store;
        s.scheduler = &scheduler;
        s.minimum_late_startup = std::chrono::milliseconds(0);
        s.get_version = [] { return UpdateCheckResult{"VERSION", 1, {}}; };
        s.overview_pool = &pool;
        s.scale_font = std::make_shared<test::FakeTextRenderer>(12);
        store.entries["win_size"] = {1300, 860};
        // No question about update checks over the pictures.
        store.entries["update_check"] = "no";
        add_services(s);
        window = std::make_unique<MainWindow>(std::move(s), fakes.seams());
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->started(); }, 5000));
    }

    // Set fakes' entries or services before the window is made.
    virtual void add_services(MainWindowServices&) {}

    // The load's road without the file: data set, build, first zoom, redraw.
    void show_analysis(std::shared_ptr<DataContainer> dc, std::unique_ptr<InfoData> info = std::make_unique<InfoData>(),
                       std::string analysis_name = "analysis_10k") {
        window->set_loaded_data(std::move(dc), std::move(info), std::move(analysis_name));
        ASSERT_TRUE(window->start_overview_build());
        const auto first = window->zoom_after_load();
        OverviewPollResult result = window->poll_overview_build(first);
        for (int i = 0; i < 5000 && std::holds_alternative<OverviewWait>(result); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            result = window->poll_overview_build(first);
        }
        ASSERT_TRUE(std::holds_alternative<OverviewDone>(result));
        window->take_overview_done(std::get<OverviewDone>(std::move(result)));
        window->zoom_levels().set_factors(first.first, first.second);
        window->reload_screen();
        window->reload_scales();
        window->align_content();
        // The other levels arrive by themselves.
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->data_image_table()->complete(); }, 5000));
        wait_for_pieces();
    }

    // Every tile and strip piece the view asked for has come in and been painted.
    void wait_for_pieces() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->view_pieces_pending(); }, 5000));
        QApplication::processEvents();
    }

    // The strips as painted stand beside the image: the frequency strips' label
    // lines (every 100 kHz of the 10 kHz raster, full height) over their channels'
    // columns, and the time strips' ticks beside their image lines.
    void expect_strips_in_line() {
        wait_for_pieces();
        const AnalysisView& shown = window->analysis_view();
        ASSERT_TRUE(shown.shown());
        const int zoom_x = shown.zoom().zoom_factor_x();
        const int image_x = shown.image_position().x;
        const QImage top = window->scale_strip(StripSide::top)->grab().toImage();
        std::vector<int> lines, expected;
        for (int x = 0; x < top.width(); ++x) {
            bool white = true;
            for (int y = 0; y < top.height() && white; ++y) white = top.pixelColor(x, y) == QColor(Qt::white);
            if (white) lines.push_back(x);
        }
        for (int khz = 500; khz <= 1700; khz += 100)
            for (int o = 0; o < zoom_x; ++o) {
                const int x = image_x + (7 * (khz - 500) / 10 + 3) * zoom_x + o;
                if (x >= 0 && x < top.width()) expected.push_back(x);
            }
        EXPECT_EQ(lines, expected) << "frequency strip at image x " << image_x;

        const int zoom_y = shown.zoom().zoom_factor_y();
        const Image whole = shown.geometry()->get_scale_left_right(StripSide::left, 50, zoom_y, {});
        const QImage left = window->scale_strip(StripSide::left)->grab().toImage();
        const int strip_top = left.height() - shown.image_position().y - whole.height();
        std::vector<int> ticks, expected_ticks;
        for (const int row : test::full_rows(whole, colors::white))
            if (strip_top + row >= 0 && strip_top + row < left.height()) expected_ticks.push_back(strip_top + row);
        for (int y = 0; y < left.height(); ++y) {
            bool white = true;
            for (int x = 0; x < left.width() && white; ++x) white = left.pixelColor(x, y) == QColor(Qt::white);
            if (white) ticks.push_back(y);
        }
        EXPECT_EQ(ticks, expected_ticks) << "time strip at image y " << shown.image_position().y;
    }

    QWidget* view() const { return window->findChild<QWidget*>("image_container_abs"); }

    // A point of the image view (y upward) in window pixels (y upward).
    ViewPoint window_point(double x, double y) const {
        const QPoint p = view()->mapTo(window.get(), QPoint(static_cast<int>(x), view()->height() - 1 - static_cast<int>(y)));
        return {static_cast<double>(p.x()), static_cast<double>(window->height() - 1 - p.y())};
    }

    void turn_wheel(ViewPoint window_pos, int delta) {
        const QPoint local = view()->mapFrom(window.get(), QPoint(static_cast<int>(window_pos.x),
                                                                  window->height() - 1 - static_cast<int>(window_pos.y)));
        QWheelEvent wheel(local, view()->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view(), &wheel);
        QApplication::processEvents();
    }
};

}  // namespace brellix::app
