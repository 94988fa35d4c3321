/*
 * Checks the path of a carrier view from spectrum rows to a stored entry and back: keys and
 * descriptions, Base64 text, the colour rule of the master image, and the JSON entry that holds
 * the picture beside its dates and parameters. One test sends an entry through a saved and
 * reloaded info file and compares the pixels; another spoils a usable entry in one way at a time
 * and expects it to be dropped with a fitting message. request_999 and entry_with supply the
 * usable starting point.
 */
#include "carrierview/carrier_view_storage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "carrierview/base64.h"
#include "carrierview/carrier_view_texts.h"
#include "carrierview/master_image.h"
#include "model/info_data.h"
#include "raster/png_io.h"
#include "support/temp_dir.h"

namespace brellix::carrierview {
namespace {

using Json = nlohmann::ordered_json;

// Parameters stand in the order resolution in Hz, step in seconds, bandwidth in Hz, marker width.
CarrierViewRequest request_999() {
    CarrierViewRequest request;
    request.frequency_khz = 999;
    request.parameters = {1, 60, 400, 4};
    request.time_range = {utc_time(2024, 1, 15, 18, 0, 0), utc_time(2024, 1, 15, 22, 0, 0)};
    return request;
}

TEST(CarrierViewTexts, KeyDescriptionAndNumbers) {
    const CarrierViewRequest request = request_999();
    EXPECT_EQ(carrier_view_key(request.frequency_khz, request.parameters, request.time_range),
              "999kHz_1_60_400_2024-01-15 18:00:00+00:00_2024-01-15 22:00:00+00:00");
    // Microseconds show up in the key when they are not zero, so 18:00:00.250000 here but plain
    // 18:00:00 above.
    const TimeRange odd{utc_time(2024, 1, 15, 18, 0, 0, 250000), utc_time(2024, 1, 16, 1, 0, 0)};
    EXPECT_EQ(carrier_view_key(1593.5, {0.05, 10, 800, 8}, odd),
              "1593.5kHz_0.05_10_800_2024-01-15 18:00:00.250000+00:00_2024-01-16 01:00:00+00:00");
    // The 17th character is the first digit of the year 2024, not the marker width of 2, which the
    // key leaves out.
    EXPECT_EQ(carrier_view_key(999, {5, 300, 10, 2}, request.time_range).substr(0, 17), "999kHz_5_300_10_2");
    // A stored 60.0 keys as the list's 60.
    EXPECT_EQ(number_text(60.0), "60");
    EXPECT_EQ(number_text(0.1), "0.1");
    EXPECT_EQ(key_prefix(1008), "1008kHz_");

    // Descriptions show hours and minutes without a date, so views of different days can read
    // alike and the key must tell them apart.
    EXPECT_EQ(get_friendly_description({1, 60, 400, request.time_range.begin, request.time_range.end}),
              "Res: 1Hz/60s - BW: 400Hz - Time: 18:00...22:00");
    EXPECT_EQ(get_friendly_description({0.05, 10, 800, utc_time(2024, 1, 15, 23, 30), utc_time(2024, 1, 16, 1, 0)}),
              "Res: 0.05Hz/10s - BW: 800Hz - Time: 23:30...01:00");
}

TEST(CarrierViewBase64, RoundTripAndRefusals) {
    const std::vector<std::uint8_t> bytes = {0, 1, 2, 253, 254, 255, 7};
    // Lengths 0 to 7 cover the empty input and each remainder modulo 3, hence each padding length.
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        const std::span<const std::uint8_t> part(bytes.data(), n);
        const std::string text = base64_encode(part);
        EXPECT_EQ(text.size() % 4, 0u);
        const auto back = base64_decode(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, std::vector<std::uint8_t>(part.begin(), part.end()));
    }
    EXPECT_EQ(base64_encode(std::vector<std::uint8_t>{'M', 'a'}), "TWE=");
    // In turn: a length that is no multiple of four, padding before a letter, a character outside
    // the alphabet, and padding followed by more text.
    for (const char* bad : {"TWE", "TW=E", "T*E=", "TWE=TWE="}) EXPECT_FALSE(base64_decode(bad)) << bad;
}

// The colour rule by hand: levels of 0.5 and less vanish, the rest stretch to
// 0..255 times the row's factor, rounded up; the peak is white with the row
// factor's alpha, its neighbours white with their own level.
TEST(CarrierViewMasterImage, HandComputedFourByThree) {
    // Worked for row 0: 0.625 gives (0.625 - 0.5) * 2 * 255 * 1 = 63.75, rounded up to 64, and
    // 0.75 gives 127.5, so 128. In row 1 the factor halves this: 0.875 gives 95.625, so 96.
    const std::vector<SpectrumLine> rows = {
        {0.5, 0.625, 1.0, 0.75},   // factor 1: peak at 2
        {1.0, 0.75, 0.25, 0.875},  // factor 0.5: peak at the left edge
        {0.3, 0.3, 0.3, 0.3},      // factor 0.25: all equal
    };
    const std::vector<double> factors = {1.0, 0.5, 0.25};
    const Image image = make_master_image(rows, factors, 3);  // an odd width acts like 2
    ASSERT_EQ(image.width(), 4);
    ASSERT_EQ(image.height(), 3);
    ASSERT_EQ(image.format(), PixelFormat::rgba);
    const Color o{255, 144, 63, 0};
    const auto orange = [o](std::uint8_t a) { return Color{o.r, o.g, o.b, a}; };
    const auto white = [](std::uint8_t a) { return Color{255, 255, 255, a}; };
    // The peak's alpha comes from the factor alone: row 2 has no level above 0.5, yet its first
    // pixel gets 0.25 * 255 = 63.75, so 64. Of equal levels the first counts as the peak. At an
    // edge just the one neighbour inside the image turns white.
    const Color expected[3][4] = {
        {orange(0), white(64), white(255), white(128)},
        {white(128), white(64), orange(0), orange(96)},
        {white(64), white(0), orange(0), orange(0)},
    };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(image.pixel(x, y), expected[y][x]) << x << "," << y;

    // Without neighbours, and with a row that is below the contrast minimum.
    const Image narrow = make_master_image(rows, std::vector<double>{1.0, 0.0, 1.0}, 0);
    // With width 0 the neighbour of the peak keeps its orange, at the same alpha of 64.
    EXPECT_EQ(narrow.pixel(1, 0), orange(64));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(narrow.pixel(x, 1).a, 0) << x;
}

TEST(CarrierViewMasterImage, RowFactorFollowsTheContrast) {
    // Linear between the two limits, (20 - 10) / (30 - 10) = 0.5, and held to 0..1 outside them. A
    // missing value, a missing contrast or limits in reverse order give 1, so the row keeps its
    // full strength.
    const RowContrast contrast{10.0, 30.0};
    EXPECT_DOUBLE_EQ(snr_factor(20.0, contrast), 0.5);
    EXPECT_DOUBLE_EQ(snr_factor(10.0, contrast), 0.0);
    EXPECT_DOUBLE_EQ(snr_factor(5.0, contrast), 0.0);
    EXPECT_DOUBLE_EQ(snr_factor(40.0, contrast), 1.0);
    EXPECT_DOUBLE_EQ(snr_factor(std::nullopt, contrast), 1.0);
    EXPECT_DOUBLE_EQ(snr_factor(20.0, std::nullopt), 1.0);
    EXPECT_DOUBLE_EQ(snr_factor(20.0, RowContrast{30.0, 10.0}), 1.0);
}

// The number of dates is chosen apart from the image height, but a usable entry needs one date per
// image row.
Json entry_with(const Image& image, std::size_t dates) {
    CarrierViewRequest request = request_999();
    std::vector<UtcTime> date_list;
    for (std::size_t i = 0; i < dates; ++i) date_list.push_back(request.time_range.begin + std::chrono::minutes(i));
    return make_storage_entry(save_master_image(image).value(), date_list, request);
}

TEST(CarrierViewStorage, EntryHasEightMembersInOrderAndSurvivesTheSidecar) {
    const Image image = make_master_image(std::vector<SpectrumLine>{{0.5, 1.0, 0.75}, {1.0, 0.9, 0.6}},
                                          std::vector<double>{1.0, 0.5}, 2);
    CarrierViewRequest request = request_999();
    // A fraction beside the whole bandwidth of 400 shows both number kinds: the whole value is
    // stored as a JSON integer, the fraction as a float.
    request.parameters.resolution_hz = 0.5;
    const std::vector<UtcTime> dates = {request.time_range.begin, request.time_range.begin + std::chrono::minutes(1)};
    const Json entry = make_storage_entry(save_master_image(image).value(), dates, request);
    std::vector<std::string> keys;
    for (const auto& [key, value] : entry.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"image_data", "date_list", "time_begin", "time_end", "resolution_hz",
                                              "bandwidth_hz", "resolution_seconds", "norm_frequency_khz"}));
    // Entry dates are written with six decimals and no offset, even for whole seconds, unlike the
    // dates in the key.
    EXPECT_EQ(entry["date_list"][1], "2024-01-15 18:01:00.000000");
    EXPECT_EQ(entry["time_end"], "2024-01-15 22:00:00.000000");
    EXPECT_TRUE(entry["bandwidth_hz"].is_number_integer());
    EXPECT_TRUE(entry["resolution_hz"].is_number_float());

    test::TempDir dir;
    InfoData info;
    info.info_file_path = (dir / "night.bri").string();
    const std::string key = carrier_view_key(999, request.parameters, request.time_range);
    info.get_carrierview_datastorage("analysis_10k")[key] = entry;
    info.save();
    // A second object reads the file back, so the comparison covers what was written and not what
    // the first one still holds in memory.
    InfoData again;
    again.load(*info.info_file_path);
    const Json& stored = again.get_carrierview_datastorage("analysis_10k");
    ASSERT_TRUE(stored.contains(key));
    EXPECT_EQ(stored[key], entry);
    const auto view = check_storage_entry(key, stored[key]);
    ASSERT_TRUE(view) << view.message();
    EXPECT_EQ(view.value().date_list, dates);
    EXPECT_EQ(view.value().time_begin, request.time_range.begin);
    const auto decoded = load_master_image(stored[key]["image_data"].get<std::string>());
    ASSERT_TRUE(decoded) << decoded.message();
    ASSERT_EQ(decoded.value().width(), 3);
    ASSERT_EQ(decoded.value().height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(decoded.value().pixel(x, y), image.pixel(x, y));
}

