#pragma once
// Letter case of whole texts by the Unicode default full case mapping, the same in
// every locale ("straße" -> "STRASSE", "İ" -> "i̇").

#include <string>
#include <string_view>

namespace brellix {

// `text` is UTF-8; so is the result. Bytes that are no UTF-8 stay as they are.
std::string upper_case_text(std::string_view text);
std::string lower_case_text(std::string_view text);

}  // namespace brellix
