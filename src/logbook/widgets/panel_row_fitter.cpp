#include "logbook/widgets/panel_row_fitter.h"

#include <QFontMetricsF>

namespace brellix {

LogRowList::Fitter panel_row_fitter(const QFont& font,
                                    std::function<const LogbookPanelRowParts*(std::size_t row)> parts_of) {
    // Exact widths, as the list compares them when it cuts a row: a rounded one
    // may let a row pass that the list then cuts in its date.
    PanelRowFitting fitting([metrics = QFontMetricsF(font)](std::string_view part) {
        return metrics.horizontalAdvance(QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size())));
    });
    return [fitting = std::move(fitting), parts_of = std::move(parts_of)](std::size_t row, int width) {
        const LogbookPanelRowParts* parts = parts_of(row);
        if (parts == nullptr) return QString();
        // The list keeps a cut row's characters only while they and its ellipsis
        // are narrower than the list, so a date that ended at the very edge would
        // lose its last digit: the room ends half a 64th of a pixel (the unit of
        // the font's widths) short of it. A whole row that ends at the edge keeps
        // its column all the same, its SINPO and details being wider than an ellipsis.
        return QString::fromStdString(fitting.fitted(*parts, width - 1.0 / 128));
    };
}

}  // namespace brellix
