/*
 * Builds the player link's date, number and frequency texts, with the two paddings sharing one
 * helper and the frequency key made from the frequency's JSON form.
 */
#include "app/player_text.h"

#include <cmath>

#include "model/info_data.h"
#include "platform/number_text.h"

namespace brellix::app {

namespace {
std::string padded(std::int64_t value, int width, char fill) {
    const bool negative = value < 0;
    // In unsigned arithmetic: the least int64_t has no positive counterpart.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    // A value wider than the field makes this negative and is kept whole, never cut.
    const int room = width - static_cast<int>(digits.size()) - (negative ? 1 : 0);
    // Zeros go between sign and digits, blanks before the sign: -5 in width 4 gives "-005" or "
    // -5".
    if (fill == '0') {
        if (room > 0) digits.insert(0, static_cast<std::size_t>(room), '0');
        return negative ? "-" + digits : digits;
    }
    if (negative) digits.insert(0, 1, '-');
    if (room > 0) digits.insert(0, static_cast<std::size_t>(room), ' ');
    return digits;
}
}  // namespace

std::string compact_date_text(UtcTime date) {
    // The fixed widths make text order match time order for years 0 to 9999.
    const CivilTime c = civil_from_utc(date);
    return zero_padded(c.year, 4) + zero_padded(c.month, 2) + zero_padded(c.day, 2) + "_" + zero_padded(c.hour, 2) +
           zero_padded(c.minute, 2) + zero_padded(c.second, 2);
}

std::string zero_padded(std::int64_t value, int width) { return padded(value, width, '0'); }

std::string blank_padded(std::int64_t value, int width) { return padded(value, width, ' '); }

nlohmann::ordered_json frequency_json(double frequency_khz) {
    // The bound keeps the cast within int64_t, and infinities and NaN stay real numbers.
    if (std::isfinite(frequency_khz) && frequency_khz == std::trunc(frequency_khz) && std::abs(frequency_khz) < 1e15)
        return static_cast<std::int64_t>(frequency_khz);
    return frequency_khz;
}

// Going through frequency_json gives 999.0 the key "999", the same as an integer 999.
std::string frequency_key_text(double frequency_khz) { return frequency_key(frequency_json(frequency_khz)); }

}  // namespace brellix::app
