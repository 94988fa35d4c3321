/*
 * Runs the station list download against HTTPS servers on the loopback interface that play a
 * scripted list of answers. The fixture puts an old list at the destination, and each test then
 * looks at the requests made, the progress lines and the bytes on disk. A download gets two
 * attempts, and the old list is replaced only by a reply that the list reader accepts and that has
 * at least one station. The certificate setting is shared by the process, so it is set before each
 * test and taken back after it.
 */
#include "stations/turtle_download.h"

#include <gtest/gtest.h>

#include "platform/osapi_user_agent.h"
#include "stations/turtle_container.h"
#include "support/loopback_http_server.h"
#include "support/loopback_https_server.h"
#include "support/test_certificates.h"
#include "support/temp_dir.h"

namespace brellix::stations {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpsServer;
using Step = LoopbackHttpsServer::Step;

const std::string kList = std::string(kTurtleHeader) + " exact\r\nMW 531  D  Radio Nord\r\n";
const std::string kOldList = std::string(kTurtleHeader) + "\nMW 999  G  Old List\n";

class StationListDownload : public ::testing::Test {
protected:
    void SetUp() override {
        set_extra_trusted_certificates_for_testing(test::test_certificates().ca_file.string());
        // An existing list lets the tests tell "left alone" from "replaced" after a fetch.
        test::write_file(destination(), kOldList);
    }
    // Without this, the extra certificates would stay in force for whatever test runs next in the
    // same process.
    void TearDown() override { set_extra_trusted_certificates_for_testing(std::nullopt); }

    std::filesystem::path destination() const { return folder / "turtle.txt"; }
    std::string stored() const { return test::read_file(destination()); }

    // Copies the timeouts of the service into the options, as download() is given a URL but not
    // the service. Progress lines pile up in the fixture, so a test that fetches in a loop has to
    // clear them itself.
    bool fetch(const LoopbackHttpsServer& server, std::chrono::milliseconds read_timeout = 2s) {
        const HttpService service{server.base_url(), 2s, read_timeout};
        DownloadOptions options;
        options.connect_timeout = service.connect_timeout;
        options.read_timeout = service.read_timeout;
        options.debug_line = [this](const std::string& line) { debug_lines.push_back(line); };
        return download(station_list_url(service, "0042", "dx+mw@example.org"), destination(), options);
    }

