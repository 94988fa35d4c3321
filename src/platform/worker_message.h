#pragma once
// The messages of the worker queues: a tag word and, depending on the tag, a
// payload ("DATA") or a text ("ERROR"). A worker takes "DATA" messages until the
// first message with another tag ("END" in practice), which it puts back on its
// output queue before it returns, so the owner sees that the worker is through.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace brellix {

namespace message_tag {
inline constexpr std::string_view DATA = "DATA";
inline constexpr std::string_view ERROR = "ERROR";
inline constexpr std::string_view END = "END";
}  // namespace message_tag

template <typename Payload>
struct TaggedMessage {
    std::string tag;
    std::optional<Payload> data;  // with "DATA"
    std::string text;             // with "ERROR"

    static TaggedMessage data_message(Payload payload) {
        return TaggedMessage{std::string(message_tag::DATA), std::move(payload), {}};
    }
    static TaggedMessage error_message(std::string error_text) {
        return TaggedMessage{std::string(message_tag::ERROR), std::nullopt, std::move(error_text)};
    }
    static TaggedMessage end_message() { return TaggedMessage{std::string(message_tag::END), std::nullopt, {}}; }

    // The same tag and text on a queue of another payload type: how a worker hands
    // back the message that ended it.
    template <typename Other>
    static TaggedMessage retagged(const TaggedMessage<Other>& message) {
        return TaggedMessage{message.tag, std::nullopt, message.text};
    }

    bool is(std::string_view wanted_tag) const { return tag == wanted_tag; }
    bool is_data() const { return is(message_tag::DATA); }
    bool is_error() const { return is(message_tag::ERROR); }
    bool is_end() const { return is(message_tag::END); }
};

}  // namespace brellix
