#pragma once
// The Load button's door to the program's file browser: one data file picked.
// (The Import button's recordings are picked in the import dialog,
// window_import_dialog.h.)

#include <memory>

#include "app/window_seams.h"

namespace brellix {
class DialogHost;
}

namespace brellix::app {

class ChooserFileBrowser final : public FileBrowser {
public:
    explicit ChooserFileBrowser(std::shared_ptr<DialogHost> host) : host_(std::move(host)) {}
    bool show_dialog(const FileBrowserRequest& request,
                     std::function<void(const std::string& path, const std::string& folder)> callback) override;

private:
    std::shared_ptr<DialogHost> host_;
};

}  // namespace brellix::app
