#include "logbook/widgets/panel_row_fitter.h"

#include <QFontMetrics>

namespace brellix {

LogRowList::Fitter panel_row_fitter(const QFont& font,
                                    std::function<const LogbookPanelRowParts*(std::size_t row)> parts_of) {
    return [metrics = QFontMetrics(font), parts_of = std::move(parts_of)](std::size_t row, int width) {
        const LogbookPanelRowParts* parts = parts_of(row);
        if (parts == nullptr) return QString();
        const std::string text = fitted_panel_row_text(*parts, width, [&metrics](std::string_view part) {
            return metrics.horizontalAdvance(QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size())));
        });
        return QString::fromStdString(text);
    };
}

}  // namespace brellix
