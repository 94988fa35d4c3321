/*
 * Drives the main window through loading, zooming, moving and rebuilding, and checks grabbed
 * pixels, zoom factors, the image's place and the play marker. The fixture puts an analysis on
 * show; a test then changes zoom, place or contrast, calls the matching reload or align method,
 * and waits for the drawn pieces before it reads pixels. Image positions count up from the view's
 * lower-left corner while widget and image rows count down from the top, so several checks convert
 * between the two.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>
#include <chrono>
#include <thread>

#include "analysis/import_test_support.h"
#include "app/widgets/analysis_window_fixture.h"
#include "app/widgets/image_overlay.h"
#include "app/widgets/main_window.h"
#include "view/widgets/popup_stack.h"
#include "platform/multiprocessing_pool.h"
#include "platform/widgets/qt_scheduler.h"
#include "support/fake_text_renderer.h"
#include "support/temp_dir.h"
#include "view/overview_drawing.h"
#include "view/view_fixtures.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
using MainWindowViewTest = AnalysisWindowTest;

TEST_F(MainWindowViewTest, TheGrabbedWindowShowsTheCarriersWhereTheGeometryPutsThem) {
    show_analysis(carriers_analysis(600));
    ASSERT_TRUE(window->analysis_view().shown());
    // 600 rows: 75, 150, 300 and 600 lines; level 8 is the first with 364.
    EXPECT_EQ(window->zoom_levels().zoom_factor_x(), 1);
    EXPECT_EQ(window->zoom_levels().zoom_factor_y(), 8);
    const ImagePosition home = window->image_position();
    EXPECT_EQ(home.x, 0);
    // y is how far the image's lower edge lies above the view's lower edge, so this value brings
    // the two top edges together. A 600-line image in a 500-pixel view gets 500 - 600 = -100.
    EXPECT_EQ(home.y, view()->height() - window->analysis_view().image_size().height);

    const QImage grabbed = window->grab().toImage();
    QDir().mkpath(BRELLIX_TEST_OUTPUT_DIR);
    grabbed.save(QString(BRELLIX_TEST_OUTPUT_DIR) + "/main_window_carriers.png");
    // y counts up here: y = 0 is widget row height - 1. The grab covers the whole window, so the
    // point is mapped from the view to the window first.
    const auto pixel_at = [&](double x, double y) {
        const QPoint p = view()->mapTo(window.get(), QPoint(static_cast<int>(x), view()->height() - 1 - static_cast<int>(y)));
        return grabbed.pixelColor(p);
    };
    const double y = view()->height() / 2.0;
    for (const double carrier : kCarriers) {
        const auto x = window->conv_frequency_to_x(carrier);
        ASSERT_TRUE(x);
        EXPECT_EQ(window->conv_x_to_frequency(*x), carrier);
        const QColor centre = pixel_at(*x, y);
        EXPECT_EQ(centre, QColor(0, 255, 0)) << carrier;  // the top of the colour scale
        // Between the carriers the slots are at the bottom of the scale.
        const QColor beside = pixel_at(*x + 3 * 7, y);
        EXPECT_LT(beside.red() + beside.green() + beside.blue(), 100) << carrier;
    }
}

TEST_F(MainWindowViewTest, AGeneratedImportLoadedIntoTheWindowShowsItsCarriersWhereTheGeometryPutsThem) {
    // Two minutes of a band of 192 kHz around 1 MHz with carriers on 950 and 1050 kHz.
    test::TempDir dir;
    // 192 kHz around 1000 kHz reaches from 904 to 1096 kHz, so both carriers and the points 20 kHz
    // to each side of them (930 to 1070) lie inside the band.
    BandRecording band;
    band.sampling_rate_hz = 192000;
    band.center_frequency_hz = 1000000;
    band.start = utc_time(2024, 1, 31, 20);
    band.frames = 192000LL * 120;
    band.carriers = {{950000.0, 0.05, 0.0}, {1050000.0, 0.05, 0.0}};
    band.noise_rms = 1e-4;
    write_band_recording(dir / "band.wav", band);
    Generator generator(test::import_parameters("f10k", dir.path().string()), 2);
    ASSERT_TRUE(generator.start().ok());
    const PollResult imported = test::poll_to_end(generator);
    ASSERT_EQ(imported.tag(), "DONE") << imported.text;

    bool loaded = false;
    window->set_on_loaded([&] { loaded = true; });
    window->load_callback(imported.data_file_path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 20000));
    ASSERT_TRUE(window->analysis_view().shown());
    wait_for_pieces();
    const QImage grabbed = window->grab().toImage();
    QDir().mkpath(BRELLIX_TEST_OUTPUT_DIR);
    grabbed.save(QString(BRELLIX_TEST_OUTPUT_DIR) + "/main_window_import.png");

    // A line in the middle of the image, in window pixels.
    const AnalysisView& shown = window->analysis_view();
    // Turns the lower edge, counted from the bottom, into the row of the top edge. A view of 500,
    // y = 50 and an image of 400 give row 50, and the image's middle is then row 250.
    const int image_top = view()->height() - shown.image_position().y - shown.image_size().height;
    const int line = view()->mapTo(window.get(), QPoint(0, image_top + shown.image_size().height / 2)).y();
    const auto brightness = [&](double frequency_khz) {
        const auto x = window->conv_frequency_to_x(frequency_khz);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns
        // one. value_or(0) lets the failed case go on with column 0.
        EXPECT_TRUE(x) << frequency_khz;
        const QColor c = grabbed.pixelColor(view()->mapTo(window.get(), QPoint(static_cast<int>(x.value_or(0)), 0)).x(), line);
        return c.red() + c.green() + c.blue();
    };
    for (const double carrier : {950.0, 1050.0}) {
        EXPECT_GT(brightness(carrier), 200) << carrier;
        EXPECT_LT(brightness(carrier + 20.0), 60) << carrier + 20.0;  // empty slots beside it
        EXPECT_LT(brightness(carrier - 20.0), 60) << carrier - 20.0;
    }
}

TEST_F(MainWindowViewTest, AStretchedLevelPaintsThePixelsOfItsDrawnImage) {
    const auto dc = carriers_analysis(80);
    show_analysis(dc);
    window->zoom_levels().set_factors(3, 8);
    window->reload_screen();
    ASSERT_TRUE(window->analysis_view().shown());
    EXPECT_EQ(window->analysis_view().shown()->stretch, 3);

    const ColorTable colors = make_color_table(highlight_threshold(0, 10, 40));
    const LevelRows rows(dc->analysis_10k.data, 122, ValueScale{0, 40}, 8, CopyDates::half_step_later);
    const OverviewImages drawn = draw_overview_hires(122, rows, colors, 8, {});
    // The list starts at horizontal factor 1, so index 2 is the image for factor 3. Its 122
    // columns of 7 pixels, three times as wide, make 2562 pixels.
    const Image& expected = drawn.images[2];
    ASSERT_EQ(window->analysis_view().image_size().width, expected.width());
    ASSERT_EQ(window->analysis_view().image_size().height, expected.height());
    // Across a tile border, and at the right edge once the image is moved there.
    const struct {
        ImagePosition at;
        // In image pixels from the image's top left, whatever its place in the view. At 2562
        // pixels wide the second area is columns 2472 to 2561.
        QRect area;
    } cases[] = {{window->image_position(), QRect(200, 10, 400, 60)},
                 {{view()->width() - expected.width(), 0}, QRect(expected.width() - 90, 0, 90, 80)}};
    for (const auto& c : cases) {
        // The order matters: a new place can call for pieces that are not drawn yet, so the wait
        // comes after the move and before the reading.
        window->set_image_position(c.at);
        window->align_content();
        wait_for_pieces();
        const QImage painted = window->rendered_image(c.area).convertToFormat(QImage::Format_RGB888);
        for (int y = 0; y < c.area.height(); ++y)
            for (int x = 0; x < c.area.width(); ++x) {
                const Color want = expected.pixel(c.area.x() + x, c.area.y() + y);
                const QColor got = painted.pixelColor(x, y);
                // Stops at the first wrong pixel, as an area holds up to 400 * 60 = 24000 of them.
                // Comparing arrays makes a failure print all three channels.
                ASSERT_EQ((std::array{got.red(), got.green(), got.blue()}), (std::array<int, 3>{want.r, want.g, want.b}))
                    << "at " << c.area.x() + x << "," << c.area.y() + y;
            }
    }
}

// The frequency under the pointer is read before the first turn and must be the same after the
// step in and after the step back out.
TEST_F(MainWindowViewTest, WheelOverTheImageZoomsAroundThePointer) {
    show_analysis(carriers_analysis(2000));  // 250, 500, ... lines: level 2 first
    const double x = 7 * 20 + 3;
    const double y = view()->height() - 101.0;
    const auto frequency = window->conv_x_to_frequency(x);
    const ViewPoint pointer = window_point(x, y);
    turn_wheel(pointer, 120);  // away from the user: in
    EXPECT_EQ(window->zoom_levels().zoom_factor_x(), 2);
    EXPECT_EQ(window->zoom_levels().zoom_factor_y(), 4);
    EXPECT_EQ(window->conv_x_to_frequency(x), frequency);
    EXPECT_EQ(window->analysis_view().image_size().width, 2 * 122 * 7);
    // The strips follow the new zoom and the image's place.
    expect_strips_in_line();
    turn_wheel(pointer, -120);
    EXPECT_EQ(window->zoom_levels().zoom_factor_x(), 1);
    EXPECT_EQ(window->zoom_levels().zoom_factor_y(), 2);
    EXPECT_EQ(window->conv_x_to_frequency(x), frequency);
    // A touchpad's small parts of a notch make one step together, not one each.
    turn_wheel(pointer, 40);
    turn_wheel(pointer, 40);
    // Two parts sum to 80, short of the 120 of a full notch, so the zoom must not move yet. The
    // third part makes it 120.
    EXPECT_EQ(window->zoom_levels().zoom_factor_y(), 2);
    turn_wheel(pointer, 40);
    EXPECT_EQ(window->zoom_levels().zoom_factor_x(), 2);
    EXPECT_EQ(window->zoom_levels().zoom_factor_y(), 4);
}

TEST_F(MainWindowViewTest, AlignKeepsPartOfTheImageInViewAndTheStripsInLine) {
    // Nothing shown: nothing moves, nothing fails.
    window->align_content();
    show_analysis(carriers_analysis(600));
    const int w = window->analysis_view().image_size().width;
    const int h = window->analysis_view().image_size().height;
    const int W = view()->width();
    const int H = view()->height();
    // Each drag goes far past one side and must end with 100 pixels of the image in view. On the
    // left the right edge x + w stops at 100, so x = 100 - w; on the right the left edge stops at
    // W - 100. y follows the same rule, counted from the bottom. The -50 is within range and
    // stays.
    const struct {
        ImagePosition to;
        ImagePosition expected;
    } drags[] = {
        {{5000, -50}, {W - 100, -50}},
        {{-5000, -50}, {100 - w, -50}},
        {{0, 5000}, {0, H - 100}},
        {{0, -5000}, {0, 100 - h}},
    };
    for (const auto& drag : drags) {
        window->set_image_position(drag.to);
        window->align_content();
        EXPECT_EQ(window->image_position(), drag.expected);
        expect_strips_in_line();
    }
    window->clear_labels();
    EXPECT_EQ(window->findChild<QLabel*>("label_status_frequency")->text(), "Ready.");
}

TEST_F(MainWindowViewTest, ThePlayMarkerIsPlacedAtThePlayPositionAndScrolledIntoView) {
    show_analysis(carriers_analysis(600));
    const ImageOverlay* overlay = window->findChild<ImageOverlay*>("image_overlay");
    window->update_player_marker(true);
    EXPECT_TRUE(overlay->state().player_marker_hidden());  // no play position

    // update_player_marker takes the position from these coordinates, so they are set first. The
    // marker's centre must then lie inside the view, which the four bounds below check.
    window->coordinates_player().set(1500.0, at(18, 0) + 590min);
    window->update_player_marker(true);
    ASSERT_FALSE(overlay->state().player_marker_hidden());
    const OverlayPoint centre = overlay->state().player_marker().centre;
    EXPECT_GE(centre.x, 0);
    EXPECT_LT(centre.x, view()->width());
    EXPECT_GE(centre.y, 0);
    EXPECT_LT(centre.y, view()->height());
    EXPECT_EQ(window->conv_x_to_frequency(centre.x), 1500.0);
}

// The progress popup's text while a rebuild runs, then nothing once it is done.
std::string wait_for_rebuild(MainWindow& window) {
    // Popup and text are taken before the wait: qWaitFor runs the event loop, and the popup is
    // gone when the wait succeeds.
    const Popup* popup = window.popups().topmost();
    const auto* label = popup != nullptr ? popup->findChild<QLabel*>("label") : nullptr;
    // Without a popup or label the text is empty, so a caller's comparison fails instead of a null
    // pointer being read.
    const std::string text = label != nullptr ? label->text().toStdString() : "";
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.popups().empty(); }, 5000));
    return text;
}

TEST_F(MainWindowViewTest, AContrastRebuildKeepsZoomPlaceAndStrips) {
    const auto dc = carriers_analysis(2000);
    show_analysis(dc);
    window->zoom_levels().set_factors(2, 4);
    window->reload_screen();
    window->reload_scales();
    window->set_image_position({-100, -200});
    window->align_content();
    wait_for_pieces();
    const ImagePosition before = window->image_position();
    const auto old_image = window->analysis_view().shown()->image;
    // A pixel of the 700 kHz carrier in the middle of the view.
    const int image_top = view()->height() - before.y - window->analysis_view().image_size().height;
    // rendered_image takes image pixels, so the view's middle row is shifted by the image's top.
    // At factor 4 the 2000 rows make 1000 lines; with y = -200 the top is at H - 800, and view row
    // H / 2 is image row 800 - H / 2. Slot 20 at factor 2 covers columns 280 to 293; 286 is near
    // its middle.
    const QRect carrier(7 * 20 * 2 + 6, view()->height() / 2 - image_top, 1, 1);
    const QColor old_carrier = window->rendered_image(carrier).pixelColor(0, 0);
    EXPECT_EQ(old_carrier, QColor(0, 255, 0));

    dc->analysis_10k.contrast = {0.0, 100.0, 200.0};  // the carriers drop below the highlight
    // With false the same analysis is drawn again and zoom and place stay. With true, as in
    // AnalysisChangeTest, the zoom goes back to factor 1 both ways.
    window->on_reload_overview_image(false);
    EXPECT_EQ(wait_for_rebuild(*window), "Loading... 0%");
    ASSERT_TRUE(window->analysis_view().shown());
    EXPECT_NE(window->analysis_view().shown()->image, old_image);
    EXPECT_EQ(window->image_position(), before);
    EXPECT_EQ(window->zoom_levels().zoom_factor_x(), 2);
    EXPECT_EQ(window->zoom_levels().zoom_factor_y(), 4);
    wait_for_pieces();
    // Grey now: the same strong carrier, below the new highlight.
    const QColor grey = window->rendered_image(carrier).pixelColor(0, 0);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    EXPECT_GT(grey.red(), 100);
}

// What a change of analysis hands the player and the carrier views.
struct RecordingPlayer : test::FakePlayerPanel {
    std::vector<double> parameters;
    std::vector<UtcTime> dates;
    // A frequency's settings arriving.
    void set_frequency(std::optional<double> frequency_khz, double, bool) override {
        if (frequency_khz) parameters.push_back(*frequency_khz);
    }
    void radio_date_data(UtcTime date) override { dates.push_back(date); }
};

struct RecordingCarrierViews : test::FakeCarrierViews {
    struct Generator : test::FakeCarrierViewGenerator {
        // Writes into the list of the RecordingCarrierViews that made it, so the numbers can still
        // be read after the generator is gone. That object must outlive its generators.
        explicit Generator(std::vector<int>& recorded) : limits(recorded) {}
        void set_max_threads(int max_threads) override { limits.push_back(max_threads); }
        std::vector<int>& limits;
    };
    std::unique_ptr<CarrierViewGenerator> create_generator(SharedDataContainer, const ViewGeometry*,
                                                           nlohmann::ordered_json&) override {
        return std::make_unique<Generator>(limits);
    }
    std::vector<int> limits;
};

struct AnalysisChangeTest : AnalysisWindowTest {
    RecordingPlayer player;
    std::shared_ptr<RecordingCarrierViews> carrier_views = std::make_shared<RecordingCarrierViews>();
    // Hands over the recording fakes as plain pointers, so this fixture stays their owner. The
    // stored 3 is the worker limit the generator must receive.
    void add_services(MainWindowServices&) override {
        fakes.player_panel = &player;
        fakes.carrier_views = carrier_views.get();
        store.entries["max_threads"] = 3;
    }
};

TEST_F(AnalysisChangeTest, AChangeOfAnalysisStartsAtTheSmallestImageAndItsStoredPlayPosition) {
    auto info = std::make_unique<InfoData>();
    const UtcTime played = at(18, 0) + 1500min;
    info->set_player_data(1500.0, played, "analysis_10k");
    show_analysis(carriers_analysis(2000), std::move(info));
    window->zoom_levels().set_factors(3, 8);
    window->reload_screen();
    window->reload_scales();

    window->on_reload_overview_image(true);
    wait_for_rebuild(*window);
    EXPECT_EQ(window->zoom_levels().zoom_factor_x(), 1);
    EXPECT_EQ(window->zoom_levels().zoom_factor_y(), 1);
    expect_strips_in_line();
    EXPECT_EQ(window->coordinates_player().frequency_khz(), 1500.0);
    EXPECT_EQ(window->coordinates_player().date(), played);
    const auto* overlay = window->findChild<ImageOverlay*>("image_overlay");
    ASSERT_FALSE(overlay->state().player_marker_hidden());
    EXPECT_EQ(window->conv_x_to_frequency(overlay->state().player_marker().centre.x), 1500.0);
    // The player gets the frequency and the date; nothing plays.
    EXPECT_EQ(player.parameters, std::vector<double>{1500.0});
    EXPECT_EQ(player.dates, std::vector<UtcTime>{played});
    // A new carrier-view generator, within the worker limit.
    EXPECT_EQ(carrier_views->limits, std::vector<int>{3});
}

TEST_F(MainWindowViewTest, AFailedRebuildSaysSoAndKeepsTheImage) {
    const auto dc = carriers_analysis(100);
    show_analysis(dc);
    const auto old_image = window->analysis_view().shown()->image;
    // Without contrast values the rebuild fails. It has to report that in a box and leave the
    // shown image in place.
    dc->analysis_10k.contrast = {};
    window->on_reload_overview_image(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->message_box_popup() != nullptr; }, 5000));
    EXPECT_EQ(window->message_box_popup()->options().title.toStdString(), "Error");
    ASSERT_TRUE(window->analysis_view().shown());
    EXPECT_EQ(window->analysis_view().shown()->image, old_image);
}

// reload_screen picks the place in a fixed order: the present one if keep_pos is true, else the
// given position, else home. For an image 50 high, home is the view height minus 50.
TEST_F(MainWindowViewTest, TheImagesPlaceFollowsKeepPosNewPosOrHome) {
    window->set_loaded_data(carriers_analysis(10), std::make_unique<InfoData>(), "analysis_10k");
    // A hand-made result with a single level of 70 by 50 pixels, so the places can be checked
    // without running a drawing job.
    OverviewDone done;
    done.table[{1, 1}] = std::make_shared<const Image>(70, 50);
    done.zoom_x_levels = {1};
    done.zoom_y_levels = {1};
    window->take_overview_done(std::move(done));
    // Nothing was on show: keep_pos keeps (0, 0), not the home position.
    window->reload_screen(true);
    EXPECT_EQ(window->image_position(), (ImagePosition{0, 0}));
    window->reload_screen(false, ImagePosition{30, 40});
    EXPECT_EQ(window->image_position(), (ImagePosition{30, 40}));
    window->reload_screen(true, ImagePosition{5, 5});  // the old place wins
    EXPECT_EQ(window->image_position(), (ImagePosition{30, 40}));
    window->reload_screen();
    EXPECT_EQ(window->image_position(), (ImagePosition{0, view()->height() - 50}));
    // No clamping here: that is align_content's.
    window->reload_screen(false, ImagePosition{-5000, 9000});
    EXPECT_EQ(window->image_position(), (ImagePosition{-5000, 9000}));
}

}  // namespace
}  // namespace brellix::app
