// The window as the program makes it, tried as a DXer would: the overview stays
// in view while panels open and the window is resized, the read-out follows a
// drag, the player panel forgets a file that is loaded no more, the time-skip
// captions keep the panel's font, the multi-file list shows underscores, and a
// carrier view that fails on a cut-short recording says which and why, and a
// stored carrier view keeps its time strips beside its lines when the wheel zooms it;
// loading one file again and again, and closing a view, leave nothing behind.

#include <malloc.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPushButton>
#include <filesystem>
#include <numbers>

#include "app/widgets/hosted_panel_fixture.h"
#include "carrierview/carrier_view_texts.h"
#include "view/analysis_interface.h"
#include "app/widgets/image_overlay.h"
#include "app/widgets/program_window/program_window_fixture.h"
#include "view/view_fixtures.h"
#include "dialogs/widgets/file_browser_dialog.h"
#include "dialogs/widgets/import_dialog.h"
#include "dialogs/widgets/multi_file_dialog.h"
#include "platform/debug.h"
#include "player/widgets/bandpass_widget.h"
#include "player/widgets/panel_buttons.h"
#include "recording/sdr_wav_header.h"
#include "support/bench_support.h"
#include "support/iq_recording.h"
#include "view/widgets/toggle_row.h"

namespace brellix::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The rows of `image` from `from` on, for `rows` rows.
QImage rows_of(const QImage& image, int from, int rows) { return image.copy(0, from, image.width(), rows); }

// How many pixels of `image` are not black.
int lit_pixels(const QImage& image) {
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != 0) ++lit;
    return lit;
}

// How many pixels two images of the same size differ in.
int differing_pixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++differing;
    return differing;
}

