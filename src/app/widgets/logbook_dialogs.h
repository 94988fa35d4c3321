#pragma once
// The dialogs of other folders that the logbook's dialogs and the log editor
// open, behind the logbook's own small interfaces: the country and language
// pickers and the one-line text input (dialogs), the QTH Manager (stations) and
// the file browser (dialogs).

#include "logbook/log_editor_host.h"
#include "logbook/pickers.h"

namespace brellix {
class DialogHost;
class QthContainer;
}  // namespace brellix

namespace brellix::app {

class LogbookDialogs final : public LogbookPickers, public LogEditorDialogs {
public:
    LogbookDialogs(DialogHost& host, std::function<QthContainer&()> qth_container)
        : host_(host), qth_container_(std::move(qth_container)) {}

    void pick_country(nlohmann::ordered_json& lru_countries,
                      std::function<void(const std::string&, const std::string&)> on_select) override;
    void pick_language(nlohmann::ordered_json& lru_languages,
                       std::function<void(const std::string&, const std::string&)> on_select) override;
    void ask_text(const TextInput& input, std::function<void(std::optional<std::string>)> on_done) override;
    void select_qth(std::function<void(const QthEntry&)> on_select,
                    std::function<void(const std::string&, const std::string&)> on_message) override;
    void choose_recording(const RecordingBrowserRequest& request,
                          std::function<void(const std::string&, const std::string&)> on_select) override;

private:
    DialogHost& host_;
    std::function<QthContainer&()> qth_container_;
};

}  // namespace brellix::app
