/*
 * Turns the build number text into a number, a display text and a release flag, with one fixed
 * development result for text that is absent or does not parse. The accessors at the end share a
 * single value computed from the built-in text.
 */
#include "platform/version.h"

#include "platform/number_text.h"
#include "platform/svnversion.h"

namespace brellix::version {

VersionInfo version_from_build_text(std::optional<std::string_view> build_text) {
    const VersionInfo development{kDevelopmentBuild, std::string(kDevelopmentVersion), false};
    if (!build_text) return development;
    std::string_view text = *build_text;
    const bool negative = !text.empty() && text.front() == '-';
    // parse_digits gets the text without its sign, while the display text keeps it: "-12" gives
    // build -12 and "rev. -12".
    if (negative || (!text.empty() && text.front() == '+')) text.remove_prefix(1);
    const auto digits = parse_digits(text);
    if (!digits) return development;
    const std::int64_t build = negative ? -*digits : *digits;
    return VersionInfo{build, "rev. " + std::string(*build_text), true};
}

const VersionInfo& current() {
    static const VersionInfo info = version_from_build_text(svnversion::version);
    return info;
}

std::int64_t program_build() { return current().program_build; }
const std::string& program_version() { return current().program_version; }
bool is_release() { return current().is_release; }

}  // namespace brellix::version
