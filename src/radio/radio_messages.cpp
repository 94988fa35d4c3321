#include "radio/radio_messages.h"

namespace brellix::radio_text {

std::string file_not_found(const std::string& path) { return "File " + path + " not found."; }

}  // namespace brellix::radio_text
