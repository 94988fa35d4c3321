#pragma once
// The import vocabulary: method codes and clock calibration methods. The text of
// each member is what is stored in preferences, jobs and data files.

#include <string_view>

namespace brellix {

namespace ImportMethod {
inline constexpr std::string_view CARRIER_10K = "f10k";
inline constexpr std::string_view CARRIER_9K = "f9k";
inline constexpr std::string_view CARRIER_MW = "fmw";
inline constexpr std::string_view CARRIER_5K = "f5k";
inline constexpr std::string_view CARRIER_1K = "f1k";
inline constexpr std::string_view CARRIER_FM = "ffm";
}  // namespace ImportMethod

namespace CalibrationMethod {
inline constexpr std::string_view OFF = "OFF";
inline constexpr std::string_view KNOWN_1 = "Known_1";
inline constexpr std::string_view KNOWN_2 = "Known_2";
inline constexpr std::string_view PASSIVE = "Passive";
inline constexpr std::string_view SDR_HW = "SDR_HW";
}  // namespace CalibrationMethod

}  // namespace brellix
