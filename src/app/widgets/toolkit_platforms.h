#pragma once
// The platforms this program's Qt can start on.

#include <string>
#include <vector>

namespace brellix::app {

// The names QT_QPA_PLATFORM may choose, in lower case and in order: the keys of the
// platform plugins where Qt looks for them (QT_QPA_PLATFORM_PLUGIN_PATH, the
// "platforms" folders of its library paths) and of those linked in, read from
// the plugins' meta data without loading them. Empty where none is found.
std::vector<std::string> toolkit_platforms();

}  // namespace brellix::app
