#pragma once
// Blocking HTTP(S) GET over libcurl, with separate connect and read time-outs,
// certificate checks on and redirects followed (never from HTTPS down to HTTP).
// Called on the GUI thread; it blocks until the reply or a time-out.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/outcome.h"

namespace brellix {

struct HttpGetRequest {
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::chrono::milliseconds connect_timeout{10000};
    // Longest wait for the next bytes of the reply once connected.
    std::chrono::milliseconds read_timeout{10000};
    // A longer reply body ends the transfer as a failure: a peer cannot make the
    // program hold more than this.
    std::size_t max_body_bytes = std::size_t{64} << 20;
};

struct HttpReply {
    long status = 0;
    std::string body;  // the bytes as received
};

// A failure (no connection, time-out, certificate, protocol) comes back as a
// message; an error status is a reply like any other.
Outcome<HttpReply> http_get(const HttpGetRequest& request);

}  // namespace brellix
