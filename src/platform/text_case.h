#pragma once
// Letter case of whole texts by the Unicode default full case mapping, the same in
// every locale ("straße" -> "STRASSE").

#include <string>
#include <string_view>

namespace brellix {

// `text` is UTF-8; so is the result.
std::string upper_case_text(std::string_view text);

}  // namespace brellix
