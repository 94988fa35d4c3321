/*
 * Runs the HTTPS client against small scripted servers on the loopback address and checks both
 * what the caller gets and what reached the server. A server is given a list of steps, such as
 * answer, redirect, hang or trickle, and records its connections and requests. An Outcome that
 * tests false means the call itself failed and carries a message; an HTTP error status such as 500
 * still counts as a reply. Tests that expect a reply must first trust the test authority, and the
 * fixture takes that trust back afterwards. The last test covers BackgroundCall, which runs a
 * blocking function elsewhere and hands its result to the owner.
 */
#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/background_call.h"
#include "platform/service_addresses.h"
#include "platform/worker.h"
#include "support/loopback_https_server.h"
#include "support/test_certificates.h"

namespace brellix {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpsServer;
using Step = LoopbackHttpsServer::Step;

TEST(FormEncoding, KeepsOnlyTheUnreservedSetAndTurnsBlanksIntoPlus) {
    // Encoding works byte by byte with upper-case hex, so the two UTF-8 bytes of one letter give
    // two escapes. A literal plus must become %2B, because a bare plus stands for a blank in a
    // form.
    const std::pair<const char*, const char*> cases[] = {
        {"AZaz09_.-~", "AZaz09_.-~"},
        {"5+5", "5%2B5"},
        {"dx+mw@example.org", "dx%2Bmw%40example.org"},
        {"a b", "a+b"},
        {"K\xC3\xB6ln", "K%C3%B6ln"},
        {"/?&=%#", "%2F%3F%26%3D%25%23"},
        {"\r\n\x7f", "%0D%0A%7F"},
        {"", ""},
    };
    for (const auto& [text, encoded] : cases) EXPECT_EQ(form_encode(text), encoded) << text;
    // Field names are encoded as well as values, and the fields keep the order given.
    EXPECT_EQ(form_encode_fields({{"omid", "12 3"}, {"e mail", "a&b"}}), "omid=12+3&e+mail=a%26b");
}

TEST(HttpService, UrlKeepsTheQueryOrderAndMwlistDefaultsToHttps) {
    const HttpService service{"https://127.0.0.1:8443", 1s, 2s};
    EXPECT_EQ(service.url("/get.php", {{"omid", "7"}, {"email", "x+y@z"}}),
              "https://127.0.0.1:8443/get.php?omid=7&email=x%2By%40z");
    EXPECT_EQ(service.url("/post.php"), "https://127.0.0.1:8443/post.php");

    const HttpService mwlist = mwlist_service();
    // rfind with start position 0 can match at the front alone, so this is a "starts with" test
    // that leaves the host open.
    EXPECT_EQ(mwlist.base_url.rfind("https://", 0), 0u);
    EXPECT_EQ(mwlist.connect_timeout, 3050ms);
    EXPECT_EQ(mwlist.read_timeout, 31s);
    EXPECT_EQ(mwlist.total_timeout, 120s);
}

class HttpsClient : public ::testing::Test {
protected:
    // The extra trust is set through a free function and would outlast the test. Without this
    // reset, the test that expects an unknown authority to be refused would depend on which test
    // ran before it.
    void TearDown() override { set_extra_trusted_certificates_for_testing(std::nullopt); }
    static void trust_test_authority() {
        set_extra_trusted_certificates_for_testing(test::test_certificates().ca_file.string());
    }
    // The short limits keep a broken test from waiting long; tests about time-outs override them.
    static HttpGetRequest get(const std::string& url) {
        HttpGetRequest request;
        request.url = url;
        request.connect_timeout = 2s;
        request.read_timeout = 2s;
        return request;
    }
};

TEST_F(HttpsClient, RefusesAnUnknownAuthorityUntilItIsTrusted) {
    LoopbackHttpsServer server({Step::answer("hello")});
    const auto refused = http_get(get(server.base_url() + "/x"));
    EXPECT_FALSE(refused);
    // The refusal must come during the TLS handshake, before the path or any header is sent. The
    // scripted answer is still unused afterwards, and the second call gets it.
    EXPECT_TRUE(server.requests().empty());

    trust_test_authority();
    const auto reply = http_get(get(server.base_url() + "/x"));
    ASSERT_TRUE(reply) << reply.message();
    EXPECT_EQ(reply.value().status, 200);
    EXPECT_EQ(reply.value().body, "hello");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target(), "/x");
}