QImage grabbed(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

void press(const QWidget* parent, const char* id) {
    auto* button = parent->findChild<QPushButton*>(id);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

constexpr std::int64_t kNightRate = 8000;
constexpr double kNightChannelKhz = 1000.0;
UtcTime night_at(int minute, int second = 0) { return utc_time(2024, 1, 15, 22, minute, second); }

struct ProgramWindow : ProgramWindowTest {
    // Thirty seconds of three AM stations and a carrier, imported: the data file.
    fs::path stations() {
        const std::string path = imported_stations(home.path());
        EXPECT_FALSE(path.empty());
        return path;
    }

    // Three recordings of 125 s of a carrier 3 Hz above 1000 kHz from 22:00 UTC,
    // and the data file of their analysis.
    fs::path night() {
        const fs::path folder = home / "night";
        fs::create_directories(folder);
        const std::vector<UtcTime> starts = {night_at(0), night_at(2, 5), night_at(4, 10)};
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const double offset = 125.0 * static_cast<double>(i);
            test::write_iq_recording(folder / ("rec" + std::to_string(i) + ".wav"), kNightRate, 125 * kNightRate,
                                     1'000'000, starts[i], [offset](double t) {
                                         return std::polar(16000.0, 2.0 * std::numbers::pi * 3.0 * (t + offset));
                                     },
                                     "PCM_16");
        }
        test::SyntheticDataFile file;
        file.analysis_name = "analysis_10k";
        file.channels = 3;
        file.khz_first = 990;
        file.khz_step = 10;
        file.rows = 25;
        file.row_date = [](int row) { return night_at(0) + row * 15s; };
        file.recording_starts = starts;
        file.end = night_at(6, 15);
        file.general = {{"import_path", folder.string()},
                        {"source_file_format", SdrWavHeader((folder / "rec0.wav").string()).format.value_or("")},
                        {"qth_name", "Home"}, {"sampling_rate_hz", kNightRate}, {"center_frequency_hz", 1'000'000},
                        {"num_iq_channels", 1}, {"calibration_method", "OFF"}, {"have_calibration", false},
                        {"num_gaps", 0}};
        file.hidden_channels_khz = nlohmann::ordered_json::array();
        const fs::path path = folder / "night.brx";
        test::write_synthetic_data_file(path, file);
        return path;
    }

    // The carrier view of 1000 kHz asked for from the image's menu, generated with
    // the dialog's values (those kept from the last time).
    static void generate_carrier_view(MainWindow& window) {
        const auto x = window.conv_frequency_to_x(kNightChannelKhz);
        ASSERT_TRUE(x);
        const double y = window.analysis_view().image_position().y + window.analysis_view().image_size().height / 2.0;
        QTest::mouseClick(image_area(window), Qt::RightButton, {}, at_view(window, *x, y));
        Popup* menu = window.overview_owner();
        ASSERT_NE(menu, nullptr);
        QPushButton* entry = button_with_text(menu, "High resolution carrier view");
        ASSERT_NE(entry, nullptr);
        QTest::mouseClick(entry, Qt::LeftButton);
        Popup* dialog = window.popups().topmost();
        ASSERT_NE(dialog, nullptr);
        auto* generate = dialog->content()->findChild<QPushButton*>("button_generate_foreground");
        ASSERT_NE(generate, nullptr);
        QTest::mouseClick(generate, Qt::LeftButton);
    }
};

// ---- what was in view stays in view ----

TEST_F(ProgramWindow, TheOverviewStaysWhereItWasWhenAPanelOpensOrTheWindowIsResized) {
    mode.start_file = stations().string();
    run([&](MainWindow& window) {
        ASSERT_TRUE(wait_loaded(window, 1));
        ASSERT_TRUE(window.analysis_view().shown());
        ASSERT_TRUE(wait_for_pieces(window));
        QWidget* area = image_area(window);
        const QImage before = grabbed(area);
        // The image is there: its lines and carriers light the area's top.
        ASSERT_GT(lit_pixels(rows_of(before, 0, 100)), 1000);

        // The logbook's row opens below the view: the area shrinks at its lower edge.
        QTest::mouseClick(window.widgets().button_logbook, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return area->height() < before.height() - 100; }, 5000));
        ASSERT_TRUE(wait_for_pieces(window));
        const QImage with_logbook = grabbed(area);
        save_artefact(window.grab().toImage(), "program_window_logbook_open.png");
        EXPECT_EQ(differing_pixels(with_logbook, rows_of(before, 0, with_logbook.height())), 0)
            << "the overview moved when the logbook opened";

        // Closed again, the area is as it was.
        QTest::mouseClick(window.widgets().button_logbook, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return area->height() == before.height(); }, 5000));
        ASSERT_TRUE(wait_for_pieces(window));
        EXPECT_EQ(differing_pixels(grabbed(area), before), 0) << "the overview moved when the logbook closed";

        // A smaller window, then the old size again.
        const QSize size = window.size();
        window.resize(size.width() - 200, size.height() - 300);
        ASSERT_TRUE(QTest::qWaitFor([&] { return area->height() < before.height() - 200; }, 5000));
        ASSERT_TRUE(wait_for_pieces(window));
        const QImage smaller = grabbed(area);
        save_artefact(window.grab().toImage(), "program_window_smaller.png");
        EXPECT_EQ(differing_pixels(smaller, before.copy(0, 0, smaller.width(), smaller.height())), 0)
            << "the overview moved when the window became smaller";
        window.resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return area->height() == before.height(); }, 5000));
        ASSERT_TRUE(wait_for_pieces(window));
        EXPECT_EQ(differing_pixels(grabbed(area), before), 0) << "the overview moved when the window grew";
    });
}

// ---- the read-out after a drag ----

