/*
 * Drives the model behind the configuration dialog of a carrier view without any window.
 * recordings and input_for build its input from time spans and a set of paths taken as not on
 * disk. The model derives its time choices from them and keeps typed fields and toggles in step,
 * until generate answers with either a request or a message giving the reason for refusal. Stored
 * views of the same channel come in through a JSON storage and are offered for opening.
 */
#include "carrierview/configuration_model.h"

#include <gtest/gtest.h>

#include <set>

#include "carrierview/carrier_view_storage.h"
#include "carrierview/carrier_view_texts.h"
#include "carrierview/master_image.h"

namespace brellix::carrierview {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

// One frame per millisecond, which is why recordings divides microseconds by 1000 to get a frame
// count.
constexpr double kRate = 1000;

// One recording per (start, end) pair; paths r0, r1, ... of which `missing` are not on disk.
SharedDataContainer recordings(const std::vector<std::pair<UtcTime, UtcTime>>& spans) {
    auto data = std::make_shared<DataContainer>();
    data->sampling_rate_hz = kRate;
    data->center_frequency_hz = 1e6;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const auto frames = std::chrono::duration_cast<Microseconds>(spans[i].second - spans[i].first).count() / 1000;
        data->append_file("r" + std::to_string(i), spans[i].first, frames, "WAV");
        data->file_list.back().path = "r" + std::to_string(i);
    }
    // spans must not be empty, as the closing entry takes its time from the last one.
    data->append_file(std::nullopt, spans.back().second, 0);
    return data;
}

UtcTime at(int day, int hour, int minute, int second = 0) { return utc_time(2024, 1, static_cast<unsigned>(day), hour, minute, second); }

ConfigurationInput input_for(SharedDataContainer data, std::set<std::string> missing = {}) {
    ConfigurationInput input;
    input.frequency_khz = 999;
    input.data = std::move(data);
    // Two whole days, wider than the recordings used here, so the model has to pull the range in
    // unless a test sets its own.
    input.time_range = {at(1, 0, 0), at(3, 0, 0)};
    input.file_exists = [missing](const std::string& path) { return !missing.contains(path); };
    return input;
}

std::vector<std::string> texts(const ConfigurationModel& model, ConfigurationRow row) { return model.row(row).texts; }

TEST(CarrierViewConfiguration, TimeChoicesFromTheRecordingsOnDisk) {
    struct Case {
        UtcTime begin, end;
        std::vector<std::string> starts, ends;
    };
    // The first start is rounded up to the minute (18:12:34 gives 18:13) and the last end cut down
    // to it (20:47:10 gives 20:47). The short spans list full hours, those of 13 hours and more
    // even hours; 13:00 is then followed by 16:00, not 14:00. In each case the end row is the
    // start row without its first entry, plus the latest end.
    const Case cases[] = {
        {at(1, 18, 12, 34), at(1, 20, 47, 10), {"18:13", "19:00", "20:00"}, {"19:00", "20:00", "20:47"}},
        {at(1, 0, 0, 0), at(1, 23, 59, 59),
         {"00:00", "02:00", "04:00", "06:00", "08:00", "10:00", "12:00", "14:00", "16:00", "18:00", "20:00", "22:00"},
         {"02:00", "04:00", "06:00", "08:00", "10:00", "12:00", "14:00", "16:00", "18:00", "20:00", "22:00", "23:59"}},
        {at(1, 12, 59, 30), at(1, 15, 10), {"13:00", "14:00", "15:00"}, {"14:00", "15:00", "15:10"}},
        {at(1, 12, 59, 30), at(2, 2, 20),
         {"13:00", "16:00", "18:00", "20:00", "22:00", "00:00", "02:00"},
         {"16:00", "18:00", "20:00", "22:00", "00:00", "02:00", "02:20"}},
        {at(1, 18, 12, 34), at(1, 20, 0, 30), {"18:13", "19:00", "20:00"}, {"19:00", "20:00", "20:00"}},
        {at(1, 18, 12, 40), at(1, 18, 50), {"18:13"}, {"18:50"}},
    };
    for (const Case& c : cases) {
        const ConfigurationModel model(input_for(recordings({{c.begin, c.end}})));
        EXPECT_EQ(texts(model, ConfigurationRow::start_time), c.starts);
        EXPECT_EQ(texts(model, ConfigurationRow::end_time), c.ends);
    }
    // The end of 20:00:30 gives 20:00 twice; both are down for an end of 20:00.
    ConfigurationInput input = input_for(recordings({{at(1, 18, 12, 34), at(1, 20, 0, 30)}}));
    input.time_range = {at(1, 19, 0), at(1, 20, 0)};
    const ConfigurationModel model(input);
    EXPECT_EQ(model.row(ConfigurationRow::end_time).down, (std::vector<bool>{false, true, true}));
}

