#pragma once
// Build number, version text and release flag of this build.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brellix::version {

struct VersionInfo {
    std::int64_t program_build;
    std::string program_version;
    bool is_release;
};

inline constexpr std::int64_t kDevelopmentBuild = 999999999;
inline constexpr std::string_view kDevelopmentVersion = "development version";

// The values for a given build number text; a missing or malformed one gives the
// development values.
VersionInfo version_from_build_text(std::optional<std::string_view> build_text);

// The values of this build, fixed at first use.
const VersionInfo& current();

std::int64_t program_build();
const std::string& program_version();
bool is_release();

}  // namespace brellix::version