    test::TempDir folder;
    std::vector<std::string> debug_lines;
};

TEST_F(StationListDownload, OneRequestInQueryOrderWithOneUserAgent) {
    LoopbackHttpsServer server({Step::answer(kList)});
    ASSERT_TRUE(fetch(server));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The ID keeps its leading zeros, so it is handled as text. The plus sign must be escaped,
    // because a bare "+" in a query is commonly read as a blank.
    EXPECT_EQ(requests[0].target(), "/get_turtle.php?omid=0042&email=dx%2Bmw%40example.org");
    EXPECT_EQ(requests[0].header_values("User-Agent"), std::vector<std::string>{get_user_agent_string()});
    // The progress lines show the address up to the path and leave out the query, which carries
    // the user's ID and mail address.
    const std::string shown = "Downloading " + server.base_url() + "/get_turtle.php";
    EXPECT_EQ(debug_lines, (std::vector<std::string>{shown + " ...", shown + " successful."}));
    // CR LF stored as LF.
    EXPECT_EQ(stored(), std::string(kTurtleHeader) + " exact\nMW 531  D  Radio Nord\n");
}

TEST_F(StationListDownload, SecondAttemptFollowsAFailedFirstAtOnce) {
    // Each attempt opens its own connection, so the first meets the 503 and the second the list.
    LoopbackHttpsServer server({Step::answer("busy", 503), Step::answer(kList)});
    ASSERT_TRUE(fetch(server));
    EXPECT_EQ(server.connections(), 2);
    const std::string shown = "Downloading " + server.base_url() + "/get_turtle.php";
    EXPECT_EQ(debug_lines, (std::vector<std::string>{shown + " ...", shown + " failed once.", shown + " successful."}));
}

TEST_F(StationListDownload, FailuresKeepTheOldListAndNeverShowTheQuery) {
    // These cover error statuses, a login page sent with status 200, an empty body, a connection
    // closed without an answer, and a redirect whose address names no port and thus means 443.
    const std::vector<std::vector<Step>> scripts = {
        {Step::answer("Not Found", 404), Step::answer("Server Error", 500)},
        {Step::answer("<html><body>Please log in</body></html>", 200, "text/html")},
        {Step::answer("")},
        {Step::close()},
        {Step::redirect(302, "https://localhost/get_turtle.php")},
    };
    for (const auto& script : scripts) {
        debug_lines.clear();
        LoopbackHttpsServer server(script);
        EXPECT_FALSE(fetch(server)) << script.front().bytes;
        // Also holds for the scripts with a single step: whatever the failure, there is one retry
        // and no third attempt.
        EXPECT_EQ(server.connections(), 2);
        EXPECT_EQ(stored(), kOldList);
        const std::string shown = "Downloading " + server.base_url() + "/get_turtle.php";
        // The four progress lines and no others: no line says why an attempt failed.
        EXPECT_EQ(debug_lines,
                  (std::vector<std::string>{shown + " ...", shown + " failed once.", shown + " failed twice."}));
        for (const auto& line : debug_lines) {
            EXPECT_EQ(line.find("0042"), std::string::npos) << line;
            EXPECT_EQ(line.find("example.org"), std::string::npos) << line;
        }
    }
}

TEST_F(StationListDownload, EveryHighByteIsStoredUnchanged) {
    // A row with every high byte in its remarks (from column 126), and lone CRs.
    std::string high;
    // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the loop would
    // never end.
    for (int c = 0x80; c <= 0xFF; ++c) high += static_cast<char>(c);
    // "MW 531" takes 6 places and the blanks 120, which puts the first high byte at column 126.
    const std::string row = "MW 531" + std::string(120, ' ') + high;
    LoopbackHttpsServer server(
        {Step::answer(std::string(kTurtleHeader) + "\r\n" + row + "\r\nMW 540\rMW 549\r\n")});
    ASSERT_TRUE(fetch(server));
    // Only the pair CR LF becomes LF. The lone CR between the last two rows stays, and no byte is
    // converted to another encoding.
    EXPECT_EQ(stored(), std::string(kTurtleHeader) + "\n" + row + "\nMW 540\rMW 549\n");
}

// A reply the station list's reader refuses is no station list, header or not,
// and neither is one without a single station: stored, it would leave the panel
// without any list.
TEST_F(StationListDownload, AReplyThatDoesNotLoadIsAFailedDownloadAndTheOldListStays) {
    const std::string header = std::string(kTurtleHeader) + "\n";
    const std::vector<std::string> bodies = {
        header + "MW XYZ  D  Radio Nord\n",                      // a channel that is no number
        header + "MW 531  D  Radio Nord\n" + std::string(40, '\0') + "\n",  // a line of NUL bytes
        header + "MW 531  D  Radio Nord\nMW      D  Radio Sud\n",  // a row without a channel
        header,                                               // the header alone: not one station
        std::string(kTurtleHeader) + "\r\n\r\n  \r\n",          // the header and blank lines
    };
    for (const auto& body : bodies) {
        debug_lines.clear();
        LoopbackHttpsServer server({Step::answer(body)});
        EXPECT_FALSE(fetch(server));
        EXPECT_EQ(server.connections(), 2);
        EXPECT_EQ(stored(), kOldList);
        // What is left on disk must still load, not merely have the same bytes.
        EXPECT_NE(turtle_container(destination()), nullptr);
    }
}

// The station list follows a redirect on its own host over HTTPS, and not to
// another port of that host: another server, perhaps another program.
TEST_F(StationListDownload, ARedirectIsFollowedOnlyOnTheSameHostAndPort) {
    // A relative target resolves against the server that sent it, so the second request reaches
    // the same host and port.
    LoopbackHttpsServer server({Step::redirect(302, "/lists/turtle.txt"), Step::answer(kList)});
    ASSERT_TRUE(fetch(server));
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].target(), "/lists/turtle.txt");
    EXPECT_EQ(stored(), std::string(kTurtleHeader) + " exact\nMW 531  D  Radio Nord\n");

    // The first half has replaced the stored list, so the old one is put back for the check at the
    // end.
    test::write_file(destination(), kOldList);
    LoopbackHttpsServer other_port({Step::answer(kList)});
    LoopbackHttpsServer redirecting({Step::redirect(302, other_port.base_url() + "/get_turtle.php")});
    EXPECT_FALSE(fetch(redirecting));
    EXPECT_EQ(redirecting.connections(), 2);
    // The redirect is refused before a connection to the other port is opened, on both attempts.
    EXPECT_EQ(other_port.connections(), 0);
    EXPECT_EQ(stored(), kOldList);
}

TEST_F(StationListDownload, SilentServerRefusedPortAndMissingFolderFail) {
    LoopbackHttpsServer silent({Step::hang()});
    // The short read timeout applies to each attempt, so the two take about 0.4 seconds instead of
    // 4.
    EXPECT_FALSE(fetch(silent, 200ms));
    EXPECT_EQ(silent.connections(), 2);
    EXPECT_EQ(stored(), kOldList);

    DownloadOptions options;
    options.connect_timeout = 2s;
    options.debug_line = [](const std::string&) {};
    const HttpService refused{"https://127.0.0.1:" + std::to_string(test::closed_loopback_port()), 2s, 2s};
    EXPECT_FALSE(download(station_list_url(refused, "1", "a@b"), destination(), options));

    LoopbackHttpsServer server({Step::answer(kList)});
    const HttpService service{server.base_url(), 2s, 2s};
    EXPECT_FALSE(download(station_list_url(service, "1", "a@b"), folder / "missing" / "turtle.txt", options));
    // The server sends a good list both times. Failing to store it counts as a failed attempt,
    // hence the second connection, and the missing folder is not created.
    EXPECT_EQ(server.connections(), 2);
}

TEST_F(StationListDownload, AnUntrustedServerIsRefused) {
    set_extra_trusted_certificates_for_testing(std::nullopt);
    LoopbackHttpsServer server({Step::answer(kList)});
    EXPECT_FALSE(fetch(server));
    // The refusal comes during the TLS handshake, so the query with the ID and mail address is
    // never sent.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(stored(), kOldList);
}

}  // namespace
}  // namespace brellix::stations
