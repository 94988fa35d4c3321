#include "player/bandpass_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brellix::player {
namespace {

using Json = nlohmann::ordered_json;

// The editor at its reference size, 350 × 140 px at one pixel per dp, with the
// window's three callbacks and the panel's listener recorded.
class BandpassEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor.layout(350, 140);
        editor.set_pass_band_listener([this](int c, int w) { panel.push_back({double(c), double(w)}); });
        BandpassCallbacks callbacks;
        callbacks.set_bandpass = [this](double c, double w) { radio.push_back({c, w}); };
        callbacks.set_bandstop = [this](std::vector<Notch> list) { notch_reports.push_back(std::move(list)); };
        callbacks.status_bar = [this](const std::string& text) { status.push_back(text); };
        editor.set_callbacks(std::move(callbacks));
    }
    FrequencyParameters tune(Json mapping = Json::object()) {
        auto parameters = std::make_shared<Json>(std::move(mapping));
        editor.set_player_parameters(parameters);
        return parameters;
    }
    // Pixel x of a frequency offset at the editor's scale.
    double x_of(double hz) const { return 175 + hz * editor.zoom() / 46.875; }
    void left_drag(double from_x, double y, double to_x) {
        editor.press(from_x, y, PointerButton::left, true);
        editor.drag(to_x, true);
        editor.release();
    }

    BandpassEditor editor{1.0};
    std::vector<PassBand> panel, radio;
    std::vector<std::vector<Notch>> notch_reports;
    std::vector<std::string> status;
};

TEST_F(BandpassEditorTest, LayoutAndStartValues) {
    EXPECT_EQ(editor.max_offset_hz(), 8203.125);
    EXPECT_EQ(editor.notch_strip_y(), 105);
    // The callbacks learn the band at once; the status bar hears nothing.
    EXPECT_EQ(radio, (std::vector<PassBand>{{0, 7000}}));
    ASSERT_EQ(notch_reports.size(), 1u);
    EXPECT_TRUE(notch_reports[0].empty());
    EXPECT_TRUE(status.empty());
    BandpassEditor other(1.0);
    other.layout(350, 141);
    EXPECT_EQ(other.notch_strip_y(), 105);
    // A layout reports the band again even unchanged, and keeps the zoom.
    editor.on_zoom(4);
    editor.layout(350, 140);
    EXPECT_EQ(radio.size(), 2u);
    EXPECT_EQ(editor.zoom(), 4);
    EXPECT_EQ(editor.trace().points().size(), 2u);
}

// Another file: the trace lies flat again and the next spectrum is not averaged
// with the old file's.
TEST_F(BandpassEditorTest, ClearingTheSpectrumFlattensTheTraceAndForgetsItsLevels) {
    editor.fftdata(std::vector<double>(500, -40.0));
    ASSERT_GT(editor.trace().points().size(), 2u);
    int changes = 0;
    editor.set_on_changed([&] { ++changes; });
    editor.clear_spectrum();
    EXPECT_EQ(editor.trace().points().size(), 2u);
    EXPECT_EQ(changes, 1);
    editor.fftdata(std::vector<double>(500, -90.0));
    EXPECT_EQ(editor.trace().smoothed(), std::vector<double>(500, -90.0));
}

