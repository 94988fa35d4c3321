#pragma once
// Widgets in one of the program's font files (the local text font, the
// monospaced font of list rows): the file is registered with Qt once per path.

#include <QFont>
#include <string>

namespace brellix {

// The font of the file at `path` with the given pixel size; when the file cannot
// be loaded, the application's font, or the system's fixed-pitch font for a
// `monospaced` one. A pixel size of 0 keeps the application's size.
QFont font_from_file(const std::string& path, int pixel_size = 0, bool monospaced = false);

}  // namespace brellix
