/*
 * Shows the batch log in a window and ties that window to the processor that runs the tasks.
 * run_batch_processor builds both, lets the processor write to the window and close it through
 * callbacks, and passes the Cancel button and the window's close back through on_cancel and
 * on_close. It then stays in the Qt event loop until that ends, and returns the processor's exit
 * status.
 */
#include "batch/widgets/batch_window.h"

#include <iostream>

#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "batch/batch_processor.h"
#include "platform/version.h"
#include "platform/widgets/qt_scheduler.h"
#include "platform/widgets/termination_request.h"
#include "stations/qth_container.h"

namespace brellix {

BatchWindow::BatchWindow() : text_window_(new QPlainTextEdit(this)), button_(new QPushButton("Cancel", this)) {
    setWindowTitle(QString::fromStdString("Brellix " + std::string(version::program_version()) + " - Batch Processor"));
    text_window_->setObjectName("text_window");
    text_window_->setReadOnly(true);
    button_->setObjectName("button");
    button_->setFixedHeight(30);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(text_window_, 1);
    layout->addWidget(button_);
    // on_cancel is read at each click, so it may be set after construction, and a click before
    // that does nothing.
    connect(button_, &QPushButton::clicked, this, [this] {
        if (on_cancel) on_cancel();
    });
}

void BatchWindow::append_entry(const std::string& entry) {
    // appendPlainText starts a new paragraph for every call but the first.
    text_window_->appendPlainText(QString::fromStdString(entry));
}

std::string BatchWindow::log_text() const { return text_window_->toPlainText().toStdString(); }

void BatchWindow::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        // Set before the call, because on_close may lead to another close of this window. The
        // second event then skips the callback.
        closing_ = true;
        if (on_close) on_close();
    }
    event->accept();
}

namespace {

// Platforms that show nothing on any screen.
bool window_is_unseen() {
    // The result goes to the processor as window_unseen.
    const QString platform = QGuiApplication::platformName();
    return platform == "offscreen" || platform == "minimal";
}

}  // namespace

int run_batch_processor(std::function<std::optional<nlohmann::ordered_json>(std::string_view key)> read_preference,
                        std::vector<std::string> tasks, ImportRunFactory make_import,
                        std::vector<std::string> start_notes) {
    // The order of these locals matters: the processor holds references to window and scheduler,
    // so both are declared first and destroyed after it.
    BatchWindow window;
    QtScheduler scheduler;
    BatchProcessor processor(
        std::move(tasks),
        BatchEnvironment{
            .scheduler = scheduler,
            .read_preference = std::move(read_preference),
            .make_import = std::move(make_import),
            .find_location = [](std::string_view name) -> const QthEntry* {
                return get_qth_container().get_entry(std::nullopt, name);
            },
            .append_log =
                [&window](const std::string& entry) {
                    window.append_entry(entry);
                    // endl flushes each entry, so redirected output is up to date even if the run
                    // is cut short.
                    std::cout << entry << std::endl;
                },
            .close_window = [&window] { window.close(); },
            .start_notes = std::move(start_notes),
            .window_unseen = window_is_unseen(),
        });
    // Set only now because the callbacks need the processor, which itself needed the window.
    window.on_cancel = [&processor] { processor.on_cancel(); };
    window.on_close = [&processor] { processor.close(); };
    // Declared after the processor it refers to, so it is destroyed first.
    const TerminationRequest termination(
        [&processor](std::string_view signal_name) { processor.on_termination_request(signal_name); },
        /*hang_up=*/true);
    window.show();
    QApplication::exec();
    // Covers an event loop that ended without the window closing. After a normal close this is a
    // further call, so close must bear being repeated.
    processor.close();
    return processor.exit_code();
}

}  // namespace brellix
