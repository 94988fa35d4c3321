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
    return builder.build("analysis_10k");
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
    void show_analysis(std::shared_ptr<DataContainer> dc, std::unique_ptr<InfoData> info = std::make_unique<InfoData>()) {
        window->set_loaded_data(std::move(dc), std::move(info), "analysis_10k");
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
