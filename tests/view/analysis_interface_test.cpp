/*
 * Checks how the analysis views turn frequencies and dates into image columns and lines, and back.
 * A builder puts small data sets together in memory, create_interface wraps them under an analysis
 * name, and tables of inputs are compared with exact results. The low-resolution geometry spreads
 * zoom lines over a row, the high-resolution one counts entries of a date list at zoom / 8 lines
 * per entry, and the carrier view works from an entry of its own.
 */
#include "view/analysis_interface.h"

#include <gtest/gtest.h>

#include "support/fake_text_renderer.h"
#include "view/carrier_view_interface.h"
#include "view/view_fixtures.h"

namespace brellix {
namespace {

using namespace std::chrono_literals;
using test::at;

const auto kFont = std::make_shared<test::FakeTextRenderer>();

// The legacy geometry over 500 .. 1710 kHz with `rows` rows at 12:00:30 + k minutes.
std::unique_ptr<AnalysisInterface10kLowRes> legacy(int rows, test::AnalysisBuilder builder = {}) {
    builder.rows(at(12, 0, 30), rows, 1min);
    return create_interface("analysis_10k_lowres", builder.build("analysis_10k_lowres"), kFont);
}

TEST(ChannelRaster, SlotsFrequenciesAndColumns) {
    const auto g = legacy(10);
    struct SlotCase {
        double khz;
        std::optional<long long> slot;
    };
    // A frequency between two slots belongs to the lower one: (1005 − 500) / 10 = 50.5 gives slot
    // 50. Outside the two ends there is no slot, even 1 kHz away.
    for (const auto& c : std::vector<SlotCase>{{500, 0}, {1710, 121}, {1005, 50}, {499, std::nullopt}, {1711, std::nullopt}})
        EXPECT_EQ(g->get_slot_index(c.khz), c.slot) << c.khz;

    // A slot is 7 columns wide times the zoom, and the position is its middle: 50 · 7 + 3.5 =
    // 353.5, and at zoom 3 50 · 21 + 10.5 = 1060.5.
    EXPECT_EQ(g->get_image_pos_x(1000, 1), 353.5);
    EXPECT_EQ(g->get_image_pos_x(1000, 3), 1060.5);
    struct ColumnCase {
        double x;
        int zoom;
        std::optional<double> khz;
    };
    // The way back accepts the whole width of a slot. The 122 slots end at column 854, so 853.9 is
    // still 1710 kHz and 854 is outside.
    for (const auto& c : std::vector<ColumnCase>{{353.5, 1, 1000.0}, {1060.5, 3, 1000.0}, {-0.1, 1, std::nullopt},
                                                 {0, 1, 500.0}, {853.9, 1, 1710.0}, {854, 1, std::nullopt},
                                                 {20.9, 3, 500.0}})
        EXPECT_EQ(g->get_frequency_khz(c.x, c.zoom), c.khz) << c.x << " at zoom " << c.zoom;

    struct NextCase {
        double khz;
        bool up;
        std::optional<double> next;
    };
    // At the ends of the raster a step stays where it is. 1005 has a slot index but is no slot
    // frequency, so it has no neighbour.
    for (const auto& c : std::vector<NextCase>{{1000, true, 1010.0}, {1000, false, 990.0}, {500, false, 500.0},
                                               {1710, true, 1710.0}, {1005, true, std::nullopt}})
        EXPECT_EQ(g->get_next_frequency(c.khz, c.up), c.next) << c.khz;
    EXPECT_EQ(g->get_minimum_slot_khz(), 500);
    EXPECT_EQ(g->get_maximum_slot_khz(), 1710);
}

TEST(ChannelRaster, HidingTogglesTheSharedListAndContrastIsTheRecordItself) {
    auto dc = test::AnalysisBuilder().rows(at(12, 0, 30), 3, 1min).build("analysis_10k");
    const auto g = create_interface("analysis_10k", dc, kFont);
    // The call toggles: the first one for 1010 adds it to the list in the shared record, the
    // second takes it out. The checks read dc, so a private copy in the interface would fail them.
    g->set_slot_state(1010);
    EXPECT_EQ(dc->analysis_10k.hidden_channels_khz, (std::vector<std::int64_t>{1010}));
    EXPECT_TRUE(g->is_hidden_slot(1010));
    EXPECT_EQ(g->get_next_frequency(1000, true), 1010.0);  // hidden slots are not skipped
    g->set_slot_state(1000);
    g->set_slot_state(1010);
    EXPECT_EQ(dc->analysis_10k.hidden_channels_khz, (std::vector<std::int64_t>{1000}));
    EXPECT_FALSE(g->is_hidden_slot(1010));

    g->get_contrast().db_max = 55;
    EXPECT_EQ(dc->analysis_10k.contrast.db_max, 55);
}

TEST(LegacyGeometry, DatesAndLinesInterpolateWithinARow) {
    const int n = 10;
    const auto g = legacy(n);
    struct LineCase {
        UtcTime date;
        int zoom;
        long long line;
    };
    for (const auto& c : std::vector<LineCase>{{at(12, 1), 2, 1},
                                               {at(12, 1), 3, 1},
                                               {at(12, 1, 30), 3, 3},
                                               {at(12, 4, 59), 1, 4},
                                               {at(12, 9, 30), 3, 27},
                                               {at(13, 0), 2, 18},
                                               {at(12, 0), 1, 0},
                                               {at(12, 0), 3, -1}})
        EXPECT_EQ(g->get_image_pos_y(c.date, c.zoom), c.line);

    struct DateCase {
        double line;
        int zoom;
        std::optional<UtcTime> date;
    };
    for (const auto& c : std::vector<DateCase>{{3, 3, at(12, 1, 30)},
                                               {4, 3, at(12, 1, 50)},
                                               {2.5, 1, at(12, 2, 30)},
                                               {3.5, 1, at(12, 4, 30)},
                                               {3.0 * n, 3, std::nullopt},
                                               {3.0 * n - 1, 3, at(12, 9, 30)},
                                               {-1, 1, std::nullopt},
                                               {-1, 3, at(12, 0, 10)},
                                               {-3, 3, std::nullopt}})
        EXPECT_EQ(g->get_date(c.line, c.zoom), c.date) << c.line << " at zoom " << c.zoom;

    EXPECT_EQ(legacy(100)->get_num_lines(3), 300);

    struct IndexCase {
        UtcTime date;
        std::optional<std::size_t> screen, row;
    };
    // With true the index is held at the first or last row; with false a date outside the
    // recording has none. A row holds until the next one's time, so a microsecond before 12:05:30
    // is still row 4.
    for (const auto& c : std::vector<IndexCase>{{at(11, 59, 59), 0, std::nullopt},  // before the recording
                                                {at(12, 0, 0), 0, 0},                 // recording started, before row 0
                                                {at(12, 5, 30), 5, 5},
                                                {at(12, 5, 29, 999999), 4, 4},
                                                {at(12, 9, 30), 9, 9},
                                                {at(12, 10, 29), 9, 9},
                                                {at(12, 10, 30), 9, std::nullopt}})  // the recording has ended
    {
        EXPECT_EQ(g->get_dataset_index(c.date, true), c.screen);
        EXPECT_EQ(g->get_dataset_index(c.date, false), c.row);
    }
    EXPECT_EQ(g->get_dataset_bydate(at(12, 3, 31))->date, at(12, 3, 30));
    EXPECT_EQ(g->get_dataset_bydate(at(13, 0)), nullptr);
}

TEST(LegacyGeometry, SignalToNoiseInterpolatesOnWholeSeconds) {
    test::AnalysisBuilder builder;
    builder.row(at(12, 0, 30), false, 10.0f).row(at(12, 1, 30), false, 22.0f).row(at(12, 2, 30), false, 4.0f);
    const auto g = create_interface("analysis_10k_lowres", builder.build("analysis_10k_lowres"), kFont);
    struct Case {
        double khz;
        UtcTime date;
        std::optional<double> snr;
    };
    // 12:00:45 is a quarter of the way from 10 to 22, hence 10 + 0.25 · 12 = 13. The 0.9 s of the
    // second case is dropped first, or the result would be 13.18. After the last row its value
    // holds until the recording ends.
    for (const auto& c : std::vector<Case>{{1000, at(12, 0, 45), 13.0},
                                           {1000, at(12, 0, 45, 900000), 13.0},
                                           {1000, at(12, 0, 30), 10.0},
                                           {1000, at(12, 0, 10), 10.0},  // before row 0: row 0's value
                                           {1000, at(12, 2, 30), 4.0},
                                           {1000, at(12, 3, 0), 4.0},
                                           {1000, at(12, 3, 30), std::nullopt},  // recording ended
                                           {1000, at(12, 0, 0), 10.0},
                                           {1715, at(12, 1, 0), std::nullopt}})
        EXPECT_EQ(g->get_snr_for_date(c.khz, c.date), c.snr);
}

TEST(DateList, BlockStartsGetFillerDates) {
    test::AnalysisBuilder builder;
    builder.row(at(10, 0)).row(at(10, 1)).row(at(10, 10), true);
    const auto low = create_interface("analysis_10k_lowres", builder.build("analysis_10k_lowres"), kFont);
    // Two rows, eight fillers and the flagged row make 11; the fillers cut the 540 s gap into nine
    // steps of a minute.
    ASSERT_EQ(low->date_list().size(), 11u);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(low->date_list()[2 + k], at(10, 2 + k));
    EXPECT_EQ(low->date_list()[10], at(10, 10));

    const auto high = create_interface("analysis_10k", builder.build("analysis_10k"), kFont);
    ASSERT_EQ(high->date_list().size(), 67u);
    EXPECT_EQ(high->date_list()[2] - at(10, 1), Microseconds(8307692));  // 540 s / 65, to the microsecond
    // The step is cut to whole microseconds once and then multiplied. Working out the last of the
    // 64 fillers directly from the gap would give 19 µs more.
    EXPECT_EQ(high->date_list()[65] - at(10, 1), 64 * Microseconds(8307692));

    // A first row that begins a block has nothing to measure a gap from.
    test::AnalysisBuilder first_flagged;
    first_flagged.row(at(10, 0), true).row(at(10, 1));
    EXPECT_EQ(create_interface("analysis_10k", first_flagged.build(), kFont)->date_list().size(), 2u);
}

// 50 rows a minute apart, a gap of 780 s, 50 more rows (the first flagged).
std::unique_ptr<AnalysisInterface10kLowRes> gapped(std::string_view name = "analysis_10k") {
    test::AnalysisBuilder builder;
    builder.rows(at(12, 0), 50, 1min);
    const UtcTime resume = at(12, 49) + 780s;
    // The flag marks the start of a block. In the high-resolution list this gap gets 64 fillers,
    // as the 540 s one above does, now 780 / 65 = 12 s apart, so there are 50 + 64 + 50 = 164
    // entries.
    builder.row(resume, true);
    builder.rows(resume + 1min, 49, 1min);
    return create_interface(name, builder.build(name), kFont);
}

TEST(HighResGeometry, FactoryPicksTheAnalysisByExactName) {
    test::AnalysisBuilder nine;
    nine.raster(531, 1602, 9).rows(at(1, 0), 20, 1min);
    auto dc = nine.build("analysis_9k");
    const auto g = create_interface("analysis_9k", dc, kFont);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->slot_step_khz(), 9);
    EXPECT_EQ(g->highest_zoom_factor(), 8);
    EXPECT_EQ(g->date_list().size(), 20u);  // analysis_10k of the same data set has no rows
    EXPECT_EQ(g->get_slot_index(549), 2);

