/*
 * Drives the carrier waterfall with offsets, pointer input and analysis lines, and checks what it
 * reports, stores and draws. Two positions have to be kept apart: the carrier offset, which a test
 * sets, and the centre of the view, which follows the offset or is moved by presses in the strip
 * below the lines. Pointer input on the lines only reports an offset to the listener; the
 * waterfall takes it over when it is handed back through set_carrier_offset. One pixel is a
 * quarter of a hertz, and x 175 shows the centre of the view.
 */
#include "player/carrier_waterfall.h"

#include <gtest/gtest.h>

namespace brellix::player {
namespace {

std::vector<std::string> label_texts(const CarrierWaterfall& w) {
    std::vector<std::string> out;
    for (const auto& l : w.labels()) out.push_back(l.text);
    return out;
}

// The waterfall built at its size in points, 350 × 85, in USB.
class CarrierWaterfallTest : public ::testing::Test {
protected:
    // The size has to be built and a demodulator with a settable carrier chosen first: without a
    // build there is no marker, and in AM a press on the lines reports nothing.
    void SetUp() override {
        waterfall.build(350, 85);
        waterfall.set_demodulator("USB");
        waterfall.set_offset_listener([this](double offset) { reported.push_back(offset); });
    }
    // Sets the offset as the panel does after a report.
    void answer() { waterfall.set_carrier_offset(reported.back()); }