TEST(CarrierViewConfiguration, TheSpanEndsAtTheFirstMissingRecordingAfterItsStart) {
    const auto data = recordings({{at(1, 10, 0), at(1, 11, 0)},
                                  {at(1, 11, 0), at(1, 12, 0)},
                                  {at(1, 12, 0), at(1, 13, 0)},
                                  {at(1, 13, 0), at(1, 14, 0)},
                                  {at(1, 14, 0), at(1, 15, 0)}});
    // Without r0 the start moves to 11:00. Without r3 the span ends at 13:00 although r4 is on
    // disk, so the range has no hole inside.
    const ConfigurationModel model(input_for(data, {"r0", "r3"}));
    EXPECT_EQ(model.time_start_list().front(), at(1, 11, 0));
    EXPECT_EQ(model.time_end_list().back(), at(1, 13, 0));

    const ConfigurationModel none(input_for(data, {"r0", "r1", "r2", "r3", "r4"}));
    EXPECT_FALSE(none.has_time_rows());
    EXPECT_FALSE(none.field_text(TimeField::start));
    EXPECT_TRUE(texts(none, ConfigurationRow::start_time).empty());
    ConfigurationModel no_rows(input_for(data, {"r0", "r1", "r2", "r3", "r4"}));
    // With no time to read from the fields, generate explains the lack of recordings instead of
    // reporting an illegal input.
    const auto answer = no_rows.generate(false);
    EXPECT_EQ(answer.command, "MESSAGE");
    EXPECT_EQ(answer.text, "No recording of this data set is on disk: a carrier view cannot be generated.");
}

TEST(CarrierViewConfiguration, ParametersOffTheListsGetTheDefaultsAndTheRangeIsClamped) {
    const auto data = recordings({{at(1, 18, 12, 34), at(1, 20, 47, 10)}});
    {
        const ConfigurationModel model(input_for(data));  // zeros, as on a first run
        // The marker width is still 0 here; generate sets it from the resolution.
        EXPECT_EQ(model.parameters(), (CarrierViewParameters{1, 60, 400, 0}));
        EXPECT_EQ(model.row(ConfigurationRow::frequency_resolution).down,
                  (std::vector<bool>{false, false, true, false, false, false, false}));
        EXPECT_EQ(model.row(ConfigurationRow::spectrum_bandwidth).down,
                  (std::vector<bool>{false, false, false, false, false, true, false}));
        EXPECT_EQ(texts(model, ConfigurationRow::time_resolution),
                  (std::vector<std::string>{"300s", "120s", "60s", "30s", "10s", "5s", "1s"}));
        EXPECT_EQ(texts(model, ConfigurationRow::frequency_resolution)[6], "0.05 Hz");
        // Wider than the recordings on both sides: pulled in, and the fields show it.
        EXPECT_EQ(model.time_range(), (TimeRange{at(1, 18, 13), at(1, 20, 47)}));
        EXPECT_EQ(model.field_text(TimeField::start), "18:13");
        EXPECT_EQ(model.row(ConfigurationRow::start_time).down, (std::vector<bool>{true, false, false}));
        EXPECT_EQ(model.field_text(TimeField::end), "20:47");
    }
    ConfigurationInput input = input_for(data);
    // 0.3 is not on the resolution list and falls back to 1, while the listed bandwidth 800 stays:
    // one bad value does not reset the others.
    input.parameters = {0.3, 60.0, 800, 0};
    input.time_range = {at(1, 19, 30, 20), at(1, 20, 0)};
    const ConfigurationModel model(input);
    EXPECT_EQ(model.parameters().resolution_hz, 1);
    EXPECT_EQ(model.parameters().bandwidth_hz, 800);
    // A range inside the limits keeps its seconds although the field shows 19:30. That time lies
    // between two choices, so no toggle is down.
    EXPECT_EQ(model.time_range().begin, at(1, 19, 30, 20));
    EXPECT_EQ(model.field_text(TimeField::start), "19:30");
    EXPECT_EQ(model.row(ConfigurationRow::start_time).down, (std::vector<bool>{false, false, false}));
    input.parameters.resolution_hz = 0.05;
    EXPECT_EQ(ConfigurationModel(input).parameters().resolution_hz, 0.05);
}

