/*
 * Builds the strings that identify and describe a carrier view from its numbers and UTC times. The
 * configuration model picks out one channel's stored views by the key prefix, and the generation
 * tasks look up a stored entry by the full key. Both compare text, so a changed form would no
 * longer match the keys already stored.
 */
#include "carrierview/carrier_view_texts.h"

#include "platform/number_text.h"

namespace brellix::carrierview {

namespace {

std::string two_digits(int value) {
    std::string text = std::to_string(value);
    if (text.size() < 2) text.insert(0, 1, '0');
    return text;
}

}  // namespace

std::string number_text(double value) { return plain_number_text(value); }

std::string key_date_text(UtcTime date) {
    const CivilTime c = civil_from_utc(date);
    std::string text = std::to_string(c.year) + "-" + two_digits(static_cast<int>(c.month)) + "-" +
                       two_digits(static_cast<int>(c.day)) + " " + two_digits(c.hour) + ":" + two_digits(c.minute) +
                       ":" + two_digits(c.second);
    if (c.microsecond != 0) {
        std::string fraction = std::to_string(c.microsecond);
        // Pads to six digits: 50 microseconds become ".000050". The count of zeros relies on a
        // value below 1000000.
        fraction.insert(0, 6 - fraction.size(), '0');
        text += "." + fraction;
    }
    return text + "+00:00";
}

std::string hour_minute_text(UtcTime date) {
    const CivilTime c = civil_from_utc(date);
    return two_digits(c.hour) + ":" + two_digits(c.minute);
}

// The unit closes the number, so "99kHz_" is no prefix of a "999kHz_" key.
std::string key_prefix(double frequency_khz) { return number_text(frequency_khz) + "kHz_"; }

std::string carrier_view_key(double frequency_khz, const CarrierViewParameters& parameters, const TimeRange& range) {
    return key_prefix(frequency_khz) + number_text(parameters.resolution_hz) + "_" +
           number_text(parameters.resolution_seconds) + "_" + number_text(parameters.bandwidth_hz) + "_" +
           key_date_text(range.begin) + "_" + key_date_text(range.end);
}

std::string get_friendly_description(const DescribedView& view) {
    return "Res: " + number_text(view.resolution_hz) + "Hz/" + number_text(view.resolution_seconds) + "s - BW: " +
           number_text(view.bandwidth_hz) + "Hz - Time: " + hour_minute_text(view.time_begin) + "..." +
           hour_minute_text(view.time_end);
}

}  // namespace brellix::carrierview
