/*
 * Loads each font file through Qt on its first request and keeps the family name, empty on
 * failure, in a static map that later calls read.
 */
#include "view/widgets/font_files.h"

#include <QApplication>
#include <QFontDatabase>
#include <map>

namespace brellix {

QFont font_from_file(const std::string& path, int pixel_size, bool monospaced) {
    // Family per path; an empty family marks a file that could not be loaded.
    static std::map<std::string, QString> families;
    // A failed path stays in the map too, so the file is not tried again while the program runs.
    auto found = families.find(path);
    if (found == families.end()) {
        QString family;
        const int id = QFontDatabase::addApplicationFont(QString::fromStdString(path));
        if (id >= 0) {
            const QStringList loaded = QFontDatabase::applicationFontFamilies(id);
            if (!loaded.isEmpty()) family = loaded.front();
        }
        found = families.emplace(path, family).first;
    }
    // A loaded file takes the application font's other attributes and replaces the family only.
    QFont font = monospaced && found->second.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                                        : QApplication::font();
    if (!found->second.isEmpty()) font.setFamily(found->second);
    if (pixel_size > 0) font.setPixelSize(pixel_size);
    return font;
}

}  // namespace brellix