TEST(CarrierViewConfiguration, TypedTimes) {
    struct Case {
        const char* typed;
        std::optional<std::pair<int, int>> time;
        const char* rewritten;
    };
    // Three or more digits without a colon get one before the last two: 715 becomes 7:15, and
    // 12345 becomes 123:45 even though that is no time. An empty hour counts as 0, an empty minute
    // is refused, spaces around the numbers are accepted, and hours end at 23, minutes at 59.
    const Case cases[] = {{"715", std::pair{7, 15}, "7:15"},   {"1234", std::pair{12, 34}, "12:34"},
                          {"12345", std::nullopt, "123:45"},   {"7", std::nullopt, "7"},
                          {"12", std::nullopt, "12"},          {"1:2:3", std::nullopt, "1:2:3"},
                          {":30", std::pair{0, 30}, ":30"},    {"000:30", std::pair{0, 30}, "000:30"},
                          {"24:00", std::nullopt, "24:00"},    {"7:", std::nullopt, "7:"},
                          {"23:59", std::pair{23, 59}, "23:59"}, {"1:60", std::nullopt, "1:60"},
                          {" 6: 05 ", std::pair{6, 5}, " 6: 05 "}, {"ab:cd", std::nullopt, "ab:cd"}};
    for (const Case& c : cases) {
        // The parser rewrites its argument, so it gets a string of its own, and the text is
        // compared after the call.
        std::string text = c.typed;
        EXPECT_EQ(parse_time_field(text), c.time) << c.typed;
        EXPECT_EQ(text, c.rewritten) << c.typed;
    }
    EXPECT_EQ(illegal_input_text("7", "Start Time"), "Illegal input \"7\" in Start Time.");
}

TEST(CarrierViewConfiguration, FieldsPressTheirTogglesAndFocusRewritesThem) {
    ConfigurationModel model(input_for(recordings({{at(1, 5, 30), at(1, 9, 0)}})));
    // Start choices 05:30, 06:00, 07:00, 08:00, 09:00.
    model.set_field_text(TimeField::start, "6:00");
    // Toggles are matched by time rather than spelling: 6:00 presses 06:00 before any rewriting.
    EXPECT_EQ(model.row(ConfigurationRow::start_time).down, (std::vector<bool>{false, true, false, false, false}));
    model.set_field_text(TimeField::start, "715");
    model.focus_lost();
    EXPECT_EQ(model.field_text(TimeField::start), "07:15");
    model.set_field_text(TimeField::start, "700");
    model.focus_lost();
    EXPECT_EQ(model.field_text(TimeField::start), "07:00");
    EXPECT_EQ(model.row(ConfigurationRow::start_time).down, (std::vector<bool>{false, false, true, false, false}));
    model.set_field_text(TimeField::end, "12345");
    // An unreadable entry gets its colon but stays in the field, and generate quotes it in this
    // form.
    model.focus_lost();
    EXPECT_EQ(model.field_text(TimeField::end), "123:45");
    const auto answer = model.generate(false);
    EXPECT_EQ(answer.command, "MESSAGE");
    EXPECT_EQ(answer.text, "Illegal input \"123:45\" in End Time.");

    // Both fields are illegal now; the start is reported first.
    model.set_field_text(TimeField::start, "7");
    EXPECT_EQ(model.generate(false).text, "Illegal input \"7\" in Start Time.");
}