TEST_F(HttpsClient, PostSendsTheBodyWithTheCallersOwnUserAgent) {
    trust_test_authority();
    // Status 500 shows that an error status is handed to the caller as a reply and not turned into
    // a failure.
    LoopbackHttpsServer server({Step::answer("", 500)});
    HttpPostRequest request;
    request.url = server.base_url() + "/post.php";
    request.headers = {"User-agent: tolvane"};
    request.body = form_encode_fields({{"freq", "999.0"}, {"details", "5+5 heard"}});
    const auto reply = http_post(request);
    ASSERT_TRUE(reply) << reply.message();
    EXPECT_EQ(reply.value().status, 500);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].head.rfind("POST /post.php HTTP/1.1\r\n", 0), 0u) << requests[0].head;
    // Comparing the whole list proves that the caller's header replaces any default one: a second
    // User-agent line would make the list longer. The content type below is not set in the
    // request, so the client adds it.
    EXPECT_EQ(requests[0].header_values("user-agent"), std::vector<std::string>{"tolvane"});
    EXPECT_EQ(requests[0].header_values("content-type"),
              std::vector<std::string>{"application/x-www-form-urlencoded"});
    EXPECT_EQ(requests[0].body, "freq=999.0&details=5%2B5+heard");
}

TEST_F(HttpsClient, ASilentServerEndsTheCallAfterTheReadTimeout) {
    trust_test_authority();
    LoopbackHttpsServer server({Step::hang()});
    auto request = get(server.base_url() + "/slow");
    request.read_timeout = 200ms;
    const auto started = std::chrono::steady_clock::now();
    const auto reply = http_get(request);
    EXPECT_FALSE(reply);
    EXPECT_EQ(reply.message(), "No reply within the time-out");
    // The bound is far above the 200 ms limit to allow for a slow machine, yet still shows that
    // the call did not hang.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

// A GET follows a redirect only to the same host over HTTPS, and only a few times.
TEST_F(HttpsClient, AGetFollowsRedirectsOnlyToTheSameHostOverHttps) {
    trust_test_authority();
    // The redirect target is a bare path and must be resolved against the address of the first
    // request.
    LoopbackHttpsServer same({Step::redirect(302, "/second"), Step::answer("list")});
    const auto followed = http_get(get(same.base_url() + "/first"));
    ASSERT_TRUE(followed) << followed.message();
    EXPECT_EQ(followed.value().status, 200);
    EXPECT_EQ(followed.value().body, "list");
    ASSERT_EQ(same.requests().size(), 2u);
    EXPECT_EQ(same.requests()[1].target(), "/second");

    // Another host (a name, not the address asked) gets nothing.
    LoopbackHttpsServer other({Step::answer("secret")});
    for (const int status : {301, 302, 303, 307, 308}) {
        LoopbackHttpsServer elsewhere({Step::redirect(status, "https://localhost:" + std::to_string(other.port()) + "/x")});
        const auto refused = http_get(get(elsewhere.base_url() + "/first"));
        ASSERT_FALSE(refused) << status;
        EXPECT_EQ(refused.message(), "HTTP status " + std::to_string(status) +
                                         ": a redirect only to the same host over HTTPS is followed");
    }
    // Connections are counted here, not requests: a client that connected and then failed in the
    // handshake would leave no request but would already have contacted the other host.
    EXPECT_EQ(other.connections(), 0);

    // The same address on another port is another server (and may be another
    // program): the same host means the same scheme, host and port.
    LoopbackHttpsServer next_door({Step::redirect(302, other.base_url() + "/x")});
    const auto other_port = http_get(get(next_door.base_url() + "/first"));
    ASSERT_FALSE(other_port);
    EXPECT_EQ(other_port.message(), "HTTP status 302: a redirect only to the same host over HTTPS is followed");
    EXPECT_EQ(other.connections(), 0);

    // The same host without TLS is no better.
    LoopbackHttpsServer plain({Step::answer("plain")}, /*tls=*/false);
    LoopbackHttpsServer down({Step::redirect(301, plain.base_url() + "/x")});
    EXPECT_FALSE(http_get(get(down.base_url() + "/first")));
    EXPECT_EQ(plain.connections(), 0);

    // A server that redirects to itself for ever is left after a few rounds.
    LoopbackHttpsServer circle({Step::redirect(302, "/again")});
    const auto endless = http_get(get(circle.base_url() + "/first"));
    ASSERT_FALSE(endless);
    EXPECT_EQ(endless.message(), "HTTP status 302: more than " + std::to_string(kHttpMaxRedirects) + " redirects");
    // The first request plus kHttpMaxRedirects followed ones; the redirect after those is refused
    // without another connection.
    EXPECT_EQ(circle.connections(), kHttpMaxRedirects + 1);
}

// An upload follows no redirect at all: the form would go wherever the reply says.
TEST_F(HttpsClient, APostFollowsNoRedirectAndNamesTheStatus) {
    trust_test_authority();
    LoopbackHttpsServer other({Step::answer("OK")});
    // 307 and 308 matter most here, because under HTTP they ask the client to send the same body
    // again to the new address.
    for (const int status : {301, 302, 303, 307, 308}) {
        LoopbackHttpsServer redirecting({Step::redirect(status, other.base_url() + "/logpost5.php")});
        HttpPostRequest request;
        request.url = redirecting.base_url() + "/logpost5.php";
        request.body = "omid=42&email=dx%40example.org";
        const auto reply = http_post(request);
        ASSERT_FALSE(reply) << status;
        EXPECT_EQ(reply.message(), "HTTP status " + std::to_string(status) + ": an upload follows no redirect");
        EXPECT_EQ(redirecting.requests().size(), 1u);
    }
    EXPECT_EQ(other.connections(), 0);
}

// A server that sends a byte now and then never trips the silence limit; the
// total deadline ends the call all the same.
TEST_F(HttpsClient, ATricklingServerEndsAtTheTotalDeadline) {
    trust_test_authority();
    // The pauses of 50 ms stay far below the 2 s read limit, so that limit cannot be what ends
    // this call.
    LoopbackHttpsServer trickling({Step::trickle(100, 50ms)});
    auto request = get(trickling.base_url() + "/slow");
    request.read_timeout = 2s;
    request.total_timeout = 600ms;
    const auto started = std::chrono::steady_clock::now();
    const auto reply = http_get(request);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.message(), "No complete reply within 600 ms");
    // The lower bound shows that the deadline ended the call and not some earlier error.
    EXPECT_GE(took, 600ms);
    EXPECT_LT(took, 3s);
}

