#pragma once
// Blocking HTTP(S) GET and POST over libcurl, with certificate checks on and
// three limits on the wait: one for making the connection, one for each silence
// of the server, and a total deadline for the whole call however the server
// trickles its bytes. A call blocks until the reply, a limit or a stop request,
// so the window never makes one on its own thread: see platform/background_call.h.
//
// Redirects: a GET follows a redirect only to the same host over HTTPS (the
// same scheme, host and port as the address asked), at most
// kHttpMaxRedirects times; a POST follows none (the form would reach whoever the
// reply names). A redirect not followed is a failure naming its status.
//
// A call made on a worker (platform/worker.h) ends at once, as the failure
// kHttpCancelled, when the worker is asked to stop: its owner dropped it (a wait
// popup's "Cancel") or the program ends. So no one ever waits for the network.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/outcome.h"

namespace brellix {

// The longest reply body a request takes unless it sets its own limit.
inline constexpr std::size_t kHttpReplyMaxBytes = std::size_t{64} << 20;
// Redirects a GET follows at most (each to the same host over HTTPS).
inline constexpr int kHttpMaxRedirects = 5;
// The failure of a call ended by a stop request.
inline constexpr std::string_view kHttpCancelled = "Cancelled";

struct HttpGetRequest {
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::chrono::milliseconds connect_timeout{10000};
    // Longest wait for the next bytes of the reply once connected.
    std::chrono::milliseconds read_timeout{10000};
    // The whole call (connection, redirects, request and reply) ends by then.
    std::chrono::milliseconds total_timeout{60000};
    // A longer reply body ends the transfer as a failure: a peer cannot make the
    // program hold more than this.
    std::size_t max_body_bytes = kHttpReplyMaxBytes;
};

struct HttpPostRequest {
    std::string url;
    std::vector<std::string> headers;  // "Name: value"; a header given here replaces the client's own
    std::string content_type = "application/x-www-form-urlencoded";
    std::string body;
    std::chrono::milliseconds connect_timeout{10000};
    std::chrono::milliseconds read_timeout{10000};
    std::chrono::milliseconds total_timeout{60000};
    std::size_t max_body_bytes = kHttpReplyMaxBytes;
};

struct HttpReply {
    long status = 0;
    std::string body;  // the bytes as received
};

// A failure (no connection, time-out, certificate, protocol, a redirect not
// followed, a stop request) comes back as a message; an error status is a reply
// like any other.
Outcome<HttpReply> http_get(const HttpGetRequest& request);
Outcome<HttpReply> http_post(const HttpPostRequest& request);

// Where a web service is and how long to wait for it. The program's services
// (platform/service_addresses.h) default to their public HTTPS addresses; tests
// point them at loopback servers with short time-outs.
struct HttpService {
    std::string base_url;  // "https://host[:port]", no "/" at the end
    std::chrono::milliseconds connect_timeout{10000};
    std::chrono::milliseconds read_timeout{10000};
    // The deadline of each request to the service, however its server trickles.
    std::chrono::milliseconds total_timeout{60000};

    // base_url followed by `path` ("/x.php") and, when there are fields, "?" and
    // the form-encoded fields.
    std::string url(std::string_view path, const std::vector<std::pair<std::string, std::string>>& query = {}) const;
};

// A key or value of a query or form body: a blank becomes "+", the letters A-Z
// and a-z, the digits and "_.-~" stay, every other byte becomes "%XX" (upper-case
// hex). A "+" in an e-mail address thus reaches the server as a plus sign.
std::string form_encode(std::string_view text);
// "key=value&key=value", each side form-encoded, in the given order.
std::string form_encode_fields(const std::vector<std::pair<std::string, std::string>>& fields);

// Tests: trust the certificates of this PEM file as well as the system's (no
// file: the system's only).
void set_extra_trusted_certificates_for_testing(std::optional<std::string> pem_file);

}  // namespace brellix
