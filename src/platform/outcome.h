#pragma once
// The result of an operation that fails for ordinary reasons: either a value or a
// message meant to be shown to the user unchanged. Never thrown.

#include <optional>
#include <string>
#include <utility>

namespace brellix {

template <typename T>
class Outcome {
public:
    static Outcome success(T value) { return Outcome(std::move(value)); }
    static Outcome failure(std::string message) { return Outcome(std::move(message), 0); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const std::string& message() const { return message_; }

private:
    explicit Outcome(T value) : value_(std::move(value)) {}
    Outcome(std::string message, int) : message_(std::move(message)) {}

    std::optional<T> value_;
    std::string message_;
};

// An operation that has nothing to return when it succeeds.
struct Done {};
using Status = Outcome<Done>;
inline Status succeeded() { return Status::success(Done{}); }
inline Status failed(std::string message) { return Status::failure(std::move(message)); }

}  // namespace brellix