TEST(CarrierViewConfiguration, RangesAcrossMidnight) {
    // Earliest start 22:10 on the 1st, latest end 03:50 on the 2nd.
    const auto data = recordings({{at(1, 22, 10), at(2, 3, 50)}});
    struct Case {
        const char *start, *end;
        const char* message;
        std::optional<TimeRange> range;
    };
    // Typed times have no day, so each is put at its first occurrence from 22:10 on: 23:00 falls
    // on the 1st, 01:00 on the 2nd. 04:00 and 22:05 then land on the 2nd past 03:50, out of range.
    // 22:30 is placed on the 1st by the same rule, without regard to the chosen start, so it comes
    // before 23:00 and is refused as an order error.
    const Case cases[] = {
        {"23:00", "02:00", nullptr, TimeRange{at(1, 23, 0), at(2, 2, 0)}},
        {"01:00", "02:00", nullptr, TimeRange{at(2, 1, 0), at(2, 2, 0)}},
        {"04:00", "02:00", "Start time out of range.", std::nullopt},
        {"22:10", "22:05", "End time out of range.", std::nullopt},
        {"22:10", "23:00", nullptr, TimeRange{at(1, 22, 10), at(1, 23, 0)}},
        {"23:00", "22:30", "The end time must be after the start time.", std::nullopt},
    };
    for (const Case& c : cases) {
        ConfigurationModel model(input_for(data));
        model.set_field_text(TimeField::start, c.start);
        model.set_field_text(TimeField::end, c.end);
        const auto answer = model.generate(true);
        if (c.message) {
            EXPECT_EQ(answer.command, "MESSAGE") << c.start << " " << c.end;
            EXPECT_EQ(answer.text, c.message) << c.start << " " << c.end;
            continue;
        }
        ASSERT_EQ(answer.command, "GENERATE") << answer.text;
        EXPECT_EQ(answer.request.time_range, *c.range) << c.start << " " << c.end;
        EXPECT_TRUE(answer.request.background);
        EXPECT_EQ(answer.request.frequency_khz, 999);
    }
}

TEST(CarrierViewConfiguration, TogglesAreExclusiveAndGenerateSendsTheMarkerWidthOfTheResolution) {
    ConfigurationInput input = input_for(recordings({{at(1, 18, 0), at(1, 21, 0)}}));
    // The marker width of 5 must not reach the request: it is replaced by the one belonging to the
    // resolution, 8 for 0.05 Hz and 2 for the first choice.
    input.parameters.marker_width = 5;
    input.background_only = true;
    ConfigurationModel model(input);
    EXPECT_FALSE(model.generate_foreground_enabled());
    model.press_toggle(ConfigurationRow::frequency_resolution, 6);
    model.press_toggle(ConfigurationRow::frequency_resolution, 6);  // stays down
    EXPECT_EQ(model.row(ConfigurationRow::frequency_resolution).down,
              (std::vector<bool>{false, false, false, false, false, false, true}));
    model.press_toggle(ConfigurationRow::time_resolution, 4);
    // Pressing a time toggle also writes its text into the field, and the request below starts at
    // that time.
    model.press_toggle(ConfigurationRow::start_time, 1);  // 19:00
    EXPECT_EQ(model.field_text(TimeField::start), "19:00");
    auto answer = model.generate(true);
    ASSERT_EQ(answer.command, "GENERATE") << answer.text;
    EXPECT_EQ(answer.request.parameters, (CarrierViewParameters{0.05, 10, 400, 8}));
    EXPECT_EQ(answer.request.time_range.begin, at(1, 19, 0));
    model.press_toggle(ConfigurationRow::frequency_resolution, 0);
    EXPECT_EQ(model.generate(false).request.parameters.marker_width, 2);
    EXPECT_EQ(model.title(), "Carrier view configuration for 999 kHz");
}