TEST_F(ProgramWindow, AfterADragTheReadOutAndTheCrosshairStandAtThePointer) {
    mode.start_file = stations().string();
    run([&](MainWindow& window) {
        ASSERT_TRUE(wait_loaded(window, 1));
        ASSERT_TRUE(wait_for_pieces(window));
        QWidget* area = image_area(window);
        const auto centre = window.conv_frequency_to_x(970);
        ASSERT_TRUE(centre);
        const double y = window.analysis_view().image_position().y + window.analysis_view().image_size().height / 2.0;
        const QPoint from = at_view(window, *centre, y);
        // A drag of three channels to the right, one channel (7 pixels) a move.
        const int channel = 7 * window.zoom_levels().zoom_factor_x();
        QTest::mousePress(area, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 3; ++step) QTest::mouseMove(area, from + QPoint(step * channel, 0));
        ASSERT_TRUE(window.pointer_press().dragging());
        const QPoint to = from + QPoint(3 * channel, 0);
        QTest::mouseRelease(area, Qt::LeftButton, {}, to);
        ASSERT_FALSE(window.pointer_press().dragging());

        // The image moved with the pointer: 970 kHz is under it again.
        const double pointer_x = to.x();
        EXPECT_EQ(window.conv_x_to_frequency(pointer_x), 970.0);
        EXPECT_EQ(window.widgets().label_status_frequency->text().toStdString(), "970 kHz");
        const auto* overlay = window.findChild<ImageOverlay*>("image_overlay");
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->state().crosshair_v().from.x, window.conv_frequency_to_x(970).value());
    });
}

// ---- the band-pass editor under the pointer ----

