/*
 * Holds one digit's field to the accepted items and gathers what the widget must do about a
 * change. Typed, stepped and programmed texts end in the same rule, which may write the field
 * again and so run once more on the corrected text. The nested runs share one effects object,
 * passed down by reference.
 */
#include "logbook/sinpo_digit.h"

#include <algorithm>
#include <cmath>

#include "logbook/text_rules.h"

namespace brellix {

namespace {

constexpr int kItemCount = static_cast<int>(std::size(SinpoDigit::items));

int index_of(std::string_view text) {
    const auto* found = std::find(std::begin(SinpoDigit::items), std::end(SinpoDigit::items), text);
    return found == std::end(SinpoDigit::items) ? -1 : static_cast<int>(found - std::begin(SinpoDigit::items));
}

}  // namespace

SinpoDigit::Effects SinpoDigit::on_text(std::string_view text) {
    Effects effects;
    field_ = std::string(text);
    text_rule(field_, effects);
    return effects;
}

void SinpoDigit::write_field(std::string_view text, Effects& effects) {
    // An equal text stops here, which ends the recursion between writing the field and its rule.
    if (field_ == text) return;
    field_ = std::string(text);
    text_rule(field_, effects);
}

void SinpoDigit::text_rule(std::string_view typed, Effects& effects) {
    // A copy, because `typed` views `field_` and write_field() replaces that string.
    std::string text(typed);
    if (character_count(text) > 1) {
        // Only the last character stays; writing it back runs this rule for it first.
        const std::size_t count = character_count(text);
        text = std::string(std::string_view(text).substr(first_characters(text, count - 1).size()));
        write_field(text, effects);
    }
    if (index_of(text) < 0) {
        write_field("-", effects);
        effects.select_all = true;
        return;
    }
    if (has_next_) {
        if (enable_next_focus_) effects.focus_next = true;
        enable_next_focus_ = true;
    }
}

SinpoDigit::Effects SinpoDigit::on_change(int value) {
    Effects effects;
    // Switches the hand-over off for the rule run that this step causes; with a successor the rule
    // switches it on again.
    enable_next_focus_ = false;
    choice_ = std::max(0, index_of(field_));
    choice_ += value;
    // Wraps by one whole round: "5" with +1 gives 6 - 6 = 0, "-" with -1 gives -1 + 6 = 5.
    if (choice_ < 0 || choice_ >= kItemCount) choice_ -= value * kItemCount;
    write_field(items[static_cast<std::size_t>(choice_)], effects);
    // A digit without a successor never re-arms the hand-over in the rule.
    enable_next_focus_ = true;
    text_ = field_;
    return effects;
}

SinpoDigit::Effects SinpoDigit::set_text(std::string_view text) {
    Effects effects;
    text_ = std::string(text);
    write_field(text, effects);
    return effects;
}

std::string SinpoDigit::get_text() const { return std::string(trim_spaces(field_)); }

EditorPosition clamp_editor_position(double x, double y, double window_width, double window_height,
                                     double editor_width, double editor_height) {
    // The lower bound is applied last so that it wins in a small window: a room of 300 - 400 =
    // -100 gives 0.
    const auto clamp_axis = [](double value, double room) {
        return static_cast<int>(std::trunc(std::max(0.0, std::min(room, value))));
    };
    return EditorPosition{clamp_axis(x, window_width - editor_width), clamp_axis(y, window_height - editor_height)};
}

}  // namespace brellix
