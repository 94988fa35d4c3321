#pragma once
// The window's MWLIST uploader: the blocking upload runs on a worker
// (platform/background_call.h) while a wait popup holds the window, so the
// window keeps painting but nothing can be pressed twice or closed under the
// upload. The outcome comes back on the GUI thread. The popup's "Cancel" ends the
// request at once and counts as a failed upload.

#include <QObject>
#include <QPointer>
#include <memory>

#include "logbook/log_uploader_mwlist.h"
#include "platform/background_call.h"
#include "platform/widgets/qt_wake_up.h"

namespace brellix {

class Popup;
class PopupStack;

class BackgroundMwlistUploader : public MwlistUploader {
public:
    BackgroundMwlistUploader(PopupStack& popups, MwlistUploadOptions options = program_mwlist_upload_options());
    ~BackgroundMwlistUploader() override;

    void upload(LogEntry log, std::string mwlist_email, std::string mwlist_omid,
                std::function<void(bool uploaded)> done) override;
    bool busy() const { return call_ != nullptr; }

private:
    void collect();
    void cancel_upload();
    void finish(bool uploaded);

    PopupStack& popups_;
    MwlistUploadOptions options_;
    std::unique_ptr<BackgroundCall<bool>> call_;
    std::function<void(bool)> done_;
    QPointer<Popup> wait_popup_;
    std::unique_ptr<QueuedWakeUp> wake_up_;
};

}  // namespace brellix
