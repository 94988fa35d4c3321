#pragma once
// The window's doors to the program's choosers: the Load button's file browser,
// and the Import button's choice of recordings (through the file browser and
// its multi-file list) until the import dialog takes that over.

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

class BrowserImportDialog final : public ImportDialog {
public:
    explicit BrowserImportDialog(std::shared_ptr<DialogHost> host) : host_(std::move(host)) {}
    bool show_dialog(const nlohmann::ordered_json& import_path, const std::string& import_method,
                     nlohmann::ordered_json& parameters,
                     std::function<void(const std::string& command, nlohmann::ordered_json configuration)> callback,
                     DialogErrorCallback error_callback, const std::string& qth_uuid) override;

private:
    std::shared_ptr<DialogHost> host_;
};

}  // namespace brellix::app
