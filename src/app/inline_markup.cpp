/*
 * Converts the markup in one pass from left to right. A recognised tag is replaced as a whole; all
 * other characters go through append_escaped() one at a time, so HTML characters in a text show as
 * themselves and do not act as rich text.
 */
#include "app/inline_markup.h"

#include "view/display_density.h"
#include "platform/number_text.h"

namespace brellix::app {

namespace {
void append_escaped(std::string& out, char c) {
    switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "<br>"; break;
        default: out += c;
    }
}

// The pixel size of a [size=...] value, or nothing when it is no size.
std::optional<double> size_in_pixels(std::string_view value) {
    bool in_dp = false;
    // The unit is cut off first so that parse_real() gets the bare number; only "dp" is scaled by
    // the density, while "px" and no unit both mean pixels.
    if (value.ends_with("dp")) {
        in_dp = true;
        value.remove_suffix(2);
    } else if (value.ends_with("px")) {
        value.remove_suffix(2);
    }
    const auto number = parse_real(value);
    if (!number || *number <= 0) return std::nullopt;
    return in_dp ? dp(*number) : *number;
}
}  // namespace

std::string markup_to_rich_text(std::string_view markup) {
    std::string out;
    std::size_t i = 0;
    while (i < markup.size()) {
        if (markup[i] == '[') {
            // The nearest bracket ends the tag: in "[x [b]" the first try reads "x [b", which is
            // unknown, so only its "[" is copied and the scan still finds "[b]" later.
            const auto close = markup.find(']', i);
            if (close != std::string_view::npos) {
                const std::string_view tag = markup.substr(i + 1, close - i - 1);
                std::string replacement;
                if (tag == "b") replacement = "<b>";
                else if (tag == "/b") replacement = "</b>";
                else if (tag == "/size") replacement = "</span>";
                else if (tag.starts_with("size=")) {
                    // The size is cut to whole pixels, 12.8 to 12. A value that is no size leaves
                    // the replacement empty, and the tag then shows as plain text.
                    if (const auto px = size_in_pixels(tag.substr(5)))
                        replacement = "<span style=\"font-size:" + integer_text(static_cast<std::int64_t>(*px)) + "px\">";
                }
                if (!replacement.empty()) {
                    out += replacement;
                    i = close + 1;
                    continue;
                }
            }
        }
        append_escaped(out, markup[i]);
        ++i;
    }
    return out;
}

}  // namespace brellix::app