// The window hands the editor nothing: the editor's own widget follows the pointer
// over it (its hover hints) and lets go when the pointer leaves, while the
// window's read-out makes way for it.
TEST_F(ProgramWindow, TheBandPassEditorFollowsThePointerOverItAndLetsGoOffIt) {
    mode.start_file = stations().string();
    run([&](MainWindow& window) {
        ASSERT_TRUE(wait_loaded(window, 1));
        player::PlayerWidget& panel = player_widget(window);
        // The editor's class has no meta-object of its own: found by its type.
        player::BandpassWidget* editor_widget = nullptr;
        for (QWidget* widget : panel.findChildren<QWidget*>())
            if (auto* found = dynamic_cast<player::BandpassWidget*>(widget)) editor_widget = found;
        ASSERT_NE(editor_widget, nullptr);
        const player::BandpassEditor& editor = panel.editor();
        ASSERT_TRUE(wait_for_pieces(window));
        QWidget* area = image_area(window);
        const auto x = window.conv_frequency_to_x(970);
        ASSERT_TRUE(x);
        const QPoint on_image = at_view(window, *x, window.analysis_view().image_position().y +
                                                        window.analysis_view().image_size().height / 2.0);
        const auto& frequency = *window.widgets().label_status_frequency;

        QTest::mouseMove(area, on_image);
        EXPECT_EQ(frequency.text().toStdString(), "970 kHz");
        EXPECT_FALSE(editor.trace().show_hints());

        QTest::mouseMove(editor_widget, editor_widget->rect().center());
        EXPECT_TRUE(editor.trace().show_hints());
        EXPECT_EQ(frequency.text().toStdString(), "Ready.");

        QTest::mouseMove(area, on_image);
        EXPECT_FALSE(editor.trace().show_hints());
        EXPECT_EQ(editor_widget->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(frequency.text().toStdString(), "970 kHz");
    });
}

// ---- the player panel after Load of another file ----

TEST_F(ProgramWindow, LoadingAnotherFileClearsThePlayerPanelsReadOutsAndKeepsItsSettings) {
    const fs::path first = stations();
    const fs::path second = home / "second.brx";
    fs::copy_file(first, second);
    mode.start_file = first.string();
    ASSERT_TRUE(preferences->update("csv_folder", home.path().string()));
    run([&](MainWindow& window) {
        ASSERT_TRUE(wait_loaded(window, 1));
        ASSERT_TRUE(wait_for_pieces(window));
        player::PlayerWidget& panel = player_widget(window);
        const auto label = [&](const char* id) { return panel.findChild<QLabel*>(id)->text().toStdString(); };
        // USB, and a play point on 1020 kHz.
        QTest::mouseClick(panel.findChild<ToggleRow*>("demodulator_box")->button(4), Qt::LeftButton);
        ASSERT_EQ(panel.panel().demodulator(), "USB");
        const auto x = window.conv_frequency_to_x(1020);
        const auto y = window.conv_date_to_y(kStationsStart + 5s);
        ASSERT_TRUE(x && y);
        QTest::mouseClick(image_area(window), Qt::LeftButton, {}, at_view(window, *x, *y));
        // Played: the channel, the play time, a spectrum and carrier lines are shown.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !label("label_time").empty() && panel.editor().trace().points().size() > 2 &&
                       panel.carrier().line_count() > 0;
            },
            20000));
        EXPECT_NE(label("label_frequency").find("1020"), std::string::npos) << label("label_frequency");
        save_artefact(window.grab().toImage(), "program_window_playing.png");

        // Load, the other file.
        QTest::mouseClick(window.widgets().button_load, Qt::LeftButton);
        auto* browser = topmost<dialogs::FileBrowserDialog>(window);
        ASSERT_NE(browser, nullptr);
        auto* listing = browser->findChild<QListWidget*>("filechooser");
        const auto items = listing->findItems("second.brx", Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        const QPoint at = listing->visualItemRect(items[0]).center();
        QTest::mouseClick(listing->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(listing->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(wait_loaded(window, 2)) << box_text(window);
        ASSERT_EQ(fs::path(*window.loaded_data()->load_path), second);
        // Stray reports of the old playback would come within a poll or two.
        QTest::qWait(1500);

        EXPECT_FALSE(receiver->is_radio_playing());
        EXPECT_EQ(label("label_frequency"), "");
        EXPECT_EQ(label("label_time"), "");
        EXPECT_EQ(label("label_lock_mark"), "");
        EXPECT_LE(panel.editor().trace().points().size(), 2u);  // the trace lies flat at the bottom
        EXPECT_EQ(panel.carrier().line_count(), 0);
        EXPECT_EQ(panel.panel().channel_khz(), std::nullopt);
        EXPECT_EQ(panel.panel().date(), std::nullopt);
        // Its settings stay.
        EXPECT_EQ(panel.panel().demodulator(), "USB");
        EXPECT_EQ(window.demodulator(), "USB");
        save_artefact(window.grab().toImage(), "program_window_after_load.png");
    });
}

// ---- a time-skip caption after its loop ----

// The rows and columns of a button's caption: the pixels that differ much from
// the button's face, inside its frame.
QRect caption_box(const QImage& button) {
    const QRgb face = button.pixel(button.width() / 2, 4);
    const auto far = [face](QRgb c) {
        return std::abs(qRed(c) - qRed(face)) + std::abs(qGreen(c) - qGreen(face)) + std::abs(qBlue(c) - qBlue(face)) > 150;
    };
    QRect box;
    for (int y = 3; y < button.height() - 3; ++y)
        for (int x = 3; x < button.width() - 3; ++x)
            if (far(button.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(ProgramWindow, ATimeSkipCaptionKeepsThePanelFontAfterItsLoop) {
    set_scaling("2");
    mode.start_file = stations().string();
    run([&](MainWindow& window) {
        ASSERT_TRUE(wait_loaded(window, 1));
        ASSERT_TRUE(wait_for_pieces(window));
        player::PlayerWidget& panel = player_widget(window);
        auto* plus5 = panel.findChild<player::SkipButton*>("timeskip_p1");
        auto* minus5 = panel.findChild<player::SkipButton*>("timeskip_n1");
        ASSERT_TRUE(plus5 && minus5);
        const QRect before = caption_box(grabbed(plus5));
        ASSERT_FALSE(before.isEmpty());
        // 14 dp at scaling 2: digits over 14 pixels high.
        ASSERT_GT(before.height(), 14);

        const auto x = window.conv_frequency_to_x(1020);
        const auto y = window.conv_date_to_y(kStationsStart + 5s);
        ASSERT_TRUE(x && y);
        QTest::mouseClick(image_area(window), Qt::LeftButton, {}, at_view(window, *x, *y));
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.panel().date().has_value(); }, 20000));

        // A right click sets up the loop, a second one ends it.
        QTest::mouseClick(plus5, Qt::RightButton);
        ASSERT_TRUE(plus5->loop_marked());
        const QImage marked = grabbed(plus5);
        save_artefact(marked, "program_window_skip_marked.png");
        EXPECT_EQ(caption_box(marked).height(), before.height());
        // The marked button's face is blue.
        const QColor face = marked.pixelColor(marked.width() / 2, 4);
        EXPECT_GT(face.blue(), face.red() + 40) << face.name().toStdString();
        QTest::mouseClick(plus5, Qt::RightButton);
        ASSERT_FALSE(plus5->loop_marked());
        QApplication::processEvents();

        const QImage after = grabbed(plus5);
        save_artefact(window.grab().toImage(), "program_window_skip_after_loop.png");
        EXPECT_EQ(caption_box(after), before) << "the caption changed its size";
        EXPECT_EQ(caption_box(after).height(), caption_box(grabbed(minus5)).height());
        EXPECT_EQ(plus5->font().pixelSize(), dp_int(14));
    });
}

// ---- the multi-file list ----

TEST_F(ProgramWindow, TheMultiFileListShowsTheUnderscoresOfRecordingNames) {
    const fs::path recordings = home / "recordings";
    fs::create_directories(recordings);
    test::write_quiet_recording(recordings / "demo_band_1.wav", utc_time(2024, 3, 1, 20, 0), 5);
    ASSERT_TRUE(preferences->update("import_path", recordings.string()));
    run([&](MainWindow& window) {
        QTest::mouseClick(window.widgets().button_import, Qt::LeftButton);
        auto* dialog = topmost<dialogs::ImportDialog>(window);
        ASSERT_NE(dialog, nullptr);
        press(dialog, "button_select");
        auto* browser = topmost<dialogs::FileBrowserDialog>(window);
        ASSERT_NE(browser, nullptr);
        press(browser, "button_list");
        auto* list = topmost<dialogs::MultiFileDialog>(window);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->lines().size(), 1u);
        dialogs::RecordingLine* line = list->lines()[0];
        save_artefact(window.grab().toImage(), "program_window_multi_file_list.png");

        const QImage image = grabbed(line);
        save_artefact(image, "program_window_multi_file_line.png");
        const QString text = line->text();
        const int underscore = text.indexOf("demo_band") + 4;
        ASSERT_EQ(text[underscore], u'_');
        const QFontMetrics metrics(line->font());
        // Ink is what differs from the line's grey ground.
        const QRgb ground = image.pixel(image.width() - 1, 0);
        const auto ink_in = [&](int from_x, int to_x) {
            int ink = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = from_x; x < to_x; ++x) {
                    const QRgb c = image.pixel(x, y);
                    if (std::abs(qRed(c) - qRed(ground)) + std::abs(qGreen(c) - qGreen(ground)) +
                            std::abs(qBlue(c) - qBlue(ground)) > 150)
                        ++ink;
                }
            return ink;
        };
        const int left = metrics.horizontalAdvance(text.left(underscore));
        const int right = metrics.horizontalAdvance(text.left(underscore + 1));
        // The underscore's own cell, less a pixel at each side for its neighbours.
        EXPECT_GE(ink_in(left + 1, right - 1), right - left - 3) << "no underscore drawn between \"demo\" and \"band\"";
        // And the letters are there too.
        EXPECT_GT(ink_in(metrics.horizontalAdvance(text.left(underscore - 4)), left), 10);
    });
}