TEST(CarrierViewConfiguration, StoredViewsOfTheChannel) {
    const auto data = recordings({{at(1, 18, 0), at(1, 21, 0)}});
    // One row of pixels, matching the single date that add gives each entry.
    Image master(2, 1, Color{255, 144, 63, 0}, PixelFormat::rgba);
    const std::string image_data = save_master_image(master).value();
    nlohmann::ordered_json storage = nlohmann::ordered_json::object();
    const auto add = [&](double khz, CarrierViewParameters p, TimeRange range) {
        const CarrierViewRequest request{khz, p, range, false};
        const std::vector<UtcTime> dates = {range.begin};
        storage[carrier_view_key(khz, p, range)] = make_storage_entry(image_data, dates, request);
    };
    ConfigurationInput input = input_for(data);
    input.frequency_khz = 100;
    // The input holds a pointer, so entries added later are seen by models built after that, and
    // the storage has to live as long as the input is used.
    input.storage = &storage;
    // 100 is the beginning of 1008 as text, so the channel has to be compared together with its
    // unit, 100kHz against 1008kHz.
    add(1008, {1, 60, 400, 4}, {at(1, 18, 0), at(1, 19, 0)});
    EXPECT_TRUE(ConfigurationModel(input).existing_views().empty());
    EXPECT_FALSE(ConfigurationModel(input).open_existing_text());
    EXPECT_EQ(ConfigurationModel(input).dialog_size_dp(), (std::pair{680.0, 530.0}));

    add(100, {1, 60, 400, 4}, {at(1, 18, 0), at(1, 19, 0)});
    {
        const ConfigurationModel one(input);
        EXPECT_EQ(one.open_existing_text(), "Open Existing View (Res: 1Hz/60s - BW: 400Hz - Time: 18:00...19:00)");
        // A single stored view can be opened at once, so the button text describes it and
        // open_existing gives its key.
        EXPECT_EQ(one.open_existing()->key, "100kHz_1_60_400_2024-01-01 18:00:00+00:00_2024-01-01 19:00:00+00:00");
        EXPECT_EQ(one.dialog_size_dp(), (std::pair{680.0, 570.0}));  // room for its row
    }
    add(100, {1, 60, 400, 4}, {at(2, 18, 0), at(2, 19, 0)});  // the same description
    add(100, {0.5, 10, 200, 4}, {at(1, 18, 0), at(1, 20, 0)});
    const ConfigurationModel three(input);
    // With three views the button drops the description and open_existing gives nothing; the
    // choice goes through the chooser.
    EXPECT_EQ(three.open_existing_text(), "Open Existing View");
    EXPECT_FALSE(three.open_existing());
    EXPECT_EQ(three.chooser_size_dp(), (std::pair{600.0, 240.0}));
    // Two views share this text, one of the 1st and one of the 2nd; the one added first is
    // returned.
    EXPECT_EQ(three.choose_existing("Res: 1Hz/60s - BW: 400Hz - Time: 18:00...19:00")->key,
              "100kHz_1_60_400_2024-01-01 18:00:00+00:00_2024-01-01 19:00:00+00:00");
    EXPECT_FALSE(three.choose_existing("Cancel"));
}

TEST(CarrierViewConfiguration, TogglesOfTheSameTextAreAllPressedByTyping) {
    // 18:12:34 to 20:00:30: the end row holds 20:00 twice.
    ConfigurationModel model(input_for(recordings({{at(1, 18, 12, 34), at(1, 20, 0, 30)}})));
    model.press_toggle(ConfigurationRow::end_time, 2);
    // A press goes by position, so the first 20:00 stays up; typing goes by the time shown and
    // presses both.
    EXPECT_EQ(model.row(ConfigurationRow::end_time).down, (std::vector<bool>{false, false, true}));
    model.set_field_text(TimeField::end, "20:00");
    EXPECT_EQ(model.row(ConfigurationRow::end_time).down, (std::vector<bool>{false, true, true}));
}

}  // namespace
}  // namespace brellix::carrierview