TEST_F(BandpassEditorTest, MappingDefaultsFamiliesAndLimits) {
    editor.set_demodulator("USB");
    auto parameters = tune();
    EXPECT_EQ((*parameters)["center-USB"], 1750);
    EXPECT_EQ((*parameters)["bandwidth-USB"], 3480);
    EXPECT_EQ((*parameters)["bandstops"], Json::array());
    EXPECT_EQ(radio.back(), (PassBand{1750, 3480}));
    EXPECT_TRUE(notch_reports.back().empty());

    editor.set_demodulator("AM");
    editor.on_bandwidth(4500);
    editor.set_demodulator("USB");
    EXPECT_EQ(editor.pass_band(), (PassBand{1750, 3480}));
    editor.set_demodulator("SAM");  // the AM family shares one band
    EXPECT_EQ(editor.pass_band(), (PassBand{0, 9000}));
    editor.set_demodulator("FM");
    EXPECT_EQ((*parameters)["bandwidth-FM"], 150000);
    EXPECT_EQ((*parameters)["center"], 0);
    EXPECT_EQ(panel.back(), (PassBand{0, 150000}));

    editor.set_demodulator("AM");
    parameters = tune({{"center", 9000}, {"bandwidth", 3490}});
    EXPECT_EQ(editor.pass_band(), (PassBand{8200, 3480}));
    EXPECT_EQ((*parameters)["center"], 8200);
    EXPECT_EQ((*parameters)["bandwidth"], 3480);
    tune({{"bandwidth", 3510}, {"bandstops", {{1, 200}, {2, 200}, {3, 200}, {4, 200}, {5, 200}, {6, 200}}}});
    EXPECT_EQ(editor.pass_band().bandwidth_hz, 3520);
    EXPECT_EQ(editor.notches().size(), 4u);
    parameters = tune({{"bandstops", {{9000, 200}, {-9500, 300}, {1000, 100}}}});
    EXPECT_EQ((*parameters)["bandstops"], (Json{{1000, 100}}));
    EXPECT_EQ(notch_reports.back(), (std::vector<Notch>{{1000, 100}}));
    // Entries of the wrong kind count as missing.
    parameters = tune({{"center", "wide"}, {"bandstops", {{1, "x"}, 7, {300, 80}}}});
    EXPECT_EQ((*parameters)["center"], 0);
    EXPECT_EQ(editor.notches(), (std::vector<NotchValue>{{300, 80}}));
}

// A stored centre that is NaN, a width no pass band has and a notch beyond the
// editor's rules count as missing too: before, a NaN centre or an endless width
// reached the panel cast to an int that cannot hold it.
TEST_F(BandpassEditorTest, NumbersNoPassBandHasCountAsMissing) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {1e300, -1e300, std::nan(""), inf, -inf}) {
        SCOPED_TRACE(bad);
        auto parameters = tune({{"center", bad}, {"bandwidth", bad}, {"bandstops", {{bad, 200}, {500, bad}, {300, 80}}}});
        const PassBand band = editor.pass_band();
        EXPECT_TRUE(std::isfinite(band.center_hz) && std::fabs(band.center_hz) <= editor.max_offset_hz());
        EXPECT_EQ(band.bandwidth_hz, 7000);
        EXPECT_EQ(panel.back(), band);
        EXPECT_EQ(editor.notches(), (std::vector<NotchValue>{{300, 80}}));
        EXPECT_EQ((*parameters)["bandstops"], (Json{{300, 80}}));
    }
    tune({{"bandwidth", 0}, {"bandstops", {{300, 0}, {300, 2e6}}}});
    EXPECT_EQ(editor.pass_band().bandwidth_hz, 7000);
    EXPECT_TRUE(editor.notches().empty());
}

TEST_F(BandpassEditorTest, DemodulatorBeforeAnyTuningOnlyRepeatsTheBand) {
    radio.clear();
    editor.set_demodulator("USB");
    EXPECT_TRUE(radio.empty());
    EXPECT_EQ(panel.back(), (PassBand{0, 7000}));
    editor.on_bandwidth(3500);
    EXPECT_EQ(radio.back(), (PassBand{1760, 3480}));
    EXPECT_EQ(status.back(), "Bandpass: 20..3500 Hz");
}

TEST_F(BandpassEditorTest, ZonesAroundTheBandAndTheNotches) {
    tune();
    // Band ±3500 Hz: edges at 175 ∓ 74.67 px.
    const double left = x_of(-3500);
    const double right = x_of(3500);
    EXPECT_EQ(editor.zone_at(left - 5.01, 50), "outside");
    EXPECT_EQ(editor.zone_at(left - 4.9, 50), "bp-edge_left");
    EXPECT_EQ(editor.zone_at(left + 5.01, 50), "bp-center");
    EXPECT_EQ(editor.zone_at(right + 4, 50), "bp-edge_right");
    EXPECT_EQ(editor.zone_at(175, 105), "bsvoid");
    editor.on_zoom(1);
    // A band 8 px wide has no centre; the left edge wins where both are near.
    tune({{"bandwidth", 375}});
    const double l = x_of(-editor.pass_band().bandwidth_hz / 2);
    EXPECT_EQ(editor.zone_at(l + 4, 50), "bp-edge_left");
    // Two notches close together: the lower index wins.
    tune({{"bandstops", {{1000, 200}, {1200, 200}}}});
    EXPECT_EQ(editor.zone_at(x_of(1100), 120), "bs-0");
    EXPECT_EQ(editor.zone_at(x_of(1400), 120), "bs-1");
}

