#pragma once
// Fetches the station list from MWLIST into "turtle.txt": one HTTPS GET, tried a
// second time at once when the first fails; the caller learns only true or false.
//
// A reply replaces the stored list only when it is one: a success status and a
// body that the station list's own reader (turtle_container.h) loads whole. It is
// written through a temporary file in the same folder, so any failure leaves the
// old list as it was. Each attempt ends by its total deadline at the latest, or
// at once when its worker is asked to stop; call it on a worker
// (platform/background_call.h).

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/http_client.h"

namespace brellix::stations {

// "<base>/get_turtle.php?omid=...&email=..." with both values form-encoded.
std::string station_list_url(const HttpService& service, const std::string& omid, const std::string& email);

struct DownloadOptions {
    std::chrono::milliseconds connect_timeout{3050};
    std::chrono::milliseconds read_timeout{31000};
    std::chrono::milliseconds total_timeout{120000};  // of each attempt
    // Where the debug lines go; they never carry the URL's query (the user's
    // access data).
    std::function<void(const std::string&)> debug_line;  // empty: the program's debug output
};

bool download(const std::string& url, const std::filesystem::path& dest_path, const DownloadOptions& options = {});

}  // namespace brellix::stations
