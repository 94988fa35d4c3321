#include "logbook/widgets/background_uploader.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "view/display_density.h"
#include "view/widgets/popup_stack.h"

namespace brellix {

BackgroundMwlistUploader::BackgroundMwlistUploader(PopupStack& popups, MwlistUploadOptions options)
    : popups_(popups), options_(std::move(options)) {
    wake_up_ = std::make_unique<QueuedWakeUp>(&popups_, [this] { collect(); });
}

BackgroundMwlistUploader::~BackgroundMwlistUploader() {
    wake_up_->detach();
    if (wait_popup_) popups_.dismiss(wait_popup_);
}

void BackgroundMwlistUploader::upload(LogEntry log, std::string mwlist_email, std::string mwlist_omid,
                                      std::function<void(bool)> done) {
    if (call_) return;  // the wait popup keeps a second upload from being started
    done_ = std::move(done);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* text = new QLabel("Uploading the log to MWLIST ...", content);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text, 1);
    // However long the server takes, the user can give up the wait.
    auto* cancel = new QPushButton("Cancel", content);
    cancel->setObjectName("upload_cancel");
    cancel->setFixedHeight(dp_int(30));
    QObject::connect(cancel, &QPushButton::clicked, content, [this] { cancel_upload(); });
    layout->addWidget(cancel);
    PopupOptions options;
    options.size = QSize(dp_int(400), dp_int(120));
    options.auto_dismiss = false;
    wait_popup_ = popups_.open(content, options);
    call_ = std::make_unique<BackgroundCall<bool>>(
        "mwlist_upload",
        [log = std::move(log), email = std::move(mwlist_email), omid = std::move(mwlist_omid), options = options_] {
            return do_upload(log, email, omid, options);
        },
        wake_up_->hook());
}

void BackgroundMwlistUploader::cancel_upload() {
    if (!call_) return;
    // Dropping the call asks its worker to stop, which ends the request at once.
    // A cancelled upload is a failed one: the editor offers to try again.
    call_.reset();
    finish(false);
}

void BackgroundMwlistUploader::finish(bool uploaded) {
    if (wait_popup_) popups_.dismiss(wait_popup_);
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(uploaded);
}

void BackgroundMwlistUploader::collect() {
    if (!call_) return;
    std::optional<Outcome<bool>> result = call_->take_result();
    if (!result) return;
    call_.reset();
    finish(result->ok() && result->value());
}

}  // namespace brellix
