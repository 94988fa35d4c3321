#pragma once
// The window's Import: the import dialog (source, receiving location, method and
// its configuration, advanced settings) above the window, with the program's file
// browser and multi-file list behind its "Select...".

#include <memory>

#include "app/window_seams.h"

namespace brellix {
class DialogHost;
class QthContainer;
}  // namespace brellix

namespace brellix::app {

class WindowImportDialog final : public ImportDialog {
public:
    // `locations` is the store the dialog offers; the program's own when none.
    explicit WindowImportDialog(std::shared_ptr<DialogHost> host, QthContainer* locations = nullptr)
        : host_(std::move(host)), locations_(locations) {}

    bool show_dialog(const nlohmann::ordered_json& import_path, const std::string& import_method,
                     nlohmann::ordered_json& parameters,
                     std::function<void(const std::string& command, nlohmann::ordered_json configuration)> callback,
                     DialogErrorCallback error_callback, const std::string& qth_uuid) override;

private:
    std::shared_ptr<DialogHost> host_;
    QthContainer* locations_;
};

}  // namespace brellix::app
