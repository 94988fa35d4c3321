#pragma once
// Where the maker can be reached (the web host that publishes the newest build
// number, the support address named in crash reports) and where the station-list
// service MWLIST is. One place to change them; the functions that use them take
// them as arguments with these defaults.

#include <chrono>
#include <string>
#include <string_view>

#include "platform/http_client.h"

namespace brellix {

inline constexpr std::string_view kMakerWebHost = "www.brellix.example";
inline constexpr std::string_view kMakerHomepage = "https://www.brellix.example/";
inline constexpr std::string_view kSupportEmailAddress = "support@brellix.example";

// MWLIST: the station list is fetched from it and logs are posted to it. Its
// replies may take long, the connection may not; no request to it lasts more
// than two minutes (a station list of some megabytes over a slow line).
inline constexpr std::string_view kMwlistBaseUrl = "https://www.mwlist.org";
inline HttpService mwlist_service() {
    using namespace std::chrono_literals;
    return HttpService{std::string(kMwlistBaseUrl), 3050ms, 31000ms, 120s};
}

}  // namespace brellix
