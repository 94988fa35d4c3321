#pragma once
// The messages of the worker queues: a payload ("DATA"), a failure text
// ("ERROR") or the end of the work ("END"), as one std::variant. A worker takes
// data messages until the first message of another kind (an end in practice),
// which it passes on to its output queue before it returns, so the owner sees that
// the worker is through. The words are only what reports and logs call the kinds.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace brellix {

namespace message_tag {
inline constexpr std::string_view DATA = "DATA";
inline constexpr std::string_view ERROR = "ERROR";
inline constexpr std::string_view END = "END";
}  // namespace message_tag

struct WorkerError {
    std::string text;
};
struct WorkerEnd {};

template <typename Payload>
class WorkerMessage {
public:
    using Content = std::variant<Payload, WorkerError, WorkerEnd>;

    static WorkerMessage data_message(Payload payload) { return WorkerMessage(std::in_place_index<0>, std::move(payload)); }
    static WorkerMessage error_message(std::string error_text) {
        return WorkerMessage(std::in_place_index<1>, WorkerError{std::move(error_text)});
    }
    static WorkerMessage end_message() { return WorkerMessage(std::in_place_index<2>); }

    // An error or end message carried over to a queue of another payload: how a
    // worker hands on the message that ended it. A data message cannot be.
    template <typename Other>
    static WorkerMessage forwarded(const WorkerMessage<Other>& message) {
        if (const WorkerError* error = message.error()) return error_message(error->text);
        return end_message();
    }

    bool is_data() const { return content_.index() == 0; }
    bool is_error() const { return content_.index() == 1; }
    bool is_end() const { return content_.index() == 2; }

    // The payload of a data message, null otherwise.
    Payload* data() { return std::get_if<0>(&content_); }
    const Payload* data() const { return std::get_if<0>(&content_); }
    const WorkerError* error() const { return std::get_if<1>(&content_); }
    // The failure text of an error message, empty otherwise.
    std::string_view error_text() const { return is_error() ? std::string_view(error()->text) : std::string_view(); }

    // "DATA", "ERROR" or "END", for reports.
    std::string_view tag() const {
        return is_data() ? message_tag::DATA : is_error() ? message_tag::ERROR : message_tag::END;
    }

    Content& content() { return content_; }
    const Content& content() const { return content_; }

private:
    // The content is built in place: moving a variant made for the purpose would
    // only copy it once more.
    template <std::size_t Index, typename... Args>
    explicit WorkerMessage(std::in_place_index_t<Index> index, Args&&... args)
        : content_(index, std::forward<Args>(args)...) {}

    Content content_;
};

}  // namespace brellix