// ---- a carrier view that fails on a recording cut short ----

TEST_F(ProgramWindow, ACarrierViewThatFailsOnARecordingCutShortSaysWhichAndWhyInLinesThatFit) {
    // Debug output is decided at its first use in the process (ctest runs each
    // test in a process of its own).
    ::setenv("BRELLIXDEBUG", "1", 1);
    ASSERT_TRUE(preferences->update("carrier_view_parameters", {{"resolution_hz", 1}, {"resolution_seconds", 5},
                                                                {"bandwidth_hz", 400}, {"marker_width", 4}}));
    const fs::path data_file = night();
    // The second recording loses its second half after the import.
    const fs::path cut = data_file.parent_path() / "rec1.wav";
    fs::resize_file(cut, fs::file_size(cut) / 2);
    mode.start_file = data_file.string();
    testing::internal::CaptureStdout();
    run([&](MainWindow& window) {
        ASSERT_TRUE(wait_loaded(window, 1));
        ASSERT_TRUE(wait_for_pieces(window));
        generate_carrier_view(window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.message_box_popup() != nullptr; }, 30000));
        Popup* box = window.message_box_popup();
        save_artefact(window.grab().toImage(), "program_window_carrier_view_failed.png");
        EXPECT_EQ(box->options().title.toStdString(), "Carrier view generation failed");
        EXPECT_EQ(box_text(window),
                  "The carrier view could not be made from the recording\n"
                  "rec1.wav\n"
                  "It ends before the samples that the data file names:\n"
                  "the recording may have been cut short or replaced.");
        // Every line fits in the box as it stands, without a break of its own.
        const auto* label = box->findChild<QLabel*>("message_box_text");
        for (const QString& line : label->text().split('\n'))
            EXPECT_LT(label->fontMetrics().horizontalAdvance(line), label->width()) << line.toStdString();
        EXPECT_FALSE(window.analysis_view().carrier_view_open());
        QTest::mouseClick(box->findChild<QPushButton*>("message_box_button1"), Qt::LeftButton);
    });
    const std::string output = testing::internal::GetCapturedStdout();
    ::unsetenv("BRELLIXDEBUG");
    // The trace is in the debug output.
    if (debug::enable_debug_output()) {
        const auto trace = output.find("Crash in process _worker_func\nbrellix::");
        ASSERT_NE(trace, std::string::npos) << output;
        EXPECT_NE(output.find("rec1.wav at byte", trace), std::string::npos) << output;
    }
}