TEST_F(BandpassEditorTest, NotchesAddedDraggedWidenedAndDeleted) {
    auto parameters = tune();
    editor.press(175 + 25 / 46.875, 120, PointerButton::left, true);  // 25 Hz right of the carrier
    EXPECT_EQ(editor.notches(), (std::vector<NotchValue>{{20, 200}}));
    EXPECT_EQ(status.back(), "Notch: 20 Hz +/- 100 Hz");
    EXPECT_EQ(editor.mouse_location(), "bs-0");
    EXPECT_EQ(editor.cursor(), PointerCursor::hand);
    editor.drag(175 + 25 / 46.875 + 20, true);  // 20 px: 937.5 Hz more
    EXPECT_EQ(editor.notches()[0].center_hz, 960);
    editor.drag(-400, true);  // past the left edge: its middle stops at 0
    EXPECT_EQ(editor.notches()[0].center_hz, -8200);
    editor.release();
    EXPECT_EQ(editor.mouse_location(), "outside");
    EXPECT_EQ((*parameters)["bandstops"], (Json{{-8200, 200}}));

    editor.press(175 + 20.75, 120, PointerButton::left, true);  // 972.66 Hz
    editor.release();
    editor.press(175 - 40.5, 120, PointerButton::left, true);  // -1898.44 Hz
    editor.release();
    EXPECT_EQ(editor.notches()[1].center_hz, 970);
    EXPECT_EQ(editor.notches()[2].center_hz, -1900);
    editor.press(x_of(3000), 120, PointerButton::left, true);
    editor.release();
    // Full: a press on the free strip changes nothing, says nothing, reports nothing.
    const auto reports = notch_reports.size();
    const auto texts = status.size();
    editor.press(x_of(5000), 120, PointerButton::left, true);
    editor.drag(x_of(6000), true);
    editor.release();
    EXPECT_EQ(editor.notches().size(), 4u);
    EXPECT_EQ(notch_reports.size(), reports);
    EXPECT_EQ(status.size(), texts);

    // The wheel: narrower to 40 Hz and no further.
    for (double expected : {160, 120, 80, 40, 40}) {
        editor.press(x_of(3000), 120, PointerButton::wheel_up, true);
        editor.release();
        EXPECT_EQ(editor.notches()[3].width_hz, expected);
    }
    // Wider until its rectangle is 100 px wide: the last step from 4680 Hz.
    for (int i = 0; i < 200; ++i) {
        editor.press(x_of(3000), 120, PointerButton::wheel_down, true);
        editor.release();
    }
    EXPECT_EQ(editor.notches()[3].width_hz, 4720);
    // A right press deletes; the later notches move down.
    editor.press(x_of(970), 120, PointerButton::right, true);
    EXPECT_EQ(editor.notches().size(), 3u);
    EXPECT_EQ(editor.notches()[1].center_hz, -1900);
    // A right press in the free strip or the pass-band area changes nothing.
    editor.press(x_of(6000), 120, PointerButton::right, true);
    editor.press(x_of(0), 50, PointerButton::right, true);
    EXPECT_EQ(editor.notches().size(), 3u);
}

TEST_F(BandpassEditorTest, FmNotchRasterAndWidthLimit) {
    editor.set_demodulator("FM");
    tune({{"bandstops", {{0, 200}}}});
    editor.press(175, 120, PointerButton::wheel_up, true);
    EXPECT_EQ(editor.notches()[0].width_hz, 40);
    editor.press(175, 120, PointerButton::wheel_down, true);
    EXPECT_EQ(editor.notches()[0].width_hz, 440);
    for (int i = 0; i < 20; ++i) editor.press(175, 120, PointerButton::wheel_down, true);
    EXPECT_EQ(editor.notches()[0].width_hz, 5000);
}