// A call on a worker ends as soon as the worker is asked to stop, whatever its
// time-outs: a wait popup's "Cancel" and the program's end wait for no server.
TEST_F(HttpsClient, AStopRequestEndsTheCallOfAWorkerAtOnce) {
    trust_test_authority();
    LoopbackHttpsServer silent({Step::hang()});
    auto request = get(silent.base_url() + "/slow");
    request.read_timeout = 30s;
    request.total_timeout = 60s;
    // The worker's function holds its own share of this slot, so the slot stays valid even if a
    // failed ASSERT leaves the test early. The optional tells "not returned yet" apart from
    // "returned a failure".
    auto answer = std::make_shared<std::optional<Outcome<HttpReply>>>();
    Worker worker("http_get", [request, answer] { *answer = http_get(request); });
    // Waits up to 500 * 10 ms = 5 s for the request to arrive, so that the stop hits a call in
    // flight and not one that has yet to start.
    for (int i = 0; i < 500 && silent.requests().empty(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(silent.requests().size(), 1u);
    const auto started = std::chrono::steady_clock::now();
    worker.request_stop();
    ASSERT_TRUE(worker.join_for(3s));
    // With limits of 30 s and 60 s, an end within 1 s can only come from the stop request.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    ASSERT_TRUE(answer->has_value());
    EXPECT_FALSE(**answer);
    EXPECT_EQ((*answer)->message(), kHttpCancelled);
}

// The result of a blocking call comes back through its queue and wakes its owner.
TEST(BackgroundCall, HandsTheResultToTheOwnerAndTurnsACrashIntoAFailure) {
    // These are declared before the calls and so destroyed after them; wake_up refers to them and
    // may run on another thread.
    std::mutex mutex;
    std::condition_variable woken;
    int wake_ups = 0;
    const auto wake_up = [&] {
        std::lock_guard lock(mutex);
        ++wake_ups;
        woken.notify_all();
    };
    // The count is the total since the start of the test, not since the last wait. The predicate
    // is tested under the lock, so a wake-up that came before the wait is not missed.
    const auto wait_for_wake_ups = [&](int count) {
        std::unique_lock lock(mutex);
        return woken.wait_for(lock, 10s, [&] { return wake_ups >= count; });
    };

    BackgroundCall<int> call("answer", [] { return 42; }, wake_up);
    ASSERT_TRUE(wait_for_wake_ups(1));
    // The result must be queued before the owner is woken, otherwise this could find nothing after
    // a successful wait.
    auto result = call.take_result();
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(*result);
    EXPECT_EQ(result->value(), 42);
    // Taking the result empties the queue, so a second take gives nothing.
    EXPECT_FALSE(call.take_result().has_value());

    // The return type has to be spelled out: a lambda that only throws would be deduced as
    // returning void.
    BackgroundCall<int> failing("failing", []() -> int { throw std::runtime_error("no network"); }, wake_up);
    ASSERT_TRUE(wait_for_wake_ups(2));
    result = failing.take_result();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    // Only the first line of the message is fixed; the text after it is left open.
    EXPECT_EQ(result->message().rfind("Crash in process failing\n", 0), 0u) << result->message();
}

}  // namespace
}  // namespace brellix
