#pragma once
// One digit of the SINPO code in the log editor, without widgets: a one-character
// field that accepts "-" (no value) or "1" to "5", keeps only the last character
// typed, hands the focus to the next digit after an accepted entry, and steps
// through its values with "+" and "-" (wrapping around) without moving the focus.
//
// The widget tells the digit every change of its field's text and then shows
// what the digit asks for: the field's text, its text selected, the focus handed
// to the next digit (which the widget does 0.1 s later).

#include <string>
#include <string_view>

namespace brellix {

class SinpoDigit {
public:
    // The accepted texts, in step order.
    static constexpr std::string_view items[] = {"-", "1", "2", "3", "4", "5"};

    // What the field must do after a change.
    struct Effects {
        bool select_all = false;
        bool focus_next = false;
    };

    explicit SinpoDigit(bool has_next = false) : has_next_(has_next) {}
    void set_has_next(bool has_next) { has_next_ = has_next; }

    // The field's text changed to `text` (typed, or written by the program).
    Effects on_text(std::string_view text);
    // "+" (1) or "-" (-1).
    Effects on_change(int value);
    // Writes a value as the program does; the text rule applies to it.
    Effects set_text(std::string_view text);

    const std::string& field() const { return field_; }
    // The field's text without surrounding blanks.
    std::string get_text() const;
    const std::string& text() const { return text_; }

private:
    // Writing the field runs the text rule again, but only when the text changes.
    void write_field(std::string_view text, Effects& effects);
    void text_rule(std::string_view text, Effects& effects);

    bool has_next_;
    std::string field_ = "-";
    std::string text_ = "-";
    int choice_ = 0;
    bool enable_next_focus_ = true;
};

// A step label ("+" or "-") steps once per press: a second press before the
// release does nothing.
class StepLabelPress {
public:
    // Answers whether this press steps (and is taken).
    bool touch_down(bool inside) {
        if (armed_) return false;
        armed_ = true;
        return inside;
    }
    void touch_up() { armed_ = false; }

private:
    bool armed_ = false;
};

struct EditorPosition {
    int x = 0;
    int y = 0;
    bool operator==(const EditorPosition&) const = default;
};

// The editor's corner kept inside the window (`window_*`, `editor_*` in
// pixels), each coordinate cut to a whole number; 0 where the window is smaller.
EditorPosition clamp_editor_position(double x, double y, double window_width, double window_height,
                                     double editor_width, double editor_height);

// Dragging the editor by its title strip: the offset is measured from where the
// drag began, so the grabbed point stays under the pointer.
class TitleDrag {
public:
    // Answers whether the press starts a drag (it lies inside the strip).
    bool touch_down(bool inside, double x, double y, EditorPosition editor) {
        dragging_ = inside;
        if (inside) {
            start_x_ = x;
            start_y_ = y;
            editor_start_ = editor;
        }
        return inside;
    }
    // Where the editor is asked to move for a pointer at (x, y); call only while dragging.
    std::pair<double, double> target(double x, double y) const {
        return {editor_start_.x + x - start_x_, editor_start_.y + y - start_y_};
    }
    void touch_up() { dragging_ = false; }
    bool dragging() const { return dragging_; }

private:
    bool dragging_ = false;
    double start_x_ = 0, start_y_ = 0;
    EditorPosition editor_start_;
};

}  // namespace brellix
