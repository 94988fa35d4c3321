#pragma once
// The data file named on the command line, made absolute against the folder the
// program was started in, so that a bare "night.brx" names the file beside the
// user and its folder can be checked for write access.

#include <string>
#include <string_view>

namespace brellix::app {

std::string absolute_start_file(std::string_view typed, std::string_view current_folder);

}  // namespace brellix::app
