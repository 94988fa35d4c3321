#include "platform/text_case.h"

#include <QString>

namespace brellix {

std::string upper_case_text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUpper().toStdString();
}

}  // namespace brellix
