#pragma once
// The few inline markup tags the window's texts use ([b], [size=N], [size=Ndp])
// turned into the rich text the widgets show. Everything else is plain text.

#include <string>
#include <optional>
#include <string_view>

namespace brellix::app {

// "[size=24dp]Brellix[/size]" -> "<span style=\"font-size:24px\">Brellix</span>"
// at density 1. Unclosed tags are left open, as the markup allows. Line breaks
// become <br>.
std::string markup_to_rich_text(std::string_view markup);

}  // namespace brellix::app
