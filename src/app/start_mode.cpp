#include "app/start_mode.h"

#include <algorithm>

namespace brellix {

StartMode choose_start_mode(const std::vector<std::string>& arguments) {
    StartMode mode;
    if (arguments.empty()) return mode;
    std::string first = arguments.front();
    std::transform(first.begin(), first.end(), first.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    if (first.ends_with(".brx")) {
        mode.start_file = arguments.front();
    } else if (first == "--nostart") {
        mode.nostart = true;
    } else {
        mode.kind = StartMode::Kind::batch;
        mode.batch_tasks = arguments;
    }
    return mode;
}

}  // namespace brellix
