#include "platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <stop_token>
#include <stdexcept>
#include <string>
#include <variant>

#include "platform/worker.h"

namespace brellix {

namespace {

using Clock = std::chrono::steady_clock;

void initialise_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("cannot initialise libcurl");
    });
}

struct CurlHandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct MultiHandleDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// The longest sleep of a transfer's loop: how late it notices a silent server.
constexpr std::chrono::milliseconds kLoopTick{50};

struct Transfer {
    std::string body;
    std::size_t max_body_bytes = 0;
    bool too_long = false;
    Clock::time_point last_activity = Clock::now();
};

std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    if (size * count > transfer->max_body_bytes - transfer->body.size()) {
        transfer->too_long = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    transfer->body.append(data, size * count);
    transfer->last_activity = Clock::now();
    return size * count;
}

// Header lines are bytes from the server as well.
std::size_t note_header(char*, std::size_t size, std::size_t count, void* user) {
    static_cast<Transfer*>(user)->last_activity = Clock::now();
    return size * count;
}

std::optional<std::string>& extra_certificates() {
    static std::optional<std::string> pem_file;
    return pem_file;
}

// What a GET and a POST share: the request as libcurl takes it.
struct TransferSpec {
    const std::string& url;
    const std::vector<std::string>& headers;
    const std::string* post_body = nullptr;  // null: GET
    std::chrono::milliseconds connect_timeout;
    std::chrono::milliseconds read_timeout;
    std::chrono::milliseconds total_timeout;
    std::size_t max_body_bytes;
};

std::string duration_text(std::chrono::milliseconds duration) {
    if (duration.count() % 1000 == 0) return std::to_string(duration.count() / 1000) + " s";
    return std::to_string(duration.count()) + " ms";
}

std::string lower_case(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Where an absolute URL leads: its scheme, host and port, the first two lower
// case, the port as written or else the scheme's own (so "https://h" and
// "https://h:443" are one origin, "https://h:8443" another).
struct Origin {
    std::string scheme;
    std::string host;
    std::string port;
    bool operator==(const Origin&) const = default;
};

// Nothing when the URL has no scheme, host or port.
std::optional<Origin> origin_of(const std::string& url) {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    std::optional<Origin> origin;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(parsed.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
        origin = Origin{lower_case(scheme), lower_case(host), port};
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    return origin;
}

// The request's options on a fresh handle; redirects are left to the caller.
void set_request_options(CURL* h, const TransferSpec& spec, const std::string& url, curl_slist* headers,
                         Transfer& transfer) {
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    if (spec.post_body != nullptr) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, spec.post_body->data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(spec.post_body->size()));
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // The system's certificate folder stays in use beside the extra file.
    if (extra_certificates()) curl_easy_setopt(h, CURLOPT_CAINFO, extra_certificates()->c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(spec.connect_timeout.count()));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &note_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
}

// Runs the transfer of `h` to its end: libcurl's result, or the limit of our
// own that ended it (a stop request, the total deadline, the server's silence).
// The multi interface lets the loop wake at once on a stop request and check the
// limits between its short waits.
std::variant<CURLcode, std::string> run_transfer(CURL* h, const TransferSpec& spec, Transfer& transfer,
                                                 Clock::time_point deadline, const std::stop_token& stop) {
    std::unique_ptr<CURLM, MultiHandleDeleter> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), h) != CURLM_OK)
        throw std::runtime_error("cannot start a libcurl transfer");
    struct Detach {
        CURLM* multi;
        CURL* easy;
        ~Detach() { curl_multi_remove_handle(multi, easy); }
    } detach{multi.get(), h};
    const std::stop_callback wake_on_stop(stop, [m = multi.get()] { curl_multi_wakeup(m); });
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) return std::string("libcurl failed");
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued))
            if (message->msg == CURLMSG_DONE && message->easy_handle == h) return message->data.result;
        if (stop.stop_requested()) return std::string(kHttpCancelled);
        const auto now = Clock::now();
        if (now >= deadline) return "No complete reply within " + duration_text(spec.total_timeout);
        // The silence counts from the request on: connecting has its own limit.
        curl_off_t request_sent_at = 0;
        curl_easy_getinfo(h, CURLINFO_PRETRANSFER_TIME_T, &request_sent_at);
        if (request_sent_at == 0) transfer.last_activity = now;
        else if (now - transfer.last_activity > spec.read_timeout) return std::string("No reply within the time-out");
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        const int wait_ms = static_cast<int>(std::clamp(left, std::chrono::milliseconds(1), kLoopTick).count());
        if (curl_multi_poll(multi.get(), nullptr, 0, wait_ms, nullptr) != CURLM_OK) return std::string("libcurl failed");
    }
}