// ---- a stored carrier view zoomed by the wheel ----

// 161 lines 5 s apart from 22:00:10 (the last at 22:13:30), 100 bins of 1 Hz.
constexpr int kStoredLines = 161;
UtcTime stored_line_date(int line) { return night_at(0, 10) + line * 5s; }

TEST_F(ProgramWindow, AZoomedCarrierViewKeepsItsTimeStripsBesideItsLines) {
    const fs::path data_file = night();
    store_carrier_view(data_file, kNightChannelKhz, stored_line_date(0), kStoredLines);
    mode.start_file = data_file.string();
    const ScaleFont font = open_scale_font();
    ASSERT_TRUE(font.error.empty()) << font.error;
    run([&](MainWindow& window) {
        ASSERT_TRUE(wait_loaded(window, 1));
        ASSERT_TRUE(wait_for_pieces(window));
        QWidget* area = image_area(window);
        const AnalysisView& view = window.analysis_view();

        // Chosen from the list of stored views: it opens at zoom 1, at its home place.
        const auto open_view = [&] {
            ASSERT_NO_FATAL_FAILURE(open_stored_carrier_view(window, "1000"));
            ASSERT_EQ(view.zoom().zoom_factor_y(), 1);
        };
        // A notch of the wheel turned away from the user: one step in.
        const auto wheel_in = [&](QPoint at) {
            QWheelEvent wheel(at, area->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(area, &wheel);
            QApplication::processEvents();
        };

        struct Case {
            const char* name;
            // Where the pointer turns the wheel, in the area's Qt pixels.
            std::function<QPoint()> pointer;
        };
        const Case cases[] = {
            {"over the middle of the image",
             [&] {
                 return at_view(window, view.image_position().x + view.image_size().width / 2.0,
                                view.image_position().y + view.image_size().height / 2.0);
             }},
            // The view is shorter than the area: the empty part below it. The
            // point under the pointer stays there, so the image goes up until
            // the last 100 rows are left in view.
            {"below the image", [&] { return at_view(window, area->width() / 2.0, 150); }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            open_view();
            for (int notch = 0; notch < 2; ++notch) wheel_in(c.pointer());
            ASSERT_EQ(view.zoom().zoom_factor_y(), 3);
            ASSERT_TRUE(wait_for_pieces(window));
            const QImage grab = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
            save_artefact(grab, std::string("program_window_carrier_view_zoomed_") +
                                    (c.name[0] == 'o' ? "over" : "below") + ".png");

            // The image's rows in the window: from the first to the last with orange
            // in the image area (the crosshair crosses it), three per line; it
            // reaches past the area's upper edge or lies whole in it.
            const QRect image_rect(area->mapTo(&window, QPoint(0, 0)), area->size());
            std::vector<int> image_rows;
            for (int y = image_rect.top(); y <= image_rect.bottom(); ++y)
                for (int x = image_rect.left(); x <= image_rect.right(); ++x)
                    if (QColor(grab.pixel(x, y)) == QColor(255, 144, 63)) {
                        image_rows.push_back(y);
                        break;
                    }
            ASSERT_GE(image_rows.size(), 100u);
            const int image_height = kStoredLines * 3;
            const int image_top = image_rows.back() - image_height + 1;
            ASSERT_TRUE(image_top == image_rows.front() || image_rows.front() == image_rect.top());

            // Twelve lines a minute, 36 rows: a tick every minute (the finest rate
            // whose ticks stand at least 30 rows apart), the first on the first
            // line, whose minute is a whole one; labelled 22:00 to 22:13.
            struct Tick {
                int row;
                std::string label;
            };
            std::vector<Tick> ticks_in_view;
            for (int minute = 0; minute <= 13; ++minute) {
                const int row = image_top + 36 * minute;
                if (row >= image_rect.top() && row <= image_rect.bottom())
                    ticks_in_view.push_back({row, (minute < 10 ? "22:0" : "22:") + std::to_string(minute)});
            }
            ASSERT_FALSE(ticks_in_view.empty());

            for (const StripSide side : {StripSide::left, StripSide::right}) {
                SCOPED_TRACE(side == StripSide::left ? "left strip" : "right strip");
                QWidget* strip = window.scale_strip(side);
                ASSERT_NE(strip, nullptr);
                const QRect strip_rect(strip->mapTo(&window, QPoint(0, 0)), strip->size());
                ASSERT_EQ(strip_rect.top(), image_rect.top());
                ASSERT_EQ(strip_rect.width(), 50);
                const auto pixel = [&](int x, int y) { return QColor(grab.pixel(strip_rect.left() + x, y)); };

                std::vector<int> tick_rows, expected_rows;
                for (const Tick& tick : ticks_in_view) expected_rows.push_back(tick.row);
                for (int y = strip_rect.top(); y <= strip_rect.bottom(); ++y) {
                    bool white = true;
                    for (int x = 0; x < strip_rect.width() && white; ++x) white = pixel(x, y) == QColor(Qt::white);
                    if (white) tick_rows.push_back(y);
                }
                EXPECT_EQ(tick_rows, expected_rows);

                // Under each tick its label, as the strip font draws the text.
                for (const Tick& tick : ticks_in_view) {
                    const int rows = font.renderer->line_height();
                    if (tick.row + rows > strip_rect.bottom() + 1) continue;
                    Image expected(strip_rect.width(), rows, kScaleBackground);
                    expected.draw_line(0, 0, strip_rect.width(), 0, colors::white);
                    font.renderer->draw_text(expected, 2, 0, tick.label, colors::white);
                    int differing = 0;
                    for (int y = 0; y < rows; ++y)
                        for (int x = 0; x < strip_rect.width(); ++x) {
                            const Color e = expected.pixel(x, y);
                            if (pixel(x, tick.row + y) != QColor(e.r, e.g, e.b)) ++differing;
                        }
                    EXPECT_EQ(differing, 0) << "the label " << tick.label << " under the tick at row " << tick.row;
                }
                // Nothing is drawn beside rows the image does not have, but the
                // last label hanging below the last line.
                int drawn_outside = 0;
                for (int y = strip_rect.top(); y <= strip_rect.bottom(); ++y) {
                    if (y >= image_top && y < image_top + image_height + font.renderer->line_height()) continue;
                    for (int x = 0; x < strip_rect.width(); ++x)
                        if (pixel(x, y) != QColor(60, 60, 60)) ++drawn_outside;
                }
                EXPECT_EQ(drawn_outside, 0);
            }
        }
    });
}

// ---- what loading again and a closed view leave behind ----

// What the allocator has handed out and not taken back: from its heaps and as
// blocks of their own (which big blocks are depends on what was freed before).
double memory_in_use_mb() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / 1e6;
}

TEST_F(ProgramWindow, FiftyLoadsOfOneFileWhilePlayingHoldWhatOneLoadHolds) {
    const fs::path data_file = stations();
    mode.start_file = data_file.string();
    run([&](MainWindow& window) {
        ASSERT_TRUE(wait_loaded(window, 1));
        ASSERT_TRUE(wait_for_pieces(window));
        auto* play_time = player_widget(window).findChild<QLabel*>("label_time");
        ASSERT_NE(play_time, nullptr);
        // Until the panel shows the time of a played block.
        const auto play = [&] {
            const auto x = window.conv_frequency_to_x(1020);
            const auto y = window.conv_date_to_y(kStationsStart + 5s);
            ASSERT_TRUE(x && y);
            QTest::mouseClick(image_area(window), Qt::LeftButton, {}, at_view(window, *x, *y));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !play_time->text().isEmpty(); }, 10000));
        };
        // Measured after a second of playing, when the receiver has made what it keeps.
        const auto in_use_after_playing = [] {
            QTest::qWait(1000);
            return memory_in_use_mb();
        };
        play();
        const std::size_t pieces_once = window.view_pieces_bytes();
        const double in_use_once = in_use_after_playing();
        for (int load = 2; load <= 50; ++load) {
            window.load_callback(data_file.string());
            ASSERT_TRUE(wait_loaded(window, load)) << box_text(window);
            ASSERT_TRUE(wait_for_pieces(window));
            play();
        }
        const double in_use_fifty = in_use_after_playing();
        if (in_use_once > 0.0)
            std::printf("memory in use (malloc): %.2f MB after one load, %.2f MB after 50 loads\n", in_use_once,
                        in_use_fifty);
        else
            std::printf("memory in use: not told by this allocator (a sanitizer's)\n");
        // The overview's tiles and strips of the last load only.
        EXPECT_GT(pieces_once, 0u);
        EXPECT_EQ(window.view_pieces_bytes(), pieces_once);
    });
}