// A PNG header announcing a size, with nothing behind it.
std::string png_header_text(std::uint32_t width, std::uint32_t height) {
    // Sixteen bytes come before the size, then width and height follow with the highest byte
    // first: 16000 becomes 0, 0, 62, 128.
    std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (const std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(v >> shift));
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0});
    return base64_encode(bytes);
}

TEST(CarrierViewStorage, UnusableEntriesAreDroppedWithAMessage) {
    const Image image = make_master_image(std::vector<SpectrumLine>{{1.0, 0.5}, {0.5, 1.0}}, std::vector<double>{1, 1}, 2);
    const Json good = entry_with(image, 2);
    struct Case {
        const char* name;
        // Alters a copy of the usable entry in one point, so the message can be tied to that
        // point.
        std::function<void(Json&)> spoil;
        const char* message;
    };
    // The pictures made by png_header_text have no pixel data, yet the expected message is about
    // size: the limits are judged from the header, without decoding a picture. NaN has to be
    // refused as not above 0; a test for being 0 or less would let it pass, since such comparisons
    // with NaN are false.
    const Case cases[] = {
        {"missing member", [](Json& e) { e.erase("bandwidth_hz"); }, "it lacks bandwidth_hz"},
        {"rows and dates differ", [](Json& e) { e["date_list"].erase(1); }, "date_list has 1 dates for 2 image rows"},
        {"dates descend", [](Json& e) { std::swap(e["date_list"][0], e["date_list"][1]); }, "date_list does not ascend"},
        {"not Base64", [](Json& e) { e["image_data"] = "####"; }, "its image is not a PNG picture"},
        {"huge picture", [](Json& e) { e["image_data"] = png_header_text(16000, 100000); }, "larger than the program shows"},
        {"wide picture", [](Json& e) { e["image_data"] = png_header_text(20000, 2); }, "larger than the program shows"},
        {"text number", [](Json& e) { e["resolution_hz"] = "1"; }, "resolution_hz is not a number"},
        {"zero step", [](Json& e) { e["resolution_seconds"] = 0; }, "resolution_seconds is not above 0"},
        {"no number", [](Json& e) { e["resolution_seconds"] = std::nan(""); }, "resolution_seconds is not above 0"},
        {"huge bandwidth", [](Json& e) { e["bandwidth_hz"] = 1e300; }, "bandwidth_hz is beyond 10000000.0"},
        {"endless step", [](Json& e) { e["resolution_seconds"] = std::numeric_limits<double>::infinity(); }, "resolution_seconds is beyond"},
        {"channel beyond", [](Json& e) { e["norm_frequency_khz"] = 1e300; }, "norm_frequency_khz is beyond"},
        {"tiny resolution", [](Json& e) { e["resolution_hz"] = 1e-300; }, "more than 16000 resolution steps"},
        {"bad date", [](Json& e) { e["time_end"] = "yesterday"; }, "time_end is not a date text"},
        {"not a mapping", [](Json& e) { e = Json::array(); }, "it is not a mapping"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json storage = Json::object();
        storage["good"] = good;
        Json bad = good;
        c.spoil(bad);
        storage["bad"] = bad;
        // Removes entries from the storage itself and returns one message for each removed one.
        const auto messages = drop_unusable_entries(storage);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("The stored carrier view bad cannot be used: "), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
        EXPECT_EQ(storage.size(), 1u);
        EXPECT_TRUE(storage.contains("good"));
    }
    // Usable entries stay as they were.
    Json storage = Json::object();
    storage["good"] = good;
    EXPECT_TRUE(drop_unusable_entries(storage).empty());
    EXPECT_EQ(storage["good"], good);

    // A picture whose header lies about its size is refused when it is opened.
    Json liar = good;
    const auto real = base64_decode(liar["image_data"].get<std::string>()).value();
    std::vector<std::uint8_t> changed = real;
    // Counting from 0, the height takes bytes 20 to 23, after 16 leading bytes and 4 of width, so
    // byte 23 is its lowest.
    changed[23] = 3;  // height 3 in the header, 2 rows in the picture
    EXPECT_FALSE(load_master_image(base64_encode(changed)));
}

}  // namespace
}  // namespace brellix::carrierview
