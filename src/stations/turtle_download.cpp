#include "stations/turtle_download.h"

#include <exception>

#include "platform/atomic_file.h"
#include "platform/debug.h"
#include "platform/osapi_user_agent.h"
#include "stations/turtle_container.h"

namespace brellix::stations {

namespace {

std::string without_query(const std::string& url) { return url.substr(0, url.find('?')); }

// The body with every CR LF turned into LF; a lone CR stays.
std::string with_lf_line_ends(const std::string& body) {
    std::string text;
    text.reserve(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
        text += body[i];
    }
    return text;
}

// One attempt: true when the list was stored.
bool attempt(const std::string& url, const std::filesystem::path& dest_path, const DownloadOptions& options) {
    HttpGetRequest request;
    request.url = url;
    request.headers = {"User-Agent: " + get_user_agent_string()};
    request.connect_timeout = options.connect_timeout;
    request.read_timeout = options.read_timeout;
    request.total_timeout = options.total_timeout;
    const auto reply = http_get(request);
    if (!reply || reply.value().status < 200 || reply.value().status > 299) return false;
    const std::string text = with_lf_line_ends(reply.value().body);
    // Only a list the panel can load replaces the stored one: any other page (an
    // error text, a login form, a list with a bad row, a header without a single
    // station) would leave the user with no list at all.
    TurtleContainer list;
    if (!list.parse(text) || list.turtle_list().empty()) return false;
    try {
        replace_file_atomically(dest_path, text);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace

std::string station_list_url(const HttpService& service, const std::string& omid, const std::string& email) {
    return service.url("/get_turtle.php", {{"omid", omid}, {"email", email}});
}

bool download(const std::string& url, const std::filesystem::path& dest_path, const DownloadOptions& options) {
    const auto debug = [&](const std::string& line) {
        if (options.debug_line) options.debug_line(line);
        else debug_print(line);
    };
    // These four lines are the only ones: why an attempt failed is not told.
    const std::string shown = "Downloading " + without_query(url);
    debug(shown + " ...");
    if (!attempt(url, dest_path, options)) {
        const bool second_failed = !attempt(url, dest_path, options);
        debug(shown + " failed once.");
        if (second_failed) {
            debug(shown + " failed twice.");
            return false;
        }
    }
    debug(shown + " successful.");
    return true;
}

}  // namespace brellix::stations