TEST_F(ProgramWindow, AStoredCarrierViewOpenedAgainAndAgainLeavesNoPiecesOfItsPicturesBehind) {
    const fs::path data_file = night();
    store_carrier_view(data_file, kNightChannelKhz, stored_line_date(0), kStoredLines);
    mode.start_file = data_file.string();
    run([&](MainWindow& window) {
        ASSERT_TRUE(wait_loaded(window, 1));
        ASSERT_TRUE(wait_for_pieces(window));
        // The pieces held while the view was open the first time. The pieces of a
        // closed view's pictures go when pieces are next asked for, which a slow
        // machine may or may not have done when a close is measured; what must
        // never happen is that they pile up from one opening to the next.
        std::optional<std::size_t> first_open;
        for (int time = 1; time <= 5; ++time) {
            SCOPED_TRACE(time);
            ASSERT_NO_FATAL_FAILURE(open_stored_carrier_view(window, "1000"));
            const std::size_t open = window.view_pieces_bytes();
            if (!first_open) first_open = open;
            auto* close = window.findChild<QPushButton*>("close_button");
            ASSERT_NE(close, nullptr);
            QTest::mouseClick(close, Qt::LeftButton);
            ASSERT_FALSE(window.analysis_view().carrier_view_open());
            // The overview back in view, every tile of it drawn.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return window.tiles_missing_in_view() == 0 && !window.view_pieces_pending(); }, 10000));
            ASSERT_TRUE(wait_for_pieces(window));
            const std::size_t closed = window.view_pieces_bytes();
            EXPECT_LT(closed, open);
            EXPECT_LT(closed, *first_open);
        }
    });
}

}  // namespace
}  // namespace brellix::app
