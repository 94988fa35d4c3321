#pragma once
// A message box the carrier views ask the window for: a title, a text and one or
// two buttons, each with what it does besides closing the box.

#include <functional>
#include <optional>
#include <string>

namespace brellix::carrierview {

struct BoxRequest {
    std::string title;
    std::string text;
    std::string button1_text = "OK";
    std::function<void()> action1;
    std::optional<std::string> button2_text;
    std::function<void()> action2;
};

// A box whose one button only closes it.
inline BoxRequest box_request(std::string title, std::string text, std::string button1_text = "OK") {
    BoxRequest box;
    box.title = std::move(title);
    box.text = std::move(text);
    box.button1_text = std::move(button1_text);
    return box;
}

}  // namespace brellix::carrierview
