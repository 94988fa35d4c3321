// A display named in the environment is tried where its client library would
// connect: only a server that takes the connection answers.
#include "platform/display_reach.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/silent_x_display.h"
#include "support/temp_dir.h"
#include "support/unix_socket.h"
#include "support/xvfb_server.h"

namespace brellix::display_reach {
namespace {

using Kind = XEndpoint::Kind;

TEST(DisplayReach, AnXDisplayNameGivesThePlacesItsLibraryTries) {
    const std::vector<XEndpoint> local_12 = {{Kind::abstract_socket, "/tmp/.X11-unix/X12"},
                                             {Kind::socket_file, "/tmp/.X11-unix/X12"}};
    std::vector<XEndpoint> local_12_then_tcp = local_12;
    local_12_then_tcp.push_back({Kind::tcp, "localhost", 6012});
    const struct {
        const char* name;
        std::optional<std::vector<XEndpoint>> endpoints;
    } cases[] = {
        {":12", local_12_then_tcp},
        {":12.1", local_12_then_tcp},
        {"unix:12", local_12},
        {"unix/:12", local_12},
        {"localhost:10.0", std::vector<XEndpoint>{{Kind::tcp, "localhost", 6010}}},
        {"tcp/viewer.example:2", std::vector<XEndpoint>{{Kind::tcp, "viewer.example", 6002}}},
        {"[::1]:1", std::vector<XEndpoint>{{Kind::tcp, "::1", 6001}}},
        // A local display is a socket of any number; the library takes the port
        // as a 16-bit number, which wraps round above 59535.
        {":60000",
         std::vector<XEndpoint>{{Kind::abstract_socket, "/tmp/.X11-unix/X60000"},
                                {Kind::socket_file, "/tmp/.X11-unix/X60000"},
                                {Kind::tcp, "localhost", 464}}},
        {"unix:70000",
         std::vector<XEndpoint>{{Kind::abstract_socket, "/tmp/.X11-unix/X70000"},
                                {Kind::socket_file, "/tmp/.X11-unix/X70000"}}},
        {"localhost:60000", std::vector<XEndpoint>{{Kind::tcp, "localhost", 464}}},
        // Left to the library: a socket path, DECnet, other protocols, no number.
        {"/tmp/launch-a/org.x:0", std::nullopt},
        {"viewer::0", std::nullopt},
        {"decnet/viewer:0", std::nullopt},
        {"", std::nullopt},
        {"viewer", std::nullopt},
        {":", std::nullopt},
        {":x", std::nullopt},
        {":0.x", std::nullopt},
        {":-1", std::nullopt},
        {":99999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(x_endpoints(c.name), c.endpoints) << c.name;
}

TEST(DisplayReach, AnXDisplayAnswersOnlyWhileAServerTakesConnections) {
    test::SilentXDisplay display;
    EXPECT_EQ(x_display_answer(display.name()), Answer::silent);
    EXPECT_EQ(x_display_answer("localhost" + display.name()), Answer::silent);
    EXPECT_EQ(x_display_answer("viewer::0"), Answer::unknown);
    display.listen_on_tcp();
    EXPECT_EQ(x_display_answer(display.name()), Answer::answers);
    EXPECT_EQ(x_display_answer("127.0.0.1" + display.name()), Answer::answers);
}

// An X server that answers but lets in only clients with its cookie: the reply
// says so, in the server's words, as the toolkit would meet it.
TEST(DisplayReach, AnXServerTakesOnlyAClientWithItsCookieAndAnExistingScreen) {
    test::XvfbServer server(test::XvfbKind::cookie);
    if (!server.running()) GTEST_SKIP() << server.failure();
    const char* before = std::getenv("XAUTHORITY");
    const std::string kept = before != nullptr ? before : "";
    const auto reply_with = [&](const std::string& authority, const std::string& name) {
        ::setenv("XAUTHORITY", authority.c_str(), 1);
        return x_display_reply(name);
    };
    const XReply without = reply_with("/nonexistent", server.name());
    EXPECT_EQ(without.answer, Answer::refused);
    EXPECT_EQ(without.reason, "Authorization required, but no authorization protocol specified");
    EXPECT_EQ(reply_with(server.cookie_file(), server.name()).answer, Answer::answers);
    EXPECT_EQ(reply_with(server.cookie_file(), server.name() + ".0").answer, Answer::answers);
    // A form only the library reads is left to it, and reaches the server.
    EXPECT_EQ(reply_with(server.cookie_file(), ":+" + server.name().substr(1)).answer, Answer::answers);
    const XReply no_screen = reply_with(server.cookie_file(), server.name() + ".3");
    EXPECT_EQ(no_screen.answer, Answer::refused);
    EXPECT_EQ(no_screen.reason, "no such screen");
    // Nothing answers: the library is not asked.
    test::SilentXDisplay silent;
    EXPECT_EQ(reply_with("/nonexistent", silent.name()).answer, Answer::silent);
    if (before != nullptr) {
        ::setenv("XAUTHORITY", kept.c_str(), 1);
    } else {
        ::unsetenv("XAUTHORITY");
    }
}

// The forms the X client library cannot read are told as such before anything
// is tried; a form it reads but whose places are not known here is left to the
// library's own attempt, which reaches nothing for these.
TEST(DisplayReach, AnXDisplayNameItsLibraryCannotReadIsMalformed) {
    if (!x_client::display_name_readable(":0")) GTEST_SKIP() << "no X client library";
    for (const char* name : {"garbage", ":abc", "/tmp/.X11-unix/X0", ":0.x", ":"})
        EXPECT_EQ(x_display_reply(name).answer, Answer::malformed) << name;
    for (const char* name : {"viewer::0", "decnet/viewer:0", ":-1"})
        EXPECT_EQ(x_display_reply(name).answer, Answer::silent) << name;
    test::SilentXDisplay silent;
    EXPECT_EQ(x_display_reply(silent.name()).answer, Answer::silent);
}

XReplyOptions within(std::chrono::milliseconds reply, std::chrono::milliseconds retry = std::chrono::seconds(1)) {
    XReplyOptions options;
    options.limits.reply = reply;
    options.limits.retry = retry;
    return options;
}

// A server that takes the connection and never answers (a hung desktop, a dead
// forwarded display) holds the library for ever; the reply comes at the limit.
TEST(DisplayReach, AnXServerThatTakesTheConnectionButNeverAnswersDoesNotAnswer) {
    if (!x_client::display_name_readable(":0")) GTEST_SKIP() << "no X client library";
    test::SilentXDisplay display;
    display.listen_on_tcp();
    EXPECT_EQ(x_display_reply(display.name(), within(std::chrono::milliseconds(300))).answer, Answer::no_reply);
}

// A server that answers late is waited for until the limit: the waiting is told
// once, at its own time, and only where the answer has not come by then.
TEST(DisplayReach, ASlowXServerIsWaitedForUntilTheLimitAndTheWaitIsTold) {
    test::XvfbServer server;
    if (!server.running()) GTEST_SKIP() << server.failure();
    test::SilentXDisplay slow;
    slow.answer_late_through(server.socket_file(), 1500);
    test::SilentXDisplay mute;
    mute.listen_on_tcp();
    const struct {
        std::string name;
        Answer answer;
        int told;
    } cases[] = {
        {server.name(), Answer::answers, 0},
        {slow.name(), Answer::answers, 1},
        {mute.name(), Answer::no_reply, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int told = 0;
        XReplyOptions options = within(std::chrono::milliseconds(c.answer == Answer::no_reply ? 800 : 6000));
        options.limits.waiting_after = std::chrono::milliseconds(300);
        options.limits.on_waiting = [&told] { ++told; };
        EXPECT_EQ(x_display_reply(c.name, options).answer, c.answer);
        EXPECT_EQ(told, c.told);
    }
}

// A connection that meets a server's reset is closed during its setup without a
// word; made again, it gets in.
TEST(DisplayReach, AConnectionClosedDuringItsSetupIsMadeAgain) {
    test::XvfbServer server;
    if (!server.running()) GTEST_SKIP() << server.failure();
    test::SilentXDisplay once_more;
    once_more.reset_once_then_lead_to(server.socket_file());
    EXPECT_EQ(x_display_reply(once_more.name()).answer, Answer::answers);
    // Not made again, the closed one is a refusal without a reason.
    test::SilentXDisplay never_again;
    never_again.reset_once_then_lead_to(server.socket_file());
    const XReply refused = x_display_reply(never_again.name(), within(std::chrono::seconds(4), {}));
    EXPECT_EQ(refused.answer, Answer::refused);
    EXPECT_EQ(refused.reason, "");
}

bool appears_within_seconds(const std::filesystem::path& path, int seconds) {
    for (int tenth = 0; tenth < seconds * 10 && !std::filesystem::exists(path); ++tenth)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return std::filesystem::exists(path);
}

// A bare server resets when its last client leaves, and makes its socket file
// anew then: the file shows whether it has. The connection kept stands until it
// is dropped, so a client that comes meanwhile never meets a reset.
TEST(DisplayReach, AKeptConnectionStandsUntilItIsDropped) {
    test::XvfbServer server(test::XvfbKind::bare);
    if (!server.running()) GTEST_SKIP() << server.failure();
    std::filesystem::remove(server.socket_file());
    XReplyOptions keep;
    keep.keep_connection = true;
    XReply kept = x_display_reply(server.name(), keep);
    ASSERT_EQ(kept.answer, Answer::answers);
    EXPECT_TRUE(kept.connection.open());
    EXPECT_EQ(x_display_reply(server.name()).answer, Answer::answers);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(std::filesystem::exists(server.socket_file())) << "the server has reset";
    kept.connection = {};
    EXPECT_TRUE(appears_within_seconds(server.socket_file(), 10)) << "the server has not reset";
}

TEST(DisplayReach, AWaylandDisplayAnswersOnlyWhileItsCompositorListens) {
    test::TempDir runtime;
    const int live = test::bound_unix_socket(runtime / "wayland-live");
    ASSERT_EQ(::listen(live, 4), 0);
    // A compositor that ended without removing its socket.
    const int stale_compositor = test::bound_unix_socket(runtime / "wayland-stale");
    ASSERT_GE(stale_compositor, 0);
    ::close(stale_compositor);
    const std::string folder = runtime.path().string();

    EXPECT_EQ(wayland_display_answer("wayland-live", folder.c_str()), Answer::answers);
    EXPECT_EQ(wayland_display_answer((runtime / "wayland-live").string(), nullptr), Answer::answers);
    EXPECT_EQ(wayland_display_answer("wayland-live", nullptr), Answer::silent);
    EXPECT_EQ(wayland_display_answer("wayland-stale", folder.c_str()), Answer::silent);
    EXPECT_EQ(wayland_display_answer("wayland-gone", folder.c_str()), Answer::silent);
    EXPECT_EQ(wayland_display_answer((runtime / "wayland-gone").string(), folder.c_str()), Answer::silent);
    ::close(live);
}

}  // namespace
}  // namespace brellix::display_reach