TEST_F(BandpassEditorTest, PassBandDragsAndWheelSteps) {
    tune();
    // The left edge to the right: narrower down to 1000 Hz, the right edge fixed.
    left_drag(x_of(-3500), 50, x_of(3000));
    EXPECT_EQ(editor.pass_band(), (PassBand{3000, 1000}));
    EXPECT_EQ(status.back(), "Bandpass: 2500..3500 Hz");
    // And to the left without a limit.
    left_drag(x_of(2500), 50, x_of(-5000));
    EXPECT_EQ(editor.pass_band(), (PassBand{-750, 8500}));
    // A centre drag stops at the half width before the rounding.
    left_drag(x_of(-750), 50, x_of(-750) + 1000);
    EXPECT_EQ(editor.pass_band().center_hz, 8200);
    EXPECT_EQ(editor.cursor(), PointerCursor::hand);

    editor.set_demodulator("USB");
    tune({{"bandwidth-USB", 1000}, {"center-USB", 520}});
    editor.press(x_of(0), 50, PointerButton::wheel_up, true);  // held at 1000, lower edge moves up
    EXPECT_EQ(editor.pass_band(), (PassBand{470, 1000}));
    editor.press(x_of(0), 50, PointerButton::wheel_down, true);
    EXPECT_EQ(editor.pass_band(), (PassBand{520, 1100}));
    editor.set_demodulator("LSB");
    tune({{"bandwidth-LSB", 1000}, {"center-LSB", -520}});
    editor.press(x_of(0), 50, PointerButton::wheel_up, true);
    EXPECT_EQ(editor.pass_band(), (PassBand{-470, 1000}));
    editor.set_demodulator("AM");
    tune();
    editor.press(x_of(-6000), 50, PointerButton::wheel_down, true);  // outside the band: still the band
    EXPECT_EQ(editor.pass_band(), (PassBand{0, 7200}));
    editor.press(175, 120, PointerButton::wheel_down, true);  // the free notch strip: nothing
    EXPECT_EQ(editor.pass_band(), (PassBand{0, 7200}));
}

TEST_F(BandpassEditorTest, HoverCursorsAndHints) {
    tune({{"bandstops", {{1000, 200}}}});
    const std::pair<double, PointerCursor> cases[] = {
        {x_of(-3500), PointerCursor::size_we}, {x_of(0), PointerCursor::hand}, {x_of(7000), PointerCursor::arrow}};
    for (const auto& [x, cursor] : cases) {
        editor.hover(x, 50);
        EXPECT_EQ(editor.cursor(), cursor);
    }
    editor.hover(x_of(-1000), 120);
    EXPECT_EQ(editor.cursor(), PointerCursor::crosshair);
    editor.hover(x_of(1000), 120);
    EXPECT_EQ(editor.cursor(), PointerCursor::hand);
    EXPECT_TRUE(editor.trace().show_hints());
    // While a press is held, hovering leaves the cursor alone.
    editor.press(x_of(-3500), 50, PointerButton::left, true);
    editor.hover(x_of(0), 50);
    EXPECT_EQ(editor.cursor(), PointerCursor::hand);
    editor.hover_outside();
    EXPECT_FALSE(editor.trace().show_hints());
}

TEST_F(BandpassEditorTest, RectanglesFollowZoomAndScale) {
    tune({{"bandstops", {{1000, 20}}}});
    EditorRect band = editor.pass_band_rect();
    EXPECT_NEAR(band.x, 175 - 74.6667, 1e-3);
    EXPECT_NEAR(band.width, 149.333, 1e-3);
    EXPECT_EQ(band.height, 140);
    EXPECT_EQ(editor.notch_rects()[0].width, 2);  // 20 Hz: at least 2 px
    EXPECT_EQ(editor.notch_rects()[0].y, 16);
    editor.on_zoom(2);
    EXPECT_NEAR(editor.pass_band_rect().width, 298.667, 1e-3);
    // At two pixels per dp the editor is twice as wide for the same band.
    BandpassEditor dense(2.0);
    dense.layout(700, 280);
    EXPECT_EQ(dense.max_offset_hz(), 8203.125);
    EXPECT_NEAR(dense.pass_band_rect().width, 298.667, 1e-3);
}

}  // namespace
}  // namespace brellix::player
