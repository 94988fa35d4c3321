#pragma once
// Settings that point the version check at a loopback server, with short
// time-outs.

#include <chrono>
#include <string>

#include "platform/version_check.h"

namespace brellix::test {

inline UpdateCheckSettings loopback_update_check(const std::string& host) {
    UpdateCheckSettings settings;
    settings.scheme = "http";
    settings.host = host;
    settings.os_name = "Linux";
    settings.connect_timeout = std::chrono::seconds(2);
    settings.read_timeout = std::chrono::seconds(2);
    return settings;
}

}  // namespace brellix::test
