/*
 * Drives the analysis window with synthetic mouse events and checks what the pointer does to the
 * image position, the play marker, the read-out, the context menu and the services behind the
 * window. The fixture puts recording fakes into the window's seams; side panels, carrier views and
 * radio write to one shared list, so a test can compare the order of calls across them. A test
 * shows an analysis, turns a frequency into a pixel through the window's own conversion, sends
 * press, move and release, and compares the result with values read beforehand. That conversion
 * follows the image, so it matters whether a column is looked up before or after a pan.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "view/display_density.h"
#include "app/widgets/analysis_window_fixture.h"
#include "app/widgets/image_overlay.h"
#include "view/widgets/popup_stack.h"

namespace brellix::app {
namespace {

using Calls = std::vector<std::string>;

// The fraction is cut off, not rounded, so 700.9 gives "700". A missing frequency becomes "none",
// which keeps such a call visible in the record.
std::string khz(std::optional<double> frequency) {
    return frequency ? std::to_string(static_cast<long long>(*frequency)) : "none";
}

// Records what the pointer asks of the side panels and, through the player
// link, of the receiver.
struct RecordingSidePanels : test::FakeSidePanels {
    // PointerTest hands this same list to the carrier views and the radio, so one comparison
    // covers the order of calls between all three.
    Calls calls;
    void update_database_widget(std::optional<double> frequency_khz) override {
        calls.push_back("database " + khz(frequency_khz));
    }
    void update_logbook_widget(std::optional<double> frequency_khz) override {
        calls.push_back("logbook " + khz(frequency_khz));
    }
};

// The carrier views' configuration asked for from the menu, in the link's record.
struct RecordingCarrierViews : test::FakeCarrierViews {
    // Keeps a reference to the list, not a copy: the list has to outlive this object.
    explicit RecordingCarrierViews(Calls& record) : calls(record) {}
    void on_generate_carrier_view(double frequency_khz) override { calls.push_back("carrier view " + khz(frequency_khz)); }
    Calls& calls;
};

struct RecordingRadio : test::FakeRadio {
    // Must point at a list before the first playback, since start_playback uses it unchecked;
    // add_services sets it.
    Calls* calls = nullptr;
    // Counted apart from the list, so a stop does not show up in comparisons of calls.
    int stops = 0;
    void start_playback(const PlaybackRequest& request) override {
        // The request is in Hz and the other records are in kHz: 700000 Hz becomes "play 700".
        calls->push_back("play " + khz(request.frequency_hz / 1000.0));
    }
    void stop_player(bool) override { ++stops; }
};

// A band-pass editor over the left quarter of the window that sets a cursor of
// its own, and a log editor whose state the test sets.
struct FakePanel : test::FakePlayerPanel {
    // While this is null the band-pass editor covers nothing, so a test that leaves it alone has
    // the whole view for the image.
    QWidget* window = nullptr;
    // A list of its own: moves over the image also report "outside" here, which would otherwise
    // mix with the play and panel calls of the shared record.
    Calls calls;
    // The height plays no part. With a window 1300 wide the editor owns x from 0 to 324, because
    // 1300 / 4 is 325.
    bool bandpass_contains(int x, int) const override { return window != nullptr && x < window->width() / 4; }
    void bandpass_on_mouse_pos(int, int) override {
        calls.push_back("bandpass");
        // Set on the main window itself, so the shape stays until someone sets another one; that
        // lets a test see whether the window puts the arrow back.
        window->setCursor(Qt::SizeHorCursor);
    }
    void bandpass_on_mouse_pos_outside() override { calls.push_back("outside"); }
};

struct FakeLogEditor : test::FakeLogEditor {
    // Closed by default. As contains() says yes to any point, the other tests depend on the window
    // asking whether the editor is open as well.
    bool open = false;
    bool dragging = false;
    bool is_open() const override { return open; }
    bool is_dragging() const override { return dragging; }
    bool contains(int, int) const override { return true; }  // it lies over everything
};

struct PointerTest : AnalysisWindowTest {
    RecordingSidePanels link;
    // Has to be declared after link: members are built in order of declaration, and this one binds
    // to link's list.
    RecordingCarrierViews carrier_views{link.calls};
    RecordingRadio recording_radio;
    FakePanel panel;
    FakeLogEditor log_editor;

    // The seams get pointers to members of the fixture, so tests can read the records and change
    // the fakes' state while the window runs.
    void add_services(MainWindowServices&) override {
        fakes.side_panels = &link;
        fakes.carrier_views = &carrier_views;
        recording_radio.calls = &link.calls;
        fakes.radio = &recording_radio;
        fakes.player_panel = &panel;
        fakes.log_editor = &log_editor;
    }

    // A point of the image view (y upward) in the view's Qt pixels.
    QPoint at_view(double x, double y) const {
        // Flips the axis: in a view 400 high, y 0 is Qt row 399 and y 399 is row 0. Fractions are
        // cut off first, so the result is a whole pixel.
        return {static_cast<int>(x), view()->height() - 1 - static_cast<int>(y)};
    }
    const ImageOverlay& overlay() const { return *window->findChild<ImageOverlay*>("image_overlay"); }
    QString label(const char* id) const { return window->findChild<QLabel*>(id)->text(); }
    // The frequency must have a column, as the optional is used unchecked. The answer goes with
    // the image: after a pan of 30 to the right the same frequency gives an x larger by 30.
    double column_centre(double frequency_khz) const { return *window->conv_frequency_to_x(frequency_khz); }
    // An integer division, so a height of 401 gives 200. The whole number passes through at_view
    // without loss and can be compared exactly with the crosshair and with dates.
    double middle_y() const { return view()->height() / 2; }

    // Presses two pixels right of the column's centre on purpose: a menu placed by the pointer
    // then lands elsewhere than one placed by the column.
    void right_press(double frequency_khz, double y) {
        QTest::mousePress(view(), Qt::RightButton, {}, at_view(column_centre(frequency_khz) + 2, y));
        QTest::mouseRelease(view(), Qt::RightButton, {}, at_view(column_centre(frequency_khz) + 2, y));
    }
    // Null both when no context menu is open and when none of its buttons has this caption, so a
    // test can check for an entry without opening the menu first.
    QPushButton* menu_entry(const QString& caption) const {
        Popup* menu = window->overview_owner();
        if (menu == nullptr) return nullptr;
        for (QPushButton* button : menu->findChildren<QPushButton*>())
            if (button->text() == caption) return button;
        return nullptr;
    }
    // A missing entry fails the test but leaves just this helper, not the test's own body, which
    // goes on with its next line.
    void choose(const QString& caption) {
        QPushButton* entry = menu_entry(caption);
        ASSERT_NE(entry, nullptr) << caption.toStdString();
        // Choosing takes the menu away, so a test calls right_press again before its next choice.
        QTest::mouseClick(entry, Qt::LeftButton);
    }
};

TEST_F(PointerTest, AClickPlaysThePointAndADragPansTheImage) {
    show_analysis(carriers_analysis(600));
    const double x = column_centre(700);
    const double y = middle_y();

    // Press and release one pixel apart: a click.
    QTest::mousePress(view(), Qt::LeftButton, {}, at_view(x, y));
    // y counts upward, so y - 1 is one pixel lower on the screen. The two points differ in time
    // but not in channel, which shows below which of them gets played.
    QTest::mouseMove(view(), at_view(x + 1, y - 1));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, at_view(x + 1, y - 1));
    EXPECT_EQ(link.calls, (Calls{"play 700", "database 700", "logbook 700"}));
    // The date belongs to the release point, y - 1, and not to the point of the press.
    EXPECT_EQ(window->coordinates_player().date(), window->conv_y_to_date(y - 1));
    EXPECT_EQ(window->frequency_history().entries(), std::vector<double>{700});
    EXPECT_EQ(window->coordinates_player().frequency_khz(), 700);
    ASSERT_FALSE(overlay().state().player_marker_hidden());
    // Kept to measure how far the marker travels in the drag further down.
    const double marker_x = overlay().state().player_marker().centre.x;

    // Beyond the last channel column nothing plays and nothing is recorded.
    link.calls.clear();
    // 20 pixels past the image's width there is no channel column, so the click has no frequency
    // to play.
    QTest::mouseClick(view(), Qt::LeftButton, {}, at_view(window->analysis_view().image_size().width + 20.0, y));
    EXPECT_TRUE(link.calls.empty());
    // The one entry is still that of the first click.
    EXPECT_EQ(window->frequency_history().entries().size(), 1u);

    // Ten pixels right, then back one pixel a move: the image follows until it
    // is closer than 2 pixels to where the press began.
    link.calls.clear();
    const ImagePosition before = window->image_position();
    QTest::mousePress(view(), Qt::LeftButton, {}, at_view(x, y));
    // The shift is measured from the press, not from the previous move: dx 10 puts the image at
    // +10, dx 9 at +9, down to dx 2 at +2. At dx 1 the pointer is too close to the start and the
    // move is ignored, so the image stays at +2.
    for (int dx = 10; dx >= 1; --dx) QTest::mouseMove(view(), at_view(x + dx, y));
    EXPECT_TRUE(window->pointer_press().dragging());
    EXPECT_EQ(window->image_position().x, before.x + 2);
    EXPECT_EQ(window->image_position().y, before.y);
    QTest::mouseRelease(view(), Qt::LeftButton, {}, at_view(x + 1, y));
    // The release is one pixel from the press, as in the click above, yet it plays nothing: once a
    // drag has begun, coming back does not turn it into a click.
    EXPECT_TRUE(link.calls.empty());
    EXPECT_FALSE(window->pointer_press().dragging());
    // The marker moved with the image and stays where the drag left it.
    EXPECT_EQ(overlay().state().player_marker().centre.x, marker_x + 2);
    expect_strips_in_line();
}

// Qt reports the second press of a quick pair as a double click and not as a
// press: it still plays its point, or starts a drag.
TEST_F(PointerTest, TheSecondPressOfAQuickPairIsAPressToo) {
    show_analysis(carriers_analysis(600));
    const QPoint p = at_view(column_centre(700), middle_y());
    // The events are built by hand so that the double click can stand in the place of the second
    // press. sendEvent delivers before it returns, so an event on the stack is enough. The first
    // button is the one that changed, the second argument the ones still held: a release therefore
    // has Qt::NoButton there, and a move has no changed button.
    const auto send = [this](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, view()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view(), &event);
    };
    const auto quick_pair = [&](QPoint second_release) {
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        send(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        // Without this move the second half of the pair is a click; with it, a drag.
        if (second_release != p) send(QEvent::MouseMove, second_release, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, second_release, Qt::LeftButton, Qt::NoButton);
    };

    quick_pair(p);
    const Calls one_click{"play 700", "database 700", "logbook 700"};
    // Six calls are expected: play, database and logbook for the first press, and the same three
    // for the double click.
    Calls two_clicks = one_click;
    two_clicks.insert(two_clicks.end(), one_click.begin(), one_click.end());
    EXPECT_EQ(link.calls, two_clicks);

    link.calls.clear();
    const ImagePosition before = window->image_position();
    quick_pair(p + QPoint(10, 0));
    // The first click of the pair plays as before; the second press turned into a drag and adds no
    // calls, but moves the image by its 10 pixels.
    EXPECT_EQ(link.calls, one_click);
    EXPECT_EQ(window->image_position(), (ImagePosition{before.x + 10, before.y}));
}

TEST_F(PointerTest, StripsPanAlongTheirAxisAndNeverPlay) {
    show_analysis(carriers_analysis(600));
    QWidget* left = window->findChild<QWidget*>("scaleview_left_abs");
    QWidget* bottom = window->findChild<QWidget*>("scaleview_bottom_abs");
    const QPoint on_left(left->width() / 2, left->height() / 2);
    const QPoint on_bottom(bottom->width() / 2, bottom->height() / 2);

    const ImagePosition home = window->image_position();
    QTest::mousePress(left, Qt::LeftButton, {}, on_left);
    // The move is diagonal so that each strip has something to ignore: the left one takes the 20
    // down and drops the 30 across, the bottom one the other way round.
    QTest::mouseMove(left, on_left + QPoint(30, 20));
    QTest::mouseRelease(left, Qt::LeftButton, {}, on_left + QPoint(30, 20));
    EXPECT_EQ(window->image_position(), (ImagePosition{home.x, home.y - 20}));  // 20 down in y-upward pixels

    // Read again because the left strip has changed y: from home the image goes to (x, y - 20) and
    // then to (x + 30, y - 20).
    const ImagePosition after_left = window->image_position();
    QTest::mousePress(bottom, Qt::LeftButton, {}, on_bottom);
    QTest::mouseMove(bottom, on_bottom + QPoint(30, 20));
    QTest::mouseRelease(bottom, Qt::LeftButton, {}, on_bottom + QPoint(30, 20));
    EXPECT_EQ(window->image_position(), (ImagePosition{after_left.x + 30, after_left.y}));

    // Clicks, right presses on a strip and middle presses do nothing.
    QTest::mouseClick(left, Qt::LeftButton, {}, on_left);
    QTest::mouseClick(left, Qt::RightButton, {}, on_left);
    QTest::mouseClick(view(), Qt::MiddleButton, {}, at_view(column_centre(700), middle_y()));
    // The right click on the strip opened no menu; on the image it would have.
    EXPECT_EQ(window->overview_owner(), nullptr);
    EXPECT_TRUE(link.calls.empty());
    EXPECT_TRUE(window->frequency_history().entries().empty());
}

TEST_F(PointerTest, TheContextMenuOpensBesideTheClickedColumnAndActs) {
    // The test keeps its own handle on the analysis the window shows, so it can read the hidden
    // channels that the menu changes.
    const auto dc = carriers_analysis(600);
    show_analysis(dc);
    const double y = middle_y();
    right_press(1500, y);
    Popup* menu = window->overview_owner();
    ASSERT_NE(menu, nullptr);
    // A right press leaves no press pending, so the moves after it cannot start a drag.
    EXPECT_EQ(window->pointer_press().state(), PressState::none);
    EXPECT_EQ(menu->findChild<QLabel*>("popup_title")->text(), "1500 kHz");
    // zoom_factor_x (1) right of the column's centre line, two rows between the
    // pointer and its top.
    const QPoint pointer = view()->mapTo(window.get(), at_view(column_centre(1500) + 2, y));
    // Same row as the pointer but without its offset of 2, so the two differ in x alone.
    const QPoint centre = view()->mapTo(window.get(), at_view(column_centre(1500), y));
    // The left edge hangs on the column's centre, the top on the pointer: with the pointer in row
    // 200, rows 201 and 202 stay free and the menu starts at 203.
    EXPECT_EQ(menu->geometry(), QRect(centre.x() + 1, pointer.y() + 3, dp_int(250), 280));
    EXPECT_TRUE(menu->options().transparent_overlay);
    EXPECT_NE(menu_entry("Hide channel"), nullptr);
    EXPECT_NE(menu_entry("Mark start time"), nullptr);
    // Saving a picture does not create folders, so the folder has to be there first.
    QDir().mkpath(BRELLIX_TEST_OUTPUT_DIR);
    window->grab().save(QString(BRELLIX_TEST_OUTPUT_DIR) + "/main_window_context_menu.png");

    // Hiding the channel rebuilds the images of the same analysis.
    choose("Hide channel");
    EXPECT_EQ(window->overview_owner(), nullptr);
    EXPECT_EQ(dc->analysis_10k.hidden_channels_khz, std::vector<std::int64_t>{1500});
    // The menu is gone at once, but the popup stack can stay occupied while the images are
    // rebuilt. The next right press waits until it is empty, for 5 s at most.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->popups().empty(); }, 5000));
    right_press(1500, y);
    // The caption has to have changed with the channel's state, or choose() finds no such entry
    // and fails.
    choose("Show channel");
    EXPECT_TRUE(dc->analysis_10k.hidden_channels_khz.empty());
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->popups().empty(); }, 5000));

    // Two time marks make a range, in order whichever comes first.
    right_press(1500, y);
    choose("Mark start time");
    right_press(1500, y + 50);  // earlier: nearer the top
    choose("Mark end time");
    ASSERT_TRUE(window->time_marks().complete());
    // The start mark was set at y and the end mark at y + 50, but the range reports the earlier
    // date first: the marks are put in order by time and not by which entry set them.
    EXPECT_EQ(window->time_marks().start(), window->conv_y_to_date(y + 50));
    EXPECT_EQ(window->time_marks().end(), window->conv_y_to_date(y));

    right_press(1500, y);
    choose("High resolution carrier view");
    right_press(1500, y);
    choose("Play / Pause");
    // Hiding, showing and marking left nothing in the record. Playing from the menu also differs
    // from a click on the image: it starts playback without updating the database and logbook
    // panels.
    EXPECT_EQ(link.calls, (Calls{"carrier view 1500", "play 1500"}));
    recording_radio.playing = true;
    // The pointer is over another channel than the one played. While the radio plays, the entry
    // stops it wherever the menu was opened.
    right_press(700, y);
    choose("Play / Pause");
    EXPECT_EQ(recording_radio.stops, 1);

    // A click beside the menu closes it and does nothing else.
    right_press(1500, y);
    ASSERT_NE(window->overview_owner(), nullptr);
    // Sent to the popup layer and not to the view, since that layer lies over the window while a
    // menu is open.
    QTest::mouseClick(&window->popups(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window->overview_owner(), nullptr);
    EXPECT_TRUE(window->popups().empty());
}

TEST_F(PointerTest, AContextMenuNearTheBottomRestsOnTheWindowEdge) {
    show_analysis(carriers_analysis(600));
    // Five pixels above the image's position, y counting upward, there is too little room below
    // the pointer for the whole menu.
    right_press(700, window->image_position().y + 5);
    Popup* menu = window->overview_owner();
    ASSERT_NE(menu, nullptr);
    // QRect::bottom() is the last row inside the rectangle, so a menu flush with the window ends
    // at height - 1, not at height.
    EXPECT_EQ(menu->geometry().bottom(), window->height() - 1);
}

TEST_F(PointerTest, EveryEntryOfTheContextMenuIsInsideItsPopupAtAnyDisplayScaling) {
    show_analysis(carriers_analysis(600));
    // The density is a global setting. The destructor puts it back even when an ASSERT leaves the
    // test early; otherwise the tests after this one would run at 2.0.
    struct DensityBack {
        ~DensityBack() { set_display_density(1.0); }
    } density_back;
    for (const double density : {1.0, 2.0}) {
        SCOPED_TRACE(density);
        // Has to come before the right press, because the menu is built at the density in force
        // when it opens.
        set_display_density(density);
        right_press(1500, middle_y());
        Popup* menu = window->overview_owner();
        ASSERT_NE(menu, nullptr);
        // Qt lays out on a later event; forcing it now gives the entries their final places before
        // they are measured.
        menu->layout()->activate();
        const QList<QPushButton*> entries = menu->findChildren<QPushButton*>();
        // Without the count an empty list would pass the loop with nothing checked. An entry added
        // to the menu has to be counted here too.
        ASSERT_EQ(entries.size(), 6);
        // Whole, one below the other, none squeezed over the next.
        int below = 0;
        for (const QPushButton* entry : entries) {
            // Mapped into the popup's own coordinates, so that nesting inside the menu does not
            // matter to the comparison.
            const QRect in_popup(entry->mapTo(menu, QPoint(0, 0)), entry->size());
            EXPECT_TRUE(menu->contentsRect().contains(in_popup)) << entry->text().toStdString();
            EXPECT_GE(in_popup.top(), below) << entry->text().toStdString();
            // bottom() still belongs to the entry, so the next may begin one row further: after
            // rows 10 to 39 it may start at 40. This relies on findChildren listing the entries
            // from top to bottom.
            below = in_popup.bottom() + 1;
        }
        choose("Dismiss");
        // The old menu has to be gone before the next round changes the density.
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->popups().empty(); }, 5000));
    }
}

TEST_F(PointerTest, ABookmarkToggledInTheMenuIsKeptAndMarkedOnBothFrequencyStrips) {
    show_analysis(carriers_analysis(600));
    // Waits for the pieces before it grabs, so that two pictures differ by the bookmark's mark and
    // not by how far the drawing has come.
    const auto picture = [this](StripSide side) {
        wait_for_pieces();
        return window->scale_strip(side)->grab().toImage();
    };
    const QImage top = picture(StripSide::top);
    const QImage bottom = picture(StripSide::bottom);
    // Returns a copy read afresh at each call, so a result taken after a toggle shows the list as
    // it is then. at() throws if the analysis has no entry.
    const auto bookmark_list = [this] {
        return window->info_data()->analysis_dependent_data.at("analysis_10k").bookmark_list;
    };

    right_press(1500, middle_y());
    choose("Toggle bookmark");
    EXPECT_EQ(window->overview_owner(), nullptr);
    EXPECT_EQ(bookmark_list(), nlohmann::ordered_json::array({1500}));
    EXPECT_NE(picture(StripSide::top), top);
    EXPECT_NE(picture(StripSide::bottom), bottom);

    right_press(1500, middle_y());
    choose("Toggle bookmark");
    // An empty array is expected, which is not equal to a JSON null: removing the last bookmark
    // keeps the list itself.
    EXPECT_EQ(bookmark_list(), nlohmann::ordered_json::array());
    // The second toggle has to restore the strip pixel for pixel, with no trace of the mark left.
    EXPECT_EQ(picture(StripSide::top), top);
    EXPECT_EQ(picture(StripSide::bottom), bottom);
}

TEST_F(PointerTest, ThePlayMarkerStaysOnItsPointWhenABookmarkIsToggledAfterAPan) {
    show_analysis(carriers_analysis(600));
    const double y = middle_y();
    QTest::mouseClick(view(), Qt::LeftButton, {}, at_view(column_centre(700), y));
    ASSERT_FALSE(overlay().state().player_marker_hidden());
    // Dragged 30 pixels right: the marker goes with the image.
    QTest::mousePress(view(), Qt::LeftButton, {}, at_view(column_centre(800), y));
    QTest::mouseMove(view(), at_view(column_centre(800) + 30, y));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, at_view(column_centre(800) + 30, y));
    const OverlayPoint after_pan = overlay().state().player_marker().centre;
    // The column is looked up after the pan, so this compares the marker with the place where 700
    // kHz stands now.
    EXPECT_EQ(after_pan.x, column_centre(700));

    right_press(1500, y);
    choose("Toggle bookmark");
    // Compared with the marker after the pan, both in x and y. A marker put back to where it was
    // first played would differ here.
    EXPECT_EQ(overlay().state().player_marker().centre, after_pan);
}

TEST_F(PointerTest, ThePlayMarkerFollowsEveryPanWhereverItBeganOrEnded) {
    show_analysis(carriers_analysis(600));
    const double y = middle_y();
    QTest::mouseClick(view(), Qt::LeftButton, {}, at_view(column_centre(700), y));
    const OverlayPoint played = overlay().state().player_marker().centre;

    // 20 pixels down on the time strip, then a drag of the image from inside the
    // view to beyond its left edge: the marker goes with the image each time.
    QWidget* left = window->findChild<QWidget*>("scaleview_left_abs");
    const QPoint on_left(left->width() / 2, left->height() / 2);
    QTest::mousePress(left, Qt::LeftButton, {}, on_left);
    QTest::mouseMove(left, on_left + QPoint(0, 20));
    QTest::mouseRelease(left, Qt::LeftButton, {}, on_left + QPoint(0, 20));
    // Down in Qt's pixels is less in y-upward ones: 20 down takes 20 from y and leaves x alone.
    EXPECT_EQ(overlay().state().player_marker().centre, (OverlayPoint{played.x, played.y - 20}));

    // Taken once and reused for the whole drag, because the column itself moves as soon as the
    // image does.
    const QPoint from = at_view(column_centre(800), y);
    QTest::mousePress(view(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view(), from + QPoint(30, 0));
    // The offset cancels the start and goes 5 further: from x 300 it is -305, which ends at x -5,
    // outside the view.
    QTest::mouseMove(view(), from + QPoint(-from.x() - 5, 0));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, from + QPoint(-from.x() - 5, 0));
    const ImagePosition moved = window->image_position();
    // Adding the image's whole x counts on the image having stood at x 0 until this drag. The drag
    // is level, so y keeps the 20 of the strip.
    EXPECT_EQ(overlay().state().player_marker().centre, (OverlayPoint{played.x + moved.x, played.y - 20}));

    // The next pan starts from there.
    const QPoint again = at_view(column_centre(800), y);
    QTest::mousePress(view(), Qt::LeftButton, {}, again);
    QTest::mouseMove(view(), again + QPoint(0, 10));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, again + QPoint(0, 10));
    // The 10 down on the image add to the 20 from the strip, which makes 30; x is untouched.
    EXPECT_EQ(overlay().state().player_marker().centre, (OverlayPoint{played.x + moved.x, played.y - 30}));
}

TEST_F(PointerTest, ARangeDroppedByANewSessionLeavesTheTimeStrips) {
    show_analysis(carriers_analysis(600));
    // The strip is waited for and then grabbed, as its picture is the one sign here of a range
    // being drawn.
    const auto left_strip = [this] {
        wait_for_pieces();
        return window->scale_strip(StripSide::left)->grab().toImage();
    };
    const QImage no_range = left_strip();
    const double y = middle_y();
    right_press(1500, y);
    choose("Mark start time");
    right_press(1500, y + 50);
    choose("Mark end time");
    // Makes sure the range shows at all; otherwise the last comparison would hold without proving
    // anything.
    ASSERT_NE(left_strip(), no_range);

    // "Load" ends the session before it asks for a file.
    QTest::mouseClick(window->widgets().button_load, Qt::LeftButton);
    EXPECT_FALSE(window->time_marks().complete());
    // The strip has to look as it did before the marks: ending the session has to repaint it, not
    // just forget the range.
    EXPECT_EQ(left_strip(), no_range);
}

TEST_F(PointerTest, TheReadOutFollowsThePointer) {
    const auto dc = carriers_analysis(600);
    show_analysis(dc);
    const double centre = column_centre(700);
    const double y = middle_y();

    // Inside a slot column the vertical line stands on the column's centre.
    QTest::mouseMove(view(), at_view(centre + 2, y));
    EXPECT_EQ(label("label_status_frequency"), "700 kHz");
    const CivilTime civil = civil_from_utc(*window->conv_y_to_date(y));
    // "12:34:56 UTC" takes 12 characters and the terminator, which fits into 16.
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d UTC", civil.hour, civil.minute, civil.second);
    EXPECT_EQ(label("label_status_time"), time);
    EXPECT_EQ(overlay().state().crosshair_v().from.x, centre);
    // The horizontal line does not snap to anything: it stands at the pointer's own y.
    EXPECT_EQ(overlay().state().crosshair_h().from.y, y);
    EXPECT_EQ(window->coordinates_mouse().frequency_khz(), 700);

    // Beyond the last slot both lines follow the pointer and the labels clear.
    const double beyond = window->analysis_view().image_size().width + 20.0;
    QTest::mouseMove(view(), at_view(beyond, y));
    // "Ready." is what the frequency label shows when there is nothing to read; the time label
    // goes empty instead.
    EXPECT_EQ(label("label_status_frequency"), "Ready.");
    EXPECT_EQ(label("label_status_time"), "");
    EXPECT_EQ(overlay().state().crosshair_v().from.x, beyond);

    // Outside the view the crosshair goes.
    QTest::mouseMove(window.get(), window->findChild<QWidget*>("menu_bar")->geometry().center());
    EXPECT_EQ(overlay().state().crosshair_v().from, kHiddenPoint);

    // An open box stops the read-out.
    QTest::mouseMove(view(), at_view(centre, y));
    EXPECT_EQ(label("label_status_frequency"), "700 kHz");
    window->message_box("Title", "Text");
    QTest::mouseMove(view(), at_view(centre + 1, y));
    EXPECT_EQ(label("label_status_frequency"), "Ready.");
    EXPECT_EQ(overlay().state().crosshair_v().from, kHiddenPoint);
}

// The hover watch sees a move before the drag moves the image: the read-out and
// the crosshair follow the moved image at once, not one move later.
TEST_F(PointerTest, TheReadOutFollowsTheImageADragMoves) {
    show_analysis(carriers_analysis(600));
    // A fixed number from before the drag; asking for the column again later would give its moved
    // place.
    const double x = column_centre(700);
    const double y = middle_y();
    const ImagePosition before = window->image_position();
    QTest::mouseMove(view(), at_view(x, y));
    ASSERT_EQ(label("label_status_frequency"), "700 kHz");
    QTest::mousePress(view(), Qt::LeftButton, {}, at_view(x, y));
    // The first move of 1 pixel is too short to start a drag. The second shifts the image by 2 at
    // once, so nothing is lost and the seventh ends at 7.
    for (int dx = 1; dx <= 7; ++dx) QTest::mouseMove(view(), at_view(x - dx, y));
    ASSERT_TRUE(window->pointer_press().dragging());
    ASSERT_EQ(window->image_position().x, before.x - 7);
    // The grabbed channel stays under the pointer, its column centre 7 px left.
    EXPECT_EQ(label("label_status_frequency"), "700 kHz");
    // Read against the image as it stood one move earlier, the column's centre would still be at x
    // - 6.
    EXPECT_EQ(overlay().state().crosshair_v().from.x, x - 7);
    QTest::mouseRelease(view(), Qt::LeftButton, {}, at_view(x - 7, y));
    EXPECT_EQ(label("label_status_frequency"), "700 kHz");
    // The release must not upset the read-out either: no further move comes to put it right.
    EXPECT_EQ(overlay().state().crosshair_v().from.x, x - 7);
    EXPECT_EQ(window->coordinates_mouse().frequency_khz(), 700);
}

TEST_F(PointerTest, TheBandpassAndLogEditorsTakeThePointerFirst) {
    show_analysis(carriers_analysis(600));
    // From here on the band-pass editor owns the left quarter of the window.
    panel.window = window.get();
    const QPoint on_image = at_view(column_centre(1500), middle_y());
    QTest::mouseMove(view(), on_image);
    EXPECT_EQ(label("label_status_frequency"), "1500 kHz");

    // Over the band-pass editor: labels cleared, the editor sets its cursor; the
    // first move off it puts the arrow back.
    QTest::mouseMove(window.get(), QPoint(5, window->height() / 2));
    EXPECT_EQ(label("label_status_frequency"), "Ready.");
    EXPECT_EQ(window->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(view(), on_image);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    // The first "outside" comes from the move over the image before the editor was reached: the
    // editor is told of moves that miss it as well, not just of the pointer leaving.
    EXPECT_EQ(panel.calls, (Calls{"outside", "bandpass", "outside"}));
    EXPECT_EQ(label("label_status_frequency"), "1500 kHz");

    // An open log editor over the image takes presses and moves.
    log_editor.open = true;
    // One pixel aside, so that it is a real move and the window has to work out the read-out
    // again.
    QTest::mouseMove(view(), on_image + QPoint(1, 0));
    EXPECT_EQ(label("label_status_frequency"), "Ready.");
    EXPECT_EQ(overlay().state().crosshair_v().from, kHiddenPoint);
    const ImagePosition before = window->image_position();
    QTest::mousePress(view(), Qt::LeftButton, {}, on_image);
    QTest::mouseMove(view(), on_image + QPoint(20, 0));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, on_image + QPoint(20, 0));
    // A drag of 20 pixels would have panned the image; the open editor keeps it where it was.
    EXPECT_EQ(window->image_position(), before);
    EXPECT_TRUE(link.calls.empty());
}

}  // namespace
}  // namespace brellix::app