    CarrierWaterfall waterfall;
    std::vector<double> reported;
};

TEST_F(CarrierWaterfallTest, BuildScaleAndLabels) {
    EXPECT_EQ(waterfall.visible_width(), 350);
    EXPECT_EQ(waterfall.height(), 85);
    EXPECT_EQ(waterfall.stored_width(), 4004);
    EXPECT_EQ(waterfall.center_index(), 2002);
    EXPECT_EQ(waterfall.data_rows(), 68);
    EXPECT_EQ(waterfall.tick_top(), 68);
    // Positions lie 40 pixels apart, which is 10 Hz, counted outwards from the centre at 175. The
    // two outermost carry no text, so nine positions give seven labels.
    EXPECT_EQ(waterfall.label_positions(), (std::vector<double>{15, 55, 95, 135, 175, 215, 255, 295, 335}));
    EXPECT_EQ(waterfall.marker_height(), 71);
    using T = std::vector<std::string>;
    // Labels show the last three digits of the frequency offset, wrapped at 1000: 30 Hz below the
    // centre reads 970.
    EXPECT_EQ(label_texts(waterfall), (T{"970", "980", "990", "000", "010", "020", "030"}));
    EXPECT_EQ(waterfall.labels()[0].center_x, 55);
    EXPECT_EQ(waterfall.label_baseline_y(), 69);
    CarrierWaterfall odd;
    // An odd width comes out one pixel smaller.
    odd.build(351, 85);
    EXPECT_EQ(odd.visible_width(), 350);
    odd.build(500, 100);  // a second build changes nothing
    EXPECT_EQ(odd.visible_width(), 350);
}

TEST_F(CarrierWaterfallTest, ViewFollowsTheCarrierFrom30Hz) {
    // The view stays until the carrier is 30 Hz or more from its centre, then goes to the nearest
    // multiple of 50 Hz with halves to the even one: 30 / 50 = 0.6 gives 50.
    waterfall.set_carrier_offset(29.5);
    EXPECT_EQ(waterfall.display_center_hz(), 0);
    waterfall.set_carrier_offset(30);
    EXPECT_EQ(waterfall.display_center_hz(), 50);
    using T = std::vector<std::string>;
    EXPECT_EQ(label_texts(waterfall), (T{"020", "030", "040", "050", "060", "070", "080"}));
    waterfall.set_carrier_offset(100);
    waterfall.set_carrier_offset(25);  // 75 Hz away, 0.5 rounds to 0
    EXPECT_EQ(waterfall.display_center_hz(), 0);
    // -75 / 50 = -1.5 lies halfway and goes to the even -2, hence -100.
    waterfall.set_carrier_offset(-75);
    EXPECT_EQ(waterfall.display_center_hz(), -100);
    waterfall.set_carrier_offset(-50);
    // The line before has already brought the view to -50, so -80 is exactly 30 Hz away, and -1.6
    // rounds to -2, hence -100 again.
    waterfall.set_carrier_offset(-50.0 - 30);
    EXPECT_EQ(label_texts(waterfall), (T{"870", "880", "890", "900", "910", "920", "930"}));
    // A centre that does not fit leaves the view where it was; it is not clamped to 450.
    waterfall.set_carrier_offset(500);  // index 4002 would leave the stored lines
    EXPECT_EQ(waterfall.display_center_hz(), -100);
    waterfall.set_carrier_offset(450);
    EXPECT_EQ(waterfall.display_center_hz(), 450);
    EXPECT_EQ(label_texts(waterfall), (T{"420", "430", "440", "450", "460", "470", "480"}));
}

TEST_F(CarrierWaterfallTest, EdgePressesMoveTheViewBy50HzWithin450) {
    const double strip = 80;
    // A y of 80 lies below tick_top (68), so the press scrolls instead of setting an offset. Only
    // presses near the left or right end scroll; x 100 does nothing.
    waterfall.press(10, strip, PointerButton::left, true);
    EXPECT_EQ(waterfall.display_center_hz(), -50);
    waterfall.press(320, strip, PointerButton::left, true);
    waterfall.press(320, strip, PointerButton::left, true);
    EXPECT_EQ(waterfall.display_center_hz(), 50);
    waterfall.press(100, strip, PointerButton::left, true);
    EXPECT_EQ(waterfall.display_center_hz(), 50);
    EXPECT_TRUE(reported.empty());
    for (int i = 0; i < 20; ++i) waterfall.press(349, strip, PointerButton::left, true);
    EXPECT_EQ(waterfall.display_center_hz(), 450);
    // From 450 down to -450 takes 18 presses of 50 Hz; the remaining ones must have no effect.
    for (int i = 0; i < 40; ++i) waterfall.press(0, strip, PointerButton::left, true);
    EXPECT_EQ(waterfall.display_center_hz(), -450);
    // In SAM neither the strip nor the lines react, so the view stays at its limit and nothing is
    // reported.
    waterfall.set_demodulator("SAM");
    waterfall.press(349, strip, PointerButton::left, true);
    waterfall.press(175, 20, PointerButton::left, true);
    EXPECT_EQ(waterfall.display_center_hz(), -450);
    EXPECT_TRUE(reported.empty());
}

TEST_F(CarrierWaterfallTest, ClicksDragsAndWheelSetTheOffsetInHalfHertz) {
    // A click is turned into hertz by (x - 175) / 4 and rounded to half hertz, halves to the even
    // step: x 176 is 0.25 Hz and gives 0.0, x 178 is 0.75 and gives 1.0, x 0 is -43.75 and gives
    // -44.0.
    const std::pair<double, double> at_zero[] = {{175, 0.0}, {177, 0.5}, {176, 0.0}, {178, 1.0}, {0, -44.0}};
    for (const auto& [x, offset] : at_zero) {
        waterfall.press(x, 20, PointerButton::left, true);
        waterfall.release();
        EXPECT_EQ(reported.back(), offset) << x;
    }
    // The view still stands at 0 although -44 was reported, because the listener only records and
    // never sets the offset. Two scrolls therefore end at 100.
    waterfall.press(320, 80, PointerButton::left, true);
    waterfall.press(320, 80, PointerButton::left, true);  // view centred on 100 Hz
    // The view's centre is added before rounding, which changes where halves go: x 0 is 56.25 Hz
    // and gives 56.0, not 100 - 44.
    const std::pair<double, double> at_hundred[] = {{175, 100.0}, {177, 100.5}, {176, 100.0}, {178, 101.0}, {0, 56.0}};
    for (const auto& [x, offset] : at_hundred) {
        waterfall.press(x, 20, PointerButton::left, true);
        waterfall.release();
        EXPECT_EQ(reported.back(), offset) << x;
    }
    // A drag that runs into the scroll strip keeps setting the offset.
    waterfall.press(175, 20, PointerButton::left, true);
    // Six pixels right of the centre are 1.5 Hz. A drag passes no y, so once begun on the lines it
    // cannot turn into a scroll.
    waterfall.drag(181, true);
    EXPECT_EQ(reported.back(), 101.5);
    waterfall.release();
    EXPECT_EQ(waterfall.display_center_hz(), 100);

    waterfall.set_demodulator("DSB");
    waterfall.set_carrier_offset(10.3);
    // A wheel step adds 0.5 Hz to the offset last set. In DSB the sum 10.8 is reported as it is;
    // in USB it is rounded to half hertz, which gives 11.0.
    waterfall.press(175, 20, PointerButton::wheel_up, true);
    EXPECT_DOUBLE_EQ(reported.back(), 10.8);
    waterfall.set_demodulator("USB");
    waterfall.set_carrier_offset(10.3);
    waterfall.press(175, 20, PointerButton::wheel_up, true);
    EXPECT_EQ(reported.back(), 11.0);
    waterfall.set_carrier_offset(10.5);
    // A sideways step still reports, with the offset unchanged: the last report before it was
    // 11.0.
    waterfall.press(175, 20, PointerButton::wheel_sideways, true);
    EXPECT_EQ(reported.back(), 10.5);
    waterfall.press(175, 20, PointerButton::wheel_down, true);
    EXPECT_EQ(reported.back(), 10.0);
    // AM and FM: no offset by pointer, but the view still moves.
    const auto count = reported.size();
    waterfall.set_demodulator("AM");
    waterfall.press(175, 20, PointerButton::left, true);
    waterfall.press(175, 20, PointerButton::wheel_up, true);
    EXPECT_EQ(reported.size(), count);
    EXPECT_EQ(waterfall.marker_x(), std::nullopt);
}

TEST(CarrierWaterfallRounding, HalfHertzSteps) {
    // The value is doubled, rounded with halves to even and halved again: 1.25 becomes 2.5, then
    // 2, then 1.0.
    const std::pair<double, double> table[] = {{0.25, 0.0}, {0.75, 1.0}, {-0.25, 0.0}, {2.6, 2.5},
                                               {1.25, 1.0}, {-0.75, -1.0}, {0.3, 0.5}};
    for (const auto& [in, out] : table) EXPECT_EQ(CarrierWaterfall::round_to_target_resolution(in), out) << in;
}

TEST_F(CarrierWaterfallTest, LinesCentredOnTheAnalysersCarrierWithAlphaByHalfTheMaximum) {
    // Value n/2 is the carrier: it lands on the stored centre column.
    std::vector<double> analysis(6000);
    for (std::size_t i = 0; i < analysis.size(); ++i) analysis[i] = static_cast<double>(i);
    // At 4 points per hertz values and columns match one to one. Value 3000 lands on column 2002,
    // so column 0 holds value 998 and column 4003 value 5001.
    waterfall.carrier_data(4.0, analysis);
    const auto line = waterfall.stored_line(0);
    EXPECT_EQ(line[2002], 3000.0 - 998.0);  // the line's floor (value 998) subtracted
    EXPECT_EQ(line[0], 0.0);
    EXPECT_EQ(line[4003], 5001.0 - 998.0);

    // A visible maximum of 10 dB: 5 dB and below transparent, 7.5 dB half, 10 dB opaque.
    std::vector<double> levels(6000, -100.0);
    levels[3000] = -90.0;
    levels[3001] = -92.5;
    levels[3002] = -95.0;
    levels[2999] = -96.0;
    waterfall.carrier_data(4.0, levels);
    const int row = waterfall.newest_row();
    // Alpha holds only the visible columns, row after row. With the view at 0, column 175 shows
    // stored column 2002, the carrier.
    const auto* alpha = waterfall.alpha().data() + row * waterfall.visible_width();
    EXPECT_EQ(alpha[175], 255);
    // 7.5 dB lies halfway between 5 and 10, and 127.5 is cut to 127.
    EXPECT_EQ(alpha[176], 127);
    EXPECT_EQ(alpha[177], 0);
    EXPECT_EQ(alpha[174], 0);
    // All equal: fully transparent.
    waterfall.carrier_data(4.0, std::vector<double>(6000, -80.0));
    const auto* flat = waterfall.alpha().data() + waterfall.newest_row() * waterfall.visible_width();
    EXPECT_TRUE(std::all_of(flat, flat + 350, [](std::uint8_t a) { return a == 0; }));
    EXPECT_EQ(waterfall.stored_line(2)[2002], 3000.0 - 998.0);  // the first line moved up two rows
}

TEST_F(CarrierWaterfallTest, OtherResolutionsKeepFourPointsPerHertz) {
    // 8 points per Hz (a density-2 request): every second value, still centred.
    std::vector<double> analysis(6000);
    for (std::size_t i = 0; i < analysis.size(); ++i) analysis[i] = static_cast<double>(i);
    // Column 0 would need value 3000 - 2 × 2002 = -1004, which does not exist, so the first value
    // stands in for it.
    waterfall.carrier_data(8.0, analysis);
    auto line = waterfall.stored_line(0);
    EXPECT_EQ(line[2002] - line[2001], 2.0);
    EXPECT_EQ(line[0], 0.0);                          // beyond the analysis: its first value
    EXPECT_EQ(line[2002], 3000.0);                     // floor is value 0
    waterfall.carrier_data(0.0, analysis);  // no resolution: taken as 4
    EXPECT_EQ(waterfall.stored_line(0)[2002] - waterfall.stored_line(0)[2001], 1.0);
}

TEST_F(CarrierWaterfallTest, ResetClearsTheLinesAndOnlyTheNextLineShowsIt) {
    waterfall.carrier_data(4.0, std::vector<double>(6000, -80.0));
    (void)waterfall.take_all_rows_changed();
    // The change flag is taken just before, so that the check after the reset does not rest on the
    // line added above.
    waterfall.reset();
    EXPECT_EQ(waterfall.stored_line(0)[2002], 0.0);
    EXPECT_TRUE(waterfall.take_all_rows_changed());
    CarrierWaterfall unbuilt;
    unbuilt.reset();  // nothing to clear yet
    unbuilt.set_demodulator("USB");
    EXPECT_EQ(unbuilt.marker_x(), std::nullopt);
}

// Another file: the old lines leave the picture at once, not with the next line.
TEST_F(CarrierWaterfallTest, ClearEmptiesThePictureAtOnce) {
    waterfall.carrier_data(4.0, std::vector<double>(6000, -80.0));
    waterfall.carrier_data(4.0, std::vector<double>(6000, -60.0));
    (void)waterfall.take_all_rows_changed();
    int changes = 0;
    // The listener is attached after both lines, so the count covers clear alone: one notice for
    // the whole clearing.
    waterfall.set_on_changed([&] { ++changes; });
    waterfall.clear();
    EXPECT_EQ(waterfall.line_count(), 0);
    EXPECT_EQ(waterfall.stored_line(1)[2002], 0.0);
    EXPECT_TRUE(waterfall.take_all_rows_changed());
    EXPECT_EQ(changes, 1);
}

TEST_F(CarrierWaterfallTest, MarkerFollowsOffsetAndView) {
    // The marker's x lies 8 pixels left of the carrier's own position, whatever the view shows.
    EXPECT_EQ(waterfall.marker_x(), 175.0 - 8);
    EXPECT_TRUE(waterfall.marker_user_settable());
    waterfall.set_carrier_offset(10);
    EXPECT_EQ(waterfall.marker_x(), 175.0 + 40 - 8);
    // 40 Hz is past the 30 Hz limit, so the view goes to 50 and the carrier now lies 10 Hz, or 40
    // pixels, left of its centre.
    waterfall.set_carrier_offset(40);  // the view moves to 50 Hz
    EXPECT_EQ(waterfall.marker_x(), 175.0 - 40 - 8);
    waterfall.set_demodulator("FM");
    EXPECT_FALSE(waterfall.marker_user_settable());
    waterfall.set_demodulator("AM");
    EXPECT_EQ(waterfall.marker_x(), std::nullopt);
}

}  // namespace
}  // namespace brellix::player
