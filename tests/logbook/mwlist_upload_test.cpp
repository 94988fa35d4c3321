// Publishing a log to MWLIST against a loopback HTTPS server: the exact form and
// headers, refusals before any request, error replies, a server that never
// answers, a port where nothing listens, and the development build's dry run.
#include "logbook/log_uploader_mwlist.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/loopback_https_server.h"
#include "support/test_certificates.h"

namespace brellix {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpsServer;
using Step = LoopbackHttpsServer::Step;

// The log most of these tests send. Its details hold a plus, blanks and an ampersand, so the
// encoding of the form shows in the body, and details2 holds text that belongs in none of the
// expected forms: if it slipped in, the exact comparisons would fail.
LogEntry uploaded_log() {
    LogEntry log;
    log.set_frequency_khz_integer(999);
    log.date = utc_time(2000, 1, 31, 18, 5);
    log.station = "Station";
    log.details = "5+5 & more";
    log.details2 = "private";
    log.fmlist_id = "98765";
    return log;
}

class MwlistUpload : public ::testing::Test {
protected:
    // The loopback server's certificate is accepted only because of this setting, which has to be
    // in place before an upload. TearDown clears it again so that it does not carry over into the
    // next test.
    void SetUp() override { set_extra_trusted_certificates_for_testing(test::test_certificates().ca_file.string()); }
    void TearDown() override { set_extra_trusted_certificates_for_testing(std::nullopt); }
    // These options really send; the dry run switches release_build off on the result. The read
    // timeout is a parameter so that a test with a silent server need not wait the full 2 s.
    static MwlistUploadOptions options(const std::string& base_url, std::chrono::milliseconds read_timeout = 2s) {
        return MwlistUploadOptions{HttpService{base_url, 2s, read_timeout}, true};
    }
};

TEST_F(MwlistUpload, PostsTheFormWithOneUserAgent) {
    LoopbackHttpsServer server({Step::answer("OK")});
    EXPECT_TRUE(do_upload(uploaded_log(), "dx+mw@example.org", "12 34", options(server.base_url())));
    ASSERT_EQ(server.requests().size(), 1u);
    const LoopbackHttpsServer::Request request = server.requests()[0];
    EXPECT_EQ(request.head.substr(0, request.head.find("\r\n")), "POST /logpost5.php HTTP/1.1");
    // A blank becomes "+", so a real plus has to travel as %2B, and an ampersand left bare in the
    // details would start a new field. 999 kHz goes out with one decimal, the date day first.
    EXPECT_EQ(request.body,
              "omid=12+34&email=dx%2Bmw%40example.org&freq=999.0&uid=98765&datetime=31-01-2000+18%3A05%3A00"
              "&details=5%2B5+%26+more");
    // Comparing the whole list of values also fails when a header is sent twice, for instance a
    // default one beside the program's own.
    EXPECT_EQ(request.header_values("User-Agent"), std::vector<std::string>{"tolvane"});
    EXPECT_EQ(request.header_values("Content-Type"), std::vector<std::string>{"application/x-www-form-urlencoded"});
}

TEST_F(MwlistUpload, FormHasFiveFieldsWithoutDetailsAndCutsDetailsByCharacters) {
    LogEntry log = uploaded_log();
    log.details = "";
    const FormFields five = mwlist_log_form(log, "a@b", "7");
    // Empty details leave their field out altogether instead of sending it empty.
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(five[2], (std::pair<std::string, std::string>{"freq", "999.0"}));
    EXPECT_EQ(five[4], (std::pair<std::string, std::string>{"datetime", "31-01-2000 18:05:00"}));

    // 135 letters and two four-byte characters make 137 characters, of which 136 stay. Counted in
    // bytes, or in UTF-16 units, a cut at 136 would fall inside the first of the two and leave a
    // broken character.
    std::string details(135, 'x');
    details += "\xF0\x9F\x93\xBB\xF0\x9F\x93\xBB";  // two characters outside the basic plane
    log.details = details;
    const FormFields six = mwlist_log_form(log, "a@b", "7");
    ASSERT_EQ(six.size(), 6u);
    EXPECT_EQ(six[5].second, std::string(135, 'x') + "\xF0\x9F\x93\xBB");
}

TEST_F(MwlistUpload, RefusedInputsSendNothing) {
    LoopbackHttpsServer server({Step::answer("OK")});
    LogEntry high = uploaded_log();
    high.set_frequency_khz(2000);
    // Each call breaks one condition only: no email, no id, then a frequency of 2000 kHz where 999
    // is accepted.
    EXPECT_FALSE(do_upload(uploaded_log(), "", "7", options(server.base_url())));
    EXPECT_FALSE(do_upload(uploaded_log(), "a@b", "", options(server.base_url())));
    EXPECT_FALSE(do_upload(high, "a@b", "7", options(server.base_url())));
    // Connections are counted, not requests, so the refusal has to come before the server is even
    // contacted.
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(MwlistUpload, ErrorRepliesHangsAndClosedPortsFail) {
    LoopbackHttpsServer refusing({Step::answer("no", 500)});
    EXPECT_FALSE(do_upload(uploaded_log(), "a@b", "7", options(refusing.base_url())));
    // Exactly one request: an error reply is not followed by another attempt.
    EXPECT_EQ(refusing.requests().size(), 1u);

    LoopbackHttpsServer silent({Step::hang()});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(do_upload(uploaded_log(), "a@b", "7", options(silent.base_url(), 300ms)));
    // The bound is far above the 300 ms read timeout, to allow for a slow machine; it shows that
    // the call ends by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);

    // The inner block ends the server before the upload, which leaves a port number that was valid
    // a moment ago and now has no listener.
    int port = 0;
    {
        LoopbackHttpsServer gone({Step::answer("OK")});
        port = gone.port();
    }
    EXPECT_FALSE(do_upload(uploaded_log(), "a@b", "7", options("https://127.0.0.1:" + std::to_string(port))));
}

TEST_F(MwlistUpload, AnUntrustedServerIsRefused) {
    // Takes back what SetUp allowed, so the certificate is unknown to the client.
    set_extra_trusted_certificates_for_testing(std::nullopt);
    LoopbackHttpsServer server({Step::answer("OK")});
    EXPECT_FALSE(do_upload(uploaded_log(), "a@b", "7", options(server.base_url())));
    // Requests are checked here, not connections: the connection must exist before the certificate
    // can be refused, but the form must not follow it.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(MwlistUpload, TheDryRunSendsNothingAndMasksTheAccessData) {
    LoopbackHttpsServer server({Step::answer("OK")});
    MwlistUploadOptions development = options(server.base_url());
    development.release_build = false;
    // A dry run reports success although nothing was sent.
    EXPECT_TRUE(do_upload(uploaded_log(), "dx@example.org", "4711", development));
    EXPECT_EQ(server.connections(), 0);
    const std::string shown = masked_form_text(mwlist_log_form(uploaded_log(), "dx@example.org", "4711"));
    EXPECT_EQ(shown.find("dx@example.org"), std::string::npos);
    EXPECT_EQ(shown.find("4711"), std::string::npos);
    // The masked text shows the values as they are before encoding, with the blank and the plus
    // still in place.
    EXPECT_EQ(shown, "omid=*** email=*** freq=999.0 uid=98765 datetime=31-01-2000 18:05:00 details=5+5 & more");
}

// A redirect, to another host or to the same one, is a failed upload: the form
// with the access data goes nowhere else, and nothing counts as posted.
TEST_F(MwlistUpload, ARedirectIsAFailedUploadAndTheFormGoesNowhereElse) {
    // Stands outside the loop, so the count at the end covers all five statuses. 307 and 308
    // matter most, since a client that follows them repeats the POST with its body.
    LoopbackHttpsServer other({Step::answer("OK")});
    for (const int status : {301, 302, 303, 307, 308}) {
        LoopbackHttpsServer redirecting({Step::redirect(status, other.base_url() + "/logpost5.php")});
        EXPECT_FALSE(do_upload(uploaded_log(), "dx@example.org", "4711", options(redirecting.base_url()))) << status;
        EXPECT_EQ(redirecting.requests().size(), 1u);
        // The second step would answer a followed redirect with "OK", so a client that followed it
        // would report success and leave two requests.
        LoopbackHttpsServer same({Step::redirect(status, "/logpost6.php"), Step::answer("OK")});
        EXPECT_FALSE(do_upload(uploaded_log(), "dx@example.org", "4711", options(same.base_url()))) << status;
        EXPECT_EQ(same.requests().size(), 1u);
    }
    EXPECT_EQ(other.connections(), 0);
}

// A server trickling its reply holds the upload no longer than the service's deadline.
TEST_F(MwlistUpload, ATricklingServerEndsAtTheServicesDeadline) {
    LoopbackHttpsServer trickling({Step::trickle(200, 50ms)});
    MwlistUploadOptions slow = options(trickling.base_url());
    // The read timeout limits the wait for the next data, which a trickle keeps satisfying; only
    // the limit on the whole exchange ends this one.
    slow.service.total_timeout = 500ms;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(do_upload(uploaded_log(), "a@b", "7", slow));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

}  // namespace
}  // namespace brellix
