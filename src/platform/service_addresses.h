#pragma once
// Where the maker can be reached: the web host that publishes the newest build
// number and the support address named in crash reports. One place to change
// them; the functions that use them take them as arguments with these defaults.

#include <string_view>

namespace brellix {

inline constexpr std::string_view kMakerWebHost = "www.brellix.example";
inline constexpr std::string_view kMakerHomepage = "https://www.brellix.example/";
inline constexpr std::string_view kSupportEmailAddress = "support@brellix.example";

}  // namespace brellix
