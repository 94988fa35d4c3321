#pragma once
// Qt fonts from the program's font files (platform/osapi_fontname.h).

#include <QFont>
#include <string>

namespace brellix {

// The font of a TrueType file at a pixel size; the system's font of that kind
// when the file cannot be loaded.
QFont font_from_file(const std::string& file, int pixel_size, bool fixed_pitch);

// The monospaced font of list rows, and the font of text the user typed.
QFont fixed_row_font(int pixel_size);
QFont local_text_font(int pixel_size);

}  // namespace brellix
