#pragma once
// Program-wide value sets; the text of each member is what is stored and compared.

#include <string_view>

namespace brellix {

namespace SdrSamplingRateOffsetCompensationMode {
inline constexpr std::string_view OFF = "OFF";
inline constexpr std::string_view FILE = "FILE";
inline constexpr std::string_view BUILTIN = "BUILTIN";
inline constexpr std::string_view MANUAL = "MANUAL";
}  // namespace SdrSamplingRateOffsetCompensationMode

namespace RecordPathSelection {
inline constexpr std::string_view CSV = "Same Path as CSV";
inline constexpr std::string_view USER = "User Path";
}  // namespace RecordPathSelection

// Filler pixel rows between two recording blocks in every drawn overview.
inline constexpr int image_gap_height = 8;

}  // namespace brellix
