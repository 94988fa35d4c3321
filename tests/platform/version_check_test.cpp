/*
 * Tests the update check from its text pieces up to whole requests against servers on the loopback
 * interface. A check builds the file path and user agent, fetches the reply under size, time and
 * redirect limits, and reads a build number from its first line. The tests separate two kinds of
 * failure: whatever goes wrong once a request is under way still gives the kind VERSION with build
 * 0, while settings that allow no request give ERROR.
 */
#include "platform/http_client.h"
#include "platform/version_check.h"

#include <gtest/gtest.h>

#include "platform/osapi_user_agent.h"
#include "platform/os_platform.h"
#include "platform/version.h"
#include "support/loopback_http_server.h"
#include "support/loopback_https_server.h"
#include "support/loopback_version_server.h"
#include "support/test_certificates.h"

namespace brellix {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpServer;

// Returns settings by value, so a test can change the scheme or the time-outs without touching
// another test.
UpdateCheckSettings loopback(const std::string& host) { return test::loopback_update_check(host); }

TEST(UserAgent, Text) {
    EXPECT_EQ(user_agent_text(1492, "Linux-6.1.0-18-amd64-x86_64", "x86_64"),
              "Brellix/1492 (Linux-6.1.0-18-amd64-x86_64; x86_64)");
    // The real text differs between machines, so the expectation is put together from the same
    // sources; the fixed case above pins the layout.
    EXPECT_EQ(get_user_agent_string(), "Brellix/" + std::to_string(version::program_build()) + " (" +
                                           platform_description() + "; " + machine_type() + ")");
}

// Only Darwin is shown split by machine, and there a machine other than x86_64, such as ppc, gets
// the arm64 file. A system without a file of its own falls to the "other" one.
TEST(VersionCheck, VersionFilePerSystem) {
    EXPECT_EQ(version_file_path("Windows", "AMD64"), "/software/brellix.version");
    EXPECT_EQ(version_file_path("Linux", "aarch64"), "/software/brellix_linux.version");
    EXPECT_EQ(version_file_path("Darwin", "x86_64"), "/software/brellix_darwin_x86_64.version");
    EXPECT_EQ(version_file_path("Darwin", "arm64"), "/software/brellix_darwin_arm64.version");
    EXPECT_EQ(version_file_path("Darwin", "ppc"), "/software/brellix_darwin_arm64.version");
    EXPECT_EQ(version_file_path("FreeBSD", "x86_64"), "/software/brellix_other.version");
}

// The number may have blanks around it, a sign and single underscores between digits, but it must
// fill the first line: an empty first line is not skipped in favour of the second. Twenty nines
// exceed an int64, whose largest value has 19 digits, and give no number instead of a saturated
// one.
TEST(VersionCheck, FirstLineOfTheReply) {
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"1500\nrelease notes\n", 1500},
        {"  1500 \r\nmore", 1500},
        {"+1_500", 1500},
        {"-3", -3},
        {"1500", 1500},
        {"", std::nullopt},
        {"\n1500", std::nullopt},
        {"15 00", std::nullopt},
        {"1__500", std::nullopt},
        {"1500_", std::nullopt},
        {"<html><body>Not Found</body></html>", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const auto& [body, expected] : cases) EXPECT_EQ(parse_version_reply(body), expected) << body;
}

TEST(VersionCheck, ReadsTheNumberAndSendsTheUserAgent) {
    LoopbackHttpServer server(LoopbackHttpServer::reply_with(" 1500 \r\nsecond line\r\n"));
    const auto result = get_version(loopback(server.host()));
    EXPECT_EQ(result.kind, "VERSION");
    EXPECT_EQ(result.build, 1500);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET /software/brellix_linux.version HTTP/1.1\r\n", 0), 0u) << requests[0];
    // The line breaks on both sides make this match one whole header line, not a part of a longer
    // value.
    EXPECT_NE(requests[0].find("\r\nUser-Agent: " + get_user_agent_string() + "\r\n"), std::string::npos)
        << requests[0];
}

// An empty body, an error page and bytes that are no HTTP at all end alike, so a caller sees no
// difference between them.
TEST(VersionCheck, UnreadableRepliesGiveZero) {
    const std::vector<std::string> replies = {
        LoopbackHttpServer::reply_with(""),
        LoopbackHttpServer::reply_with("<!DOCTYPE html><html><body>Not Found</body></html>", 404, "text/html"),
        "garbage that is no HTTP\r\n\r\n",
    };
    for (const auto& reply : replies) {
        LoopbackHttpServer server(reply);
        const auto result = get_version(loopback(server.host()));
        EXPECT_EQ(result.kind, "VERSION") << reply;
        EXPECT_EQ(result.build, 0) << reply;
    }
}

// A reply of endless size is cut off: it gives no number and never more memory
// than the cap.
TEST(VersionCheck, AnOverlongReplyIsCutOff) {
    // The first line alone would read as build 1700. The expected 0 shows that a reply over the
    // cap is dropped whole, not parsed from the part that had arrived.
    LoopbackHttpServer server(LoopbackHttpServer::reply_with("1700\n" + std::string(200000, 'x')));
    EXPECT_EQ(get_version(loopback(server.host())).build, 0);

    LoopbackHttpServer plain(LoopbackHttpServer::reply_with(std::string(5000, 'y')));
    HttpGetRequest request;
    request.url = "http://" + plain.host() + "/any";
    request.max_body_bytes = 4096;
    const auto reply = http_get(request);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.message(), "Reply longer than 4096 bytes");
    // The cap is inclusive: 5000 bytes fail against 4096 above but pass against exactly 5000.
    request.max_body_bytes = 5000;
    LoopbackHttpServer again(LoopbackHttpServer::reply_with(std::string(5000, 'y')));
    request.url = "http://" + again.host() + "/any";
    ASSERT_TRUE(http_get(request));
}

