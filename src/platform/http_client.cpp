#include "platform/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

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

struct Transfer {
    CURL* handle = nullptr;
    std::string body;
    std::chrono::milliseconds read_timeout{};
    std::size_t max_body_bytes = 0;
    bool too_long = false;
    Clock::time_point last_activity = Clock::now();
    curl_off_t last_received = 0;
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

// libcurl has no read time-out of its own: the progress callback, called at
// least about once a second, ends a transfer that has been silent too long.
// The connection phase is governed by the connect time-out instead.
int watch_silence(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    const auto now = Clock::now();
    curl_off_t request_sent_at = 0;
    curl_easy_getinfo(transfer->handle, CURLINFO_PRETRANSFER_TIME_T, &request_sent_at);
    if (request_sent_at == 0 || received != transfer->last_received) {
        transfer->last_received = received;
        transfer->last_activity = now;
        return 0;
    }
    return now - transfer->last_activity > transfer->read_timeout ? 1 : 0;
}

}  // namespace

namespace {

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
    std::size_t max_body_bytes;
};

Outcome<HttpReply> perform(const TransferSpec& spec) {
    initialise_curl_once();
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
    transfer.handle = handle.get();
    transfer.read_timeout = spec.read_timeout;
    transfer.max_body_bytes = spec.max_body_bytes;
    const bool secure = spec.url.rfind("https://", 0) == 0;

    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, spec.url.c_str());
    if (spec.post_body != nullptr) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, spec.post_body->data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(spec.post_body->size()));
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 30L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // The system's certificate folder stays in use beside the extra file.
    if (extra_certificates()) curl_easy_setopt(h, CURLOPT_CAINFO, extra_certificates()->c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(spec.connect_timeout.count()));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &watch_silence);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK) {
        if (code == CURLE_ABORTED_BY_CALLBACK) return Outcome<HttpReply>::failure("No reply within the time-out");
        if (transfer.too_long)
            return Outcome<HttpReply>::failure("Reply longer than " + std::to_string(spec.max_body_bytes) + " bytes");
        return Outcome<HttpReply>::failure(curl_easy_strerror(code));
    }
    HttpReply reply;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.body = std::move(transfer.body);
    return Outcome<HttpReply>::success(std::move(reply));
}

bool is_kept_in_forms(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-' || c == '~';
}

}  // namespace

Outcome<HttpReply> http_get(const HttpGetRequest& request) {
    return perform({request.url, request.headers, nullptr, request.connect_timeout, request.read_timeout,
                    request.max_body_bytes});
}

Outcome<HttpReply> http_post(const HttpPostRequest& request) {
    std::vector<std::string> headers = request.headers;
    headers.insert(headers.begin(), "Content-Type: " + request.content_type);
    headers.push_back("Expect:");  // no wait for a "100 Continue" before the body
    return perform({request.url, headers, &request.body, request.connect_timeout, request.read_timeout,
                    request.max_body_bytes});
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