// One request without redirects: the reply as it came (a redirect too), or why
// there is none. `location` receives the absolute address a redirect names.
Outcome<HttpReply> perform_once(const TransferSpec& spec, const std::string& url, Clock::time_point deadline,
                                const std::stop_token& stop, std::string& location) {
    std::unique_ptr<CURL, CurlHandleDeleter> handle(curl_easy_init());
    if (!handle) throw std::runtime_error("cannot create a libcurl handle");
    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    for (const auto& header : spec.headers) {
        curl_slist* extended = curl_slist_append(headers.get(), header.c_str());
        if (extended == nullptr) throw std::runtime_error("cannot build the request headers");
        headers.release();
        headers.reset(extended);
    }
    Transfer transfer;
    transfer.max_body_bytes = spec.max_body_bytes;
    CURL* h = handle.get();
    set_request_options(h, spec, url, headers.get(), transfer);

    const auto ended = run_transfer(h, spec, transfer, deadline, stop);
    if (const auto* limit = std::get_if<std::string>(&ended)) return Outcome<HttpReply>::failure(*limit);
    if (const CURLcode result = std::get<CURLcode>(ended); result != CURLE_OK) {
        if (transfer.too_long)
            return Outcome<HttpReply>::failure("Reply longer than " + std::to_string(spec.max_body_bytes) + " bytes");
        return Outcome<HttpReply>::failure(curl_easy_strerror(result));
    }
    HttpReply reply;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
    char* redirect = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect != nullptr) location = redirect;
    reply.body = std::move(transfer.body);
    return Outcome<HttpReply>::success(std::move(reply));
}

Outcome<HttpReply> perform(const TransferSpec& spec) {
    initialise_curl_once();
    const auto deadline = Clock::now() + spec.total_timeout;
    // The caller's worker, if any: its stop request ends the call.
    const std::stop_token stop = this_worker_stop_token();
    const auto origin = origin_of(spec.url);
    std::string url = spec.url;
    for (int redirects = 0;; ++redirects) {
        // A stopped worker makes no new connection.
        if (stop.stop_requested()) return Outcome<HttpReply>::failure(std::string(kHttpCancelled));
        std::string location;
        Outcome<HttpReply> reply = perform_once(spec, url, deadline, stop, location);
        if (!reply || reply.value().status < 300 || reply.value().status > 399) return reply;
        const std::string status = "HTTP status " + std::to_string(reply.value().status);
        if (spec.post_body != nullptr) return Outcome<HttpReply>::failure(status + ": an upload follows no redirect");
        // The same host is the same scheme, host and port: another port may be
        // another program.
        const auto target = location.empty() ? std::nullopt : origin_of(location);
        if (!target || !origin || target->scheme != "https" || *target != *origin)
            return Outcome<HttpReply>::failure(status + ": a redirect only to the same host over HTTPS is followed");
        if (redirects == kHttpMaxRedirects)
            return Outcome<HttpReply>::failure(status + ": more than " + std::to_string(kHttpMaxRedirects) +
                                               " redirects");
        url = location;
    }
}

bool is_kept_in_forms(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-' || c == '~';
}

}  // namespace

Outcome<HttpReply> http_get(const HttpGetRequest& request) {
    return perform({request.url, request.headers, nullptr, request.connect_timeout, request.read_timeout,
                    request.total_timeout, request.max_body_bytes});
}

Outcome<HttpReply> http_post(const HttpPostRequest& request) {
    std::vector<std::string> headers = request.headers;
    headers.insert(headers.begin(), "Content-Type: " + request.content_type);
    headers.push_back("Expect:");  // no wait for a "100 Continue" before the body
    return perform({request.url, headers, &request.body, request.connect_timeout, request.read_timeout,
                    request.total_timeout, request.max_body_bytes});
}

std::string HttpService::url(std::string_view path, const std::vector<std::pair<std::string, std::string>>& query) const {
    std::string result = base_url + std::string(path);
    if (!query.empty()) result += "?" + form_encode_fields(query);
    return result;
}

std::string form_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (is_kept_in_forms(c)) {
            encoded += byte;
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0f];
        }
    }
    return encoded;
}

std::string form_encode_fields(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string encoded;
    for (const auto& [key, value] : fields) {
        if (!encoded.empty()) encoded += '&';
        encoded += form_encode(key) + "=" + form_encode(value);
    }
    return encoded;
}

void set_extra_trusted_certificates_for_testing(std::optional<std::string> pem_file) {
    extra_certificates() = std::move(pem_file);
}

}  // namespace brellix
