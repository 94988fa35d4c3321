#include "app/start_mode.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/number_text.h"
#include "platform/real_bounds.h"

namespace brellix::app {

namespace {
std::string lower_case(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}
}  // namespace

StartMode choose_start_mode(const std::vector<std::string>& arguments) {
    StartMode mode;
    if (arguments.empty()) return mode;
    const std::string first = lower_case(arguments.front());
    if (first.ends_with(".brx")) {
        mode.start_file = arguments.front();
    } else if (first == "--nostart") {
        mode.nostart = true;
    } else {
        mode.kind = StartMode::Kind::Batch;
        mode.batch_arguments = arguments;
    }
    return mode;
}

std::optional<double> display_density_from_scaling(std::string_view scaling) {
    if (scaling == "auto") return std::nullopt;
    const auto value = parse_real(scaling);
    if (!value || !is_within(*value, kLeastDisplayDensity, kMostDisplayDensity)) return std::nullopt;
    return *value;
}

}  // namespace brellix::app
