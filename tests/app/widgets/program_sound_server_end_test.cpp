// The program's end beside a sound server that takes connections and never
// answers (hung, or stopped with SIGSTOP): the audio library's owner sits in a
// call that the client library gives half a minute or more, and the program
// still ends at once, with its stores written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace brellix::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A listening socket that never accepts: the kernel completes each connection
// and takes what the client sends, and no answer ever comes.
class SilentServer {
public:
    explicit SilentServer(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.string().copy(address.sun_path, sizeof(address.sun_path) - 1);
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                 ::listen(fd_, 64) == 0;
    }
    ~SilentServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    bool bound() const { return bound_; }
    // A client has connected (and waits for its answer).
    bool called() const {
        pollfd waiting{fd_, POLLIN, 0};
        return ::poll(&waiting, 1, 0) == 1;
    }

private:
    int fd_;
    bool bound_ = false;
};

bool pulse_plugin_installed() {
    for (const char* folder : {"/usr/lib/x86_64-linux-gnu/alsa-lib", "/usr/lib/aarch64-linux-gnu/alsa-lib",
                               "/usr/lib/alsa-lib", "/usr/lib64/alsa-lib"})
        if (fs::exists(fs::path(folder) / "libasound_module_pcm_pulse.so")) return true;
    return false;
}

// Runs the program on a data file with ALSA's default device behind `alsa_config`
// (whose "@SOCKET@" names the silent server), asks it to end once the data file is
// read and the library has called the server, and checks that it ended within 3 s.
void expect_quick_end_beside_a_silent_server(const std::string& alsa_config) {
    test::TempDir home;
    const fs::path socket = home / "server";
    SilentServer server(socket);
    ASSERT_TRUE(server.bound()) << socket;
    std::string config = alsa_config;
    for (auto at = config.find("@SOCKET@"); at != std::string::npos; at = config.find("@SOCKET@"))
        config.replace(at, 8, socket.string());
    test::write_file(home / "alsa.conf", config);
    const fs::path data_file = home / "night.brx";
    fs::copy_file(fs::path(BRELLIX_SOURCE_TEST_DATA) / "model/current_f10k_known1.brx", data_file);

    const auto result = test::run_child_when(
        {test::own_program_folder() + "/brellix", data_file.string()},
        {{"HOME", home.path().string()},
         {"QT_QPA_PLATFORM", "offscreen"},
         {"BRELLIXDEBUG", "1"},
         {"ALSA_CONFIG_PATH", (home / "alsa.conf").string()}},
        // The data file is being read (its recordings looked for) and the library
        // waits for the server.
        [&server](const std::string& output) {
            return output.find("recordings located") != std::string::npos && server.called();
        },
        60, 10);
    ASSERT_TRUE(result.text_seen) << "the audio library never called the server\n" << result.standard_output;
    ASSERT_TRUE(result.end_after_request.has_value()) << "still running 10 s after the request\n"
                                                      << result.standard_output;
    EXPECT_LT(*result.end_after_request, 3s) << result.standard_output;
    EXPECT_EQ(result.exit_code, 0) << result.standard_output;
    // Written on the way: the preferences with the window's size, and the data
    // file's viewing state.
    EXPECT_NE(test::read_file(home / ".brellix/preferences.py").find("preferences['win_size']"), std::string::npos);
    EXPECT_TRUE(fs::exists(home / "night.bri"));
}

// ALSA's own client of a sound server on a socket: it waits for the answer
// without any time-out.
TEST(ProgramEndBesideASilentSoundServer, AnAlsaServerSocket) {
    expect_quick_end_beside_a_silent_server(
        "pcm.!default { type shm; server silent; pcm \"default\" }\n"
        "server.silent { socket \"@SOCKET@\"; host \"localhost\" }\n");
}

// PulseAudio's client (as PipeWire's desktops have it too): half a minute per
// device the library looks at.
TEST(ProgramEndBesideASilentSoundServer, APulseAudioServer) {
    if (!pulse_plugin_installed())
        GTEST_SKIP() << "ALSA's PulseAudio plugin is not installed (libasound2-plugins, scripts/setup.sh --benchmarks)";
    expect_quick_end_beside_a_silent_server(
        "pcm.!default { type pulse; server \"unix:@SOCKET@\" }\n"
        "ctl.!default { type pulse; server \"unix:@SOCKET@\" }\n");
}

}  // namespace
}  // namespace brellix::app
