/*
 * Converts between typed text and values, then works out rational resampling ratios. Date readers
 * walk one cursor through the text and throw on a mismatch, while the list readers share a
 * splitter that hands a bad piece back as a failed Outcome. Both date writers share the minute
 * text, to which the full form adds seconds and fraction. Resampling runs in two independent
 * stages: one finds an up and down pair, the other divides such a pair into two steps. Nothing is
 * kept between calls.
 */
#include "platform/helpers.h"

#include <cmath>
#include <numeric>
#include <stdexcept>
#include <tuple>

#include "platform/debug.h"
#include "platform/number_text.h"

namespace brellix {

namespace {

// Reads a number of `min_digits` to `max_digits` decimal digits at `pos`.
int read_field(std::string_view text, std::size_t& pos, std::size_t min_digits,
               std::size_t max_digits) {
    // Takes digits greedily and leaves `pos` on the first character not taken. With a limit of 2,
    // "123" yields 12 and the leftover 3 fails at the next separator. Callers ask for at most 6
    // digits, so the int cannot overflow.
    std::size_t count = 0;
    int value = 0;
    while (pos < text.size() && count < max_digits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++count;
    }
    if (count < min_digits) throw std::invalid_argument("time data does not match format");
    return value;
}

void expect_char(std::string_view text, std::size_t& pos, char c) {
    // The bounds test comes first, so a text that ends early throws instead of being read past its
    // end.
    if (pos >= text.size() || text[pos] != c)
        throw std::invalid_argument("time data does not match format");
    ++pos;
}

UtcTime parse_date(std::string_view text, bool with_seconds) {
    std::size_t pos = 0;
    const int year = read_field(text, pos, 4, 4);
    expect_char(text, pos, '-');
    const int month = read_field(text, pos, 1, 2);
    expect_char(text, pos, '-');
    const int day = read_field(text, pos, 1, 2);
    expect_char(text, pos, ' ');
    const int hour = read_field(text, pos, 1, 2);
    expect_char(text, pos, ':');
    const int minute = read_field(text, pos, 1, 2);
    int second = 0;
    int microsecond = 0;
    if (with_seconds) {
        expect_char(text, pos, ':');
        second = read_field(text, pos, 1, 2);
        expect_char(text, pos, '.');
        const std::size_t start = pos;
        microsecond = read_field(text, pos, 1, 6);
        // The digits are a decimal fraction, so a short one is scaled up to microseconds: ".5"
        // reads 5 and becomes 500000, ".25" becomes 250000.
        for (std::size_t digits = pos - start; digits < 6; ++digits) microsecond *= 10;
    }
    if (pos != text.size()) throw std::invalid_argument("unconverted data remains");

    using namespace std::chrono;
    const year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                             std::chrono::day{static_cast<unsigned>(day)}};
    // ok() turns away month 0 or 13 and days the month lacks, such as 30 February. The fields hold
    // digits only and are never negative, so upper bounds suffice for the time; a leap second (60)
    // is refused.
    if (!ymd.ok() || hour > 23 || minute > 59 || second > 59)
        throw std::invalid_argument("date value out of range");
    return utc_time(year, static_cast<unsigned>(month), static_cast<unsigned>(day), hour, minute,
                    second, microsecond);
}

std::string two_digits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string format_minutes(const CivilTime& c) {
    std::string year = std::to_string(c.year);
    if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
    return year + "-" + two_digits(static_cast<int>(c.month)) + "-" +
           two_digits(static_cast<int>(c.day)) + " " + two_digits(c.hour) + ":" + two_digits(c.minute);
}

// Splits at every comma, trims each piece and skips empty ones; `convert` turns
// a piece into a value or fails.
template <typename T, typename Convert>
Outcome<std::vector<T>> extract_csv(std::string_view text, std::string_view list_type,
                                    std::string_view failure_end, Convert convert) {
    std::vector<T> values;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string_view piece =
            trim_c_blanks(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (!piece.empty()) {
            // The first piece that fails to convert ends the whole list, and the values gathered
            // so far are dropped. Blank pieces never get here, so "1,,2" gives two values and an
            // empty text succeeds with none.
            const std::optional<T> value = convert(piece);
            if (!value)
                return Outcome<std::vector<T>>::failure("Input \"" + std::string(piece) + "\" in " +
                                                        std::string(list_type) + std::string(failure_end));
            values.push_back(*value);
        }
        if (comma == std::string_view::npos) break;
        // After a trailing comma `start` equals the text's size, which substr and find accept: the
        // last piece is empty and the loop ends.
        start = comma + 1;
    }
    return Outcome<std::vector<T>>::success(std::move(values));
}

}  // namespace

UtcTime string_to_date(std::string_view text) { return parse_date(text, true); }

std::string date_to_string(UtcTime date) {
    const CivilTime c = civil_from_utc(date);
    std::string fraction = std::to_string(c.microsecond);
    // Pads to six digits so that the fraction keeps its value: 42 microseconds become "000042".
    // This relies on a microsecond count below 1000000.
    fraction.insert(0, 6 - fraction.size(), '0');
    return format_minutes(c) + ":" + two_digits(c.second) + "." + fraction;
}

UtcTime string_to_date_m(std::string_view text) { return parse_date(text, false); }

std::string date_to_string_m(UtcTime date) { return format_minutes(civil_from_utc(date)); }

