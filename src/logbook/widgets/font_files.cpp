/*
 * Turns font files into Qt fonts through one cache of family names, with the system's font
 * standing in for a file that yields no family.
 */
#include "logbook/widgets/font_files.h"

#include <QFontDatabase>
#include <QStringList>
#include <map>

#include "platform/osapi_fontname.h"

namespace brellix {

QFont font_from_file(const std::string& file, int pixel_size, bool fixed_pitch) {
    // Each file is registered once per run.
    static std::map<std::string, QString> families;
    auto found = families.find(file);
    if (found == families.end()) {
        const int id = QFontDatabase::addApplicationFont(QString::fromStdString(file));
        const QStringList loaded = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        // A failed file is remembered too, as an empty name, so later calls go straight to the
        // system's font without loading it again.
        found = families.emplace(file, loaded.isEmpty() ? QString() : loaded.front()).first;
    }
    QFont font = found->second.isEmpty()
                     ? QFontDatabase::systemFont(fixed_pitch ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont)
                     : QFont(found->second);
    // Size and pitch are set on the new font; the cache holds names alone, so one entry serves
    // every size.
    font.setPixelSize(pixel_size);
    if (fixed_pitch) font.setFixedPitch(true);
    return font;
}

QFont fixed_row_font(int pixel_size) { return font_from_file(get_fixed_font_name(), pixel_size, true); }

QFont local_text_font(int pixel_size) { return font_from_file(get_local_text_font(), pixel_size, false); }

}  // namespace brellix
