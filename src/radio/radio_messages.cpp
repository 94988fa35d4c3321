/*
 * Builds report sentences around a path, which goes in as given, unquoted.
 */
#include "radio/radio_messages.h"

namespace brellix::radio_text {

std::string file_not_found(const std::string& path) { return "File " + path + " not found."; }
std::string recording_not_read(const std::string& path, const std::string& why) {
    // The full stop is added here: a `why` ending in one would show two.
    return "File " + path + " could not be read: " + why + ".";
}

}  // namespace brellix::radio_text
