#pragma once
// The crash report window: the last thing the program shows when it cannot go
// on. A top-level window of its own with the report in a read-only field and one
// button, "Copy to clipboard", that copies the whole report. It works before the
// main window exists: without a GUI application it creates one.

#include <functional>
#include <string>
#include <string_view>

#include <QWidget>

#include "platform/service_addresses.h"

class QPlainTextEdit;
class QPushButton;

namespace brellix::crash_notifier {

// The apology, the request to send the report to the support address, 52
// hyphens, "Brellix " + program version, then `text` unchanged.
std::string crash_report(std::string_view text, std::string_view support_address = kSupportEmailAddress);

class CrashNotifierApp : public QWidget {
public:
    explicit CrashNotifierApp(QWidget* parent = nullptr);

    // Replaces the report by the header lines followed by `text`.
    void set_text(std::string_view text, std::string_view support_address = kSupportEmailAddress);
    const std::string& text() const { return text_; }
    // Puts the report into the field and shows its beginning.
    void update_window();
    void on_copy_to_clipboard();

    QPlainTextEdit* text_widget() const { return text_widget_; }
    QPushButton* copy_button() const { return copy_button_; }

    // Called once when the window is closed.
    void set_on_closed(std::function<void()> on_closed) { on_closed_ = std::move(on_closed); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::string text_;
    QPlainTextEdit* text_widget_ = nullptr;
    QPushButton* copy_button_ = nullptr;
    std::function<void()> on_closed_;
};

// Shows the report for `text` and returns when the user has closed the window.
// `on_shown` (for tests) runs once inside the window's event loop. Without a GUI
// application (only a non-GUI one exists) the report goes to standard error.
void run(std::string_view text, const std::function<void(CrashNotifierApp&)>& on_shown = {});

}  // namespace brellix::crash_notifier
