#pragma once
// Sets the process's local time zone to a POSIX rule (e.g. "XXX-2" for UTC+2, or
// "CET-1CEST,M3.5.0,M10.5.0/3") for the life of the object, without zone files.

#include <optional>
#include <string>

namespace brellix::test {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const std::string& posix_rule);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

}  // namespace brellix::test
