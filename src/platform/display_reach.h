#pragma once
// Whether a display server named in the environment answers a connection, tried
// where the X and Wayland client libraries would connect. A stale name (a server
// that has ended, the forwarded display of an ssh session that dropped) answers
// nothing, and an X server may answer but turn the client away (no cookie for
// it); the toolkit would abort on either, and wait for ever on a server that
// takes the connection but never answers.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/x_client.h"

namespace brellix::display_reach {

enum class Answer {
    answers,
    silent,     // nothing takes the connection
    no_reply,   // the connection is taken, but the server does not answer it
    refused,    // the server answers but does not take this client
    malformed,  // the client library cannot read the display name
    unknown,    // a form this does not try: the client library is left to judge
};

// One place an X client library tries for a display, in the order it tries them.
struct XEndpoint {
    enum class Kind { abstract_socket, socket_file, tcp };
    Kind kind;
    std::string address;  // the socket's name or path; the host for tcp
    int port = 0;         // tcp only
    bool operator==(const XEndpoint&) const = default;
};

// The places of an X display name, [protocol/][host]:number[.screen]. Nothing
// for a form left to the library (a socket path, a DECnet name, a protocol other
// than unix, tcp, inet and inet6).
std::optional<std::vector<XEndpoint>> x_endpoints(std::string_view display_name);

// Whether the X display of DISPLAY answers. A network host that has not taken
// the connection within `tcp_seconds` counts as silent.
Answer x_display_answer(std::string_view display_name, int tcp_seconds = 10);

struct XReply {
    Answer answer = Answer::unknown;
    std::string reason;  // refused: the server's words, where it gave any
    // answers: the connection made, where asked to keep it.
    x_client::XConnection connection;
};
struct XReplyOptions {
    bool keep_connection = false;
    int tcp_seconds = 10;
    // A server that has not answered within `limits.reply` does not answer.
    x_client::AttemptLimits limits;
};
// Whether the X display of DISPLAY takes this client: a name the X client library
// cannot read is malformed; where its socket answers, the library connects as the
// toolkit's would, with the authorisation of XAUTHORITY (or ~/.Xauthority). The
// library's own message on standard error becomes the reason instead. Without the
// library the answer of the socket stands. A form whose places x_endpoints does
// not know is left to the library's attempt: a connection failed without a word
// is silent there.
XReply x_display_reply(std::string_view display_name, const XReplyOptions& options = {});

// Whether the Wayland display of WAYLAND_DISPLAY answers: a socket name in
// `runtime_folder` (XDG_RUNTIME_DIR, none when unset), or an absolute path.
Answer wayland_display_answer(std::string_view display_name, const char* runtime_folder);

}  // namespace brellix::display_reach
