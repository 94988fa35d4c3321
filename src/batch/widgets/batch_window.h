#pragma once
// The batch processor's window: a read-only log above a full-width "Cancel"
// button of 30 pixels, titled "Brellix <version> - Batch Processor". It shows
// what the task loop logs and forwards the button and the window's close.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include <QWidget>
#include <nlohmann/json.hpp>

#include "analysis/import_run.h"

class QPlainTextEdit;
class QPushButton;

namespace brellix {

class BatchWindow final : public QWidget {
public:
    BatchWindow();

    // Appends one log entry, on a new line unless it is the first.
    void append_entry(const std::string& entry);
    std::string log_text() const;

    // Called on the button's press, and once when the window closes however that
    // happens (the program, or the window system).
    std::function<void()> on_cancel;
    std::function<void()> on_close;

    QPushButton* button() const { return button_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPlainTextEdit* text_window_;
    QPushButton* button_;
    bool closing_ = false;
};

// Runs the import tasks in the batch window until it closes; a QApplication must
// exist. Each log entry is also written to the standard output, so unattended
// runs leave a record. `read_preference` gives the stored preference of a key, or
// nothing; `make_import` makes each task's import; `start_notes` are logged after
// the start lines. A termination request (SIGTERM, SIGINT, SIGHUP) ends the batch
// as the window's close does, logged. Returns the exit status
// (BatchProcessor::exit_code).
int run_batch_processor(std::function<std::optional<nlohmann::ordered_json>(std::string_view key)> read_preference,
                        std::vector<std::string> tasks, ImportRunFactory make_import,
                        std::vector<std::string> start_notes = {});

}  // namespace brellix