    const auto low = create_interface("analysis_10k_lowres", dc, kFont);
    ASSERT_TRUE(low);
    EXPECT_EQ(dynamic_cast<AnalysisInterfaceHighRes*>(low.get()), nullptr);
    EXPECT_EQ(low->highest_zoom_factor(), 1);
    // A name that differs in case, is empty or is unknown gives a null pointer, not a default
    // analysis.
    for (const char* name : {"Analysis_10k", "", "analysis_2k"}) EXPECT_FALSE(create_interface(name, dc, kFont)) << name;
}

TEST(HighResGeometry, LevelsMapDateListEntriesToLines) {
    test::AnalysisBuilder builder;
    const auto plain = create_interface("analysis_10k", builder.rows(at(12, 0), 100, 1min).build(), kFont);
    struct LevelCase {
        int zoom;
        long long row10_line, lines;
    };
    for (const auto& c : std::vector<LevelCase>{{8, 10, 100}, {4, 5, 50}, {2, 2, 25}, {1, 1, 12}, {16, 20, 200}, {32, 40, 400}}) {
        EXPECT_EQ(plain->get_image_pos_y(at(12, 10), c.zoom), c.row10_line) << c.zoom;
        EXPECT_EQ(plain->get_num_lines(c.zoom), c.lines) << c.zoom;
        EXPECT_EQ(plain->get_date(0, c.zoom), at(12, 0));
    }

    const auto g = gapped();
    const auto& dates = g->date_list();
    ASSERT_EQ(dates.size(), 164u);
    EXPECT_EQ(dates[50] - dates[49], 12s);
    EXPECT_EQ(dates[114], at(12, 49) + 780s);
    EXPECT_EQ(g->get_image_pos_y(dates[114], 8), 114);
    EXPECT_EQ(g->get_image_pos_y(dates[114], 1), 14);
    EXPECT_EQ(g->get_date(59, 8), at(12, 49) + 120s);  // the tenth filler date
    EXPECT_EQ(g->get_dataset_bydate(dates[59])->date, at(12, 49));  // rows only: the last row before the gap
    // The count covers the 100 rows without the 64 fillers, whereas get_image_pos_y and get_date
    // work over all 164 entries.
    EXPECT_EQ(g->get_num_lines(8), 100);

    struct DateCase {
        double line;
        int zoom;
        std::optional<std::size_t> entry;
    };
    for (const auto& c : std::vector<DateCase>{{-1, 8, std::nullopt}, {164, 8, std::nullopt}, {163, 8, 163},
                                               {10.5, 8, 10}, {11.5, 8, 12}, {3, 1, 24}, {20, 16, 10}, {21, 16, 10}}) {
        const auto date = g->get_date(c.line, c.zoom);
        EXPECT_EQ(date, c.entry ? std::optional<UtcTime>(dates[*c.entry]) : std::nullopt) << c.line << " at " << c.zoom;
    }
    // Dates outside the list are held at its first or last entry; for the last, 163 · 4 / 8 is cut
    // to 81.
    EXPECT_EQ(g->get_image_pos_y(at(11, 0), 4), 0);
    EXPECT_EQ(g->get_image_pos_y(at(23, 0), 4), 163 * 4 / 8);
}

TEST(HighResGeometry, TimeStripGetsOneDatePerLine) {
    const auto g = gapped();
    const auto& high = dynamic_cast<const AnalysisInterfaceHighRes&>(*g);
    const auto& dates = g->date_list();
    struct Case {
        int zoom;
        std::size_t count, step, copies;
    };
    // Below zoom 8 the strip takes every (8 / zoom)-th date, above it repeats each date zoom / 8
    // times. The count is rounded up: 164 / 8 = 20.5 gives 21 dates at zoom 1, the last being
    // entry 160. Fillers are included.
    for (const auto& c : std::vector<Case>{{8, 164, 1, 1}, {4, 82, 2, 1}, {2, 41, 4, 1}, {1, 21, 8, 1}, {16, 328, 1, 2}, {32, 656, 1, 4}}) {
        const auto list = high.scale_dates(c.zoom);
        ASSERT_EQ(list.size(), c.count) << c.zoom;
        for (std::size_t i = 0; i < list.size(); ++i)
            ASSERT_EQ(list[i], dates[i / c.copies * c.step]) << c.zoom << " entry " << i;
        EXPECT_EQ(g->get_scale_left_right(StripSide::left, 50, c.zoom, {}).height(), static_cast<int>(c.count));
    }
}

TEST(HighResGeometry, FrequencyStripComesFromTheAnalysisRaster) {
    test::AnalysisBuilder fm;
    fm.raster(87500, 108000, 100).rows(at(1, 0), 3, 1min);
    const auto g = create_interface("analysis_fm", fm.build("analysis_fm"), kFont);
    const std::vector<double> bookmarks = {88000};
    const Image strip = g->get_scale_top_bottom(StripSide::top, 30, 2, bookmarks);
    // 206 is the slot count, (108000 − 87500) / 100 + 1.
    const Image direct = create_scale_tb(FrequencyRaster::ffm, StripSide::top, 30, 2, 206, 87500, 108000, bookmarks, *kFont);
    ASSERT_EQ(strip.width(), direct.width());
    EXPECT_TRUE(std::equal(strip.bytes().begin(), strip.bytes().end(), direct.bytes().begin()));
}

CarrierViewEntry five_minute_view() {
    CarrierViewEntry e;
    e.norm_frequency_khz = 1000;
    e.bandwidth_hz = 200;
    e.resolution_hz = 0.1;
    e.resolution_seconds = 60;
    for (int m = 0; m < 5; ++m) e.date_list.push_back(at(12, m));
    return e;
}

TEST(CarrierGeometry, LinesAndDatesOfTheView) {
    const auto dc = std::make_shared<const DataContainer>();
    const auto g = create_interface_carrier_view(dc, five_minute_view(), kFont);
    EXPECT_FALSE(g->have_slots());
    struct IndexCase {
        UtcTime date;
        std::optional<std::size_t> index;
    };
    // The last date only closes the range: 12:04 itself has no index, while a microsecond earlier
    // is still index 3.
    for (const auto& c : std::vector<IndexCase>{{at(12, 0), 0}, {at(12, 1, 30), 1}, {at(12, 3, 59, 999999), 3},
                                                {at(12, 4), std::nullopt}, {at(11, 59, 59), std::nullopt}})
        EXPECT_EQ(g->get_dataset_index(c.date), c.index);
    struct LineCase {
        UtcTime date;
        int zoom;
        std::optional<long long> line;
    };
    for (const auto& c : std::vector<LineCase>{{at(12, 1, 30), 1, 1}, {at(12, 1, 30), 2, 3}, {at(12, 1, 30), 3, 4},
                                               {at(12, 1, 59), 3, 5}, {at(12, 4), 2, std::nullopt}})
        EXPECT_EQ(g->get_image_pos_y(c.date, c.zoom), c.line);
    struct DateCase {
        double line;
        int zoom;
        std::optional<UtcTime> date;
    };
    for (const auto& c : std::vector<DateCase>{{3, 2, at(12, 1, 30)}, {4, 2, at(12, 2)}, {9.5, 2, at(12, 4)},
                                               {10, 2, std::nullopt}, {-0.5, 1, at(11, 59, 30)}, {-1, 1, std::nullopt}})
        EXPECT_EQ(g->get_date(c.line, c.zoom), c.date) << c.line;
    EXPECT_EQ(g->get_num_lines(3), 15);
    EXPECT_EQ(g->get_frequency_khz(-50, 1), 1000.0);
    EXPECT_EQ(g->get_frequency_khz(1e6, 3), 1000.0);

    // The width is 2 · bandwidth / resolution · zoom, here 2 · 2000 · 3 = 12000.
    EXPECT_EQ(g->get_scale_top_bottom(StripSide::top, 30, 3, {}).width(), 200 * 6 * 10);
    const Image side = g->get_scale_left_right(StripSide::left, 50, 3, {});
    EXPECT_EQ(side.width(), 50);
    EXPECT_EQ(side.height(), 15);
}

TEST(CarrierGeometry, ZoomLevelsKeepImagesWithin16000Columns) {
    struct Case {
        long long bandwidth_hz;
        double resolution_hz;
        std::vector<int> horizontal;
    };
    // At zoom 1 the widths are 4000, 8000 and 32000 columns. 8000 · 2 is exactly 16000 and still
    // allowed, 8000 · 3 is not. Zoom 1 stays even where it is wider than the limit, and the
    // vertical levels do not depend on the width.
    for (const auto& c : std::vector<Case>{{200, 0.1, {1, 2, 3}}, {400, 0.1, {1, 2}}, {800, 0.05, {1}}}) {
        CarrierViewEntry e = five_minute_view();
        e.bandwidth_hz = c.bandwidth_hz;
        e.resolution_hz = c.resolution_hz;
        const auto levels = CarrierViewInterface(nullptr, e, kFont).get_zoom_levels();
        EXPECT_EQ(levels.first, c.horizontal) << c.bandwidth_hz;
        EXPECT_EQ(levels.second, (std::vector<int>{1, 2, 3}));
    }
}

TEST(CarrierGeometry, EntryFromTheSidecarIsCheckedNotTrusted) {
    nlohmann::ordered_json entry = {{"norm_frequency_khz", 1000}, {"bandwidth_hz", 200}, {"resolution_hz", 0.1},
                                    {"resolution_seconds", 60}, {"date_list", {"2024-03-10 12:00:00.000000"}},
                                    {"time_begin", "2024-03-10 12:00:00.000000"}, {"time_end", "2024-03-10 12:01:00.000000"}};
    // The complete entry must parse first, so that the two refusals below can only come from
    // resolution_hz, once zero and once absent.
    const auto parsed = carrier_view_entry_from_json(entry);
    ASSERT_TRUE(parsed.ok()) << parsed.message();
    EXPECT_EQ(parsed.value().date_list, std::vector<UtcTime>{at(12, 0)});
    entry["resolution_hz"] = 0;
    EXPECT_FALSE(carrier_view_entry_from_json(entry).ok());
    entry.erase("resolution_hz");
    EXPECT_FALSE(carrier_view_entry_from_json(entry).ok());
}

}  // namespace
}  // namespace brellix