// Only a success status carries a build number: an error page that begins with
// a number names none, and a redirect leads nowhere.
TEST(VersionCheck, AReplyWithoutASuccessStatusIsAFailedCheck) {
    // The body would parse as build 9999, so a 0 can only come from looking at the status. The
    // single request shows that the check neither tries again nor goes elsewhere.
    for (const int status : {500, 404, 403, 302}) {
        LoopbackHttpServer server(LoopbackHttpServer::reply_with("9999\n", status));
        const auto result = get_version(loopback(server.host()));
        EXPECT_EQ(result.kind, "VERSION") << status;
        EXPECT_EQ(result.build, 0) << status;
        EXPECT_EQ(server.requests().size(), 1u) << status;
    }
    // Any 2xx status is meant by success, not 200 alone; 203 stands for the others.
    LoopbackHttpServer created(LoopbackHttpServer::reply_with("1600\n", 203));
    EXPECT_EQ(get_version(loopback(created.host())).build, 1600);
}

// The check follows a redirect on its own host over HTTPS, and not to another
// port of that host: another server, perhaps another program.
TEST(VersionCheck, ARedirectIsFollowedOnlyOnTheSameHostAndPort) {
    using Step = test::LoopbackHttpsServer::Step;
    // The test servers' certificates come from a test authority, which must be trusted before the
    // first HTTPS request. The setting outlasts this test unless it is reset at the end; the
    // checks in between are EXPECT, which carry on after a failure, so the reset is still reached.
    set_extra_trusted_certificates_for_testing(test::test_certificates().ca_file.string());
    const auto https = [](const test::LoopbackHttpsServer& server) {
        auto settings = loopback("127.0.0.1:" + std::to_string(server.port()));
        settings.scheme = "https";
        return settings;
    };
    // The steps are served in order: the redirect's target has no host, so the second request
    // returns to this server and gets 1700.
    test::LoopbackHttpsServer moved({Step::redirect(302, "/software/current.version"), Step::answer("1700\n")});
    EXPECT_EQ(get_version(https(moved)).build, 1700);

    test::LoopbackHttpsServer other_port({Step::answer("1800\n")});
    test::LoopbackHttpsServer redirecting({Step::redirect(302, other_port.base_url() + "/software/x.version")});
    const auto result = get_version(https(redirecting));
    EXPECT_EQ(result.kind, "VERSION");
    EXPECT_EQ(result.build, 0);
    // Build 0 alone could also mean a reply that was fetched and thrown away; no connection at all
    // proves that the redirect was refused beforehand.
    EXPECT_EQ(other_port.connections(), 0);
    set_extra_trusted_certificates_for_testing(std::nullopt);
}

// A server trickling its reply cannot hold the check past its total deadline.
TEST(VersionCheck, ATricklingServerEndsAtTheTotalDeadline) {
    // Data keeps arriving well within the 2 s read time-out, which therefore never expires; only
    // the 500 ms total can end the check. The 3 s bound leaves room for a slow machine.
    test::LoopbackHttpsServer trickling({test::LoopbackHttpsServer::Step::trickle(200, 50ms)}, /*tls=*/false);
    auto settings = loopback("127.0.0.1:" + std::to_string(trickling.port()));
    settings.read_timeout = 2s;
    settings.total_timeout = 500ms;
    const auto started = std::chrono::steady_clock::now();
    const auto result = get_version(settings);
    EXPECT_EQ(result.kind, "VERSION");
    EXPECT_EQ(result.build, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

TEST(VersionCheck, ClosedPortAndSilentServerGiveZero) {
    // Here the connection itself is refused, whereas the silent server below accepts the request
    // and never answers.
    const auto refused = get_version(loopback("127.0.0.1:" + std::to_string(test::closed_loopback_port())));
    EXPECT_EQ(refused.kind, "VERSION");
    EXPECT_EQ(refused.build, 0);

    LoopbackHttpServer silent("", /*answer=*/false);
    auto settings = loopback(silent.host());
    settings.read_timeout = 200ms;
    const auto result = get_version(settings);
    EXPECT_EQ(result.kind, "VERSION");
    EXPECT_EQ(result.build, 0);
    // The server holds the connection until it ends: only the read time-out
    // brings the check back.
    EXPECT_EQ(silent.requests().size(), 1u);
}

// An empty host is reported through an exception, whose type and message become the second line of
// the error text.
TEST(VersionCheck, AFailureBeforeTheRequestIsAnError) {
    auto settings = loopback("");
    const auto result = get_version(settings);
    EXPECT_EQ(result.kind, "ERROR");
    EXPECT_EQ(result.error_text,
              "Crash in process get_version\nstd::invalid_argument: No web host set for the update check\n");
    // The address is usable in form, so the unsupported scheme alone causes this error.
    settings = loopback("127.0.0.1:1");
    settings.scheme = "file";
    EXPECT_EQ(get_version(settings).kind, "ERROR");
}

TEST(VersionCheck, DefaultsAreTheMakersHostOverHttpsWithTenSeconds) {
    // The other tests replace the host, so the built-in values are checked here directly, without
    // any connection.
    const UpdateCheckSettings settings;
    EXPECT_EQ(settings.scheme, "https");
    EXPECT_EQ(settings.host, kMakerWebHost);
    EXPECT_EQ(settings.connect_timeout, 10s);
    EXPECT_EQ(settings.read_timeout, 10s);
}

}  // namespace
}  // namespace brellix