bool is_real_value(std::string_view element) { return parse_real(element).has_value(); }

Outcome<std::vector<double>> extract_csv_real(std::string_view text, std::string_view list_type) {
    return extract_csv<double>(text, list_type, " is not an integer or real value",
                               [](std::string_view piece) { return parse_real(piece); });
}

Outcome<std::vector<std::int64_t>> extract_csv_integer(std::string_view text,
                                                       std::string_view list_type) {
    return extract_csv<std::int64_t>(text, list_type, " is not an integer value",
                                     [](std::string_view piece) { return parse_digits(piece); });
}

bool is_time(std::string_view text) {
    const std::size_t colon = text.find(':');
    // Exactly one colon is allowed, so "1:2:3" is no time.
    if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
        return false;
    const auto hour = parse_digits(text.substr(0, colon));
    const auto minute = parse_digits(text.substr(colon + 1));
    return hour && minute && *hour <= 23 && *minute <= 59;
}

std::optional<SMeterReading> s_meter_from_dbm(double dbm) {
    struct Row { double threshold; const char* label; int digit; };
    static constexpr Row rows[] = {
        {-99999999, "n/a", 1}, {-121, "S1", 1},    {-115, "S2", 1},    {-109, "S3", 2},
        {-103, "S4", 2},       {-97, "S5", 3},     {-91, "S6", 3},     {-85, "S7", 3},
        {-79, "S8", 4},        {-73, "S9", 4},     {-63, "S9+10", 5},  {-53, "S9+20", 5},
        {-43, "S9+30", 5},     {-33, "S9+40", 5},  {-23, "S9+50", 5},
    };
    if (dbm == 0.0) return std::nullopt;
    const Row* found = &rows[0];
    // Thresholds rise, so the last row reached wins: -75 passes -79 but not -73 and gives S8. Rows
    // must stay in this order. A NaN reaches no threshold and keeps the first row, "n/a".
    for (const Row& row : rows)
        if (dbm >= row.threshold) found = &row;
    return SMeterReading{found->label, found->digit};
}

std::pair<std::int64_t, std::int64_t> get_resample_factors(std::int64_t sampling_rate_in,
                                                           std::int64_t sampling_rate_out) {
    constexpr std::int64_t upsample_limit = 32;
    std::int64_t upscale_factor = 1;
    std::int64_t rate = sampling_rate_in;
    // These two whole numbers stand for fractional rates, 1000000/3 and 5000000/9. The numerator
    // goes through the gcd and the denominator multiplies the up factor: 333333 to 48000 has gcd
    // 8000, giving 18 / 125.
    if (sampling_rate_in == 333333) {
        upscale_factor = 3;
        rate = 1000000;
    } else if (sampling_rate_in == 555555) {
        upscale_factor = 9;
        rate = 5000000;
    }
    auto factors = [&](std::int64_t r) {
        const std::int64_t g = std::gcd(r, sampling_rate_out);
        return std::pair{sampling_rate_out * upscale_factor / g, r / g};
    };

    auto [sample_up, sample_down] = factors(rate);
    if (sample_up <= upsample_limit) {
        debug_print("resampling factors total " + integer_text(sample_up) + " / " + integer_text(sample_down));
        return {sample_up, sample_down};
    }
    debug_print("original resampling factors " + integer_text(sample_up) + " / " + integer_text(sample_down));

    const std::int64_t original_rate = rate;
    // From 44100 to 48000 the exact 160 / 147 is too large. 44160 gives 25 / 23, rejected because
    // 23 has no factor 2, 3 or 5; 44800 gives 15 / 14 and is taken. For positive rates the search
    // ends at the latest on an even multiple of the output rate, where the up factor is just
    // `upscale_factor`.
    do {
        ++rate;
        std::tie(sample_up, sample_down) = factors(rate);
    } while (!(sample_up <= upsample_limit &&
               (sample_down % 2 == 0 || sample_down % 3 == 0 || sample_down % 5 == 0)));

    const std::int64_t change = rate - original_rate;
    const double ppm = static_cast<double>(change) * 1000000.0 / static_cast<double>(original_rate);
    debug_print("sampling rate changed by " + integer_text(change) + " Hz = " + fixed_text(ppm, 3) + " ppm");
    debug_print(" for resampling factors of " + integer_text(sample_up) + " / " + integer_text(sample_down));
    return {sample_up, sample_down};
}

TwoStepResampling find_exact_two_step_resampling(std::int64_t U, std::int64_t D) {
    if (U == 1) return {1, D, 1, 1};
    if (D == 1) return {U, 1, 1, 1};
    const double root = std::sqrt(static_cast<double>(D));
    std::int64_t best_D1 = 1;
    // Keeps the largest divisor strictly below the root, so the first step decimates by less than
    // the second: 100 splits into 5 and 20. A prime D, or the square of a prime such as 25, leaves
    // best_D1 at 1 and the second step does all the work.
    for (std::int64_t divisor = 2; divisor < D; ++divisor)
        if (D % divisor == 0 && static_cast<double>(divisor) < root) best_D1 = divisor;
    const std::int64_t best_D2 = D / best_D1;
    debug_print("resampling factors step1 " + integer_text(1) + " / " + integer_text(best_D1));
    debug_print("resampling factors step2 " + integer_text(U) + " / " + integer_text(best_D2));
    return {1, best_D1, U, best_D2};
}

}  // namespace brellix
