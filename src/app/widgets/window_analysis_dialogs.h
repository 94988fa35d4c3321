#pragma once
// The window's analysis dialogs: the choice of the analysis on show, "Analysis
// Options", contrast, manual tuning and the sampling-rate offset compensation,
// each opened above the window and answering in the window's own terms.

#include <memory>

#include "app/window_seams.h"

namespace brellix {
class DialogHost;
}

namespace brellix::app {

class WindowAnalysisDialogs final : public AnalysisDialogs {
public:
    explicit WindowAnalysisDialogs(std::shared_ptr<DialogHost> host) : host_(std::move(host)) {}

    bool show_analysis_selection(const std::vector<std::string>& analysis_list,
                                 const std::string& active_analysis_name, Callback callback) override;
    bool show_more_options(Callback callback, bool all_channels_mode, bool have_calibration_data) override;
    bool show_contrast_settings(AnalysisInterface10kLowRes& analysis_interface, std::function<void(bool save)> success,
                                DialogErrorCallback error) override;
    bool show_manual_tuning(Callback callback, DialogErrorCallback error, const ManualTuningRequest& request) override;
    bool show_sdr_compensation(CompensationCommand command_callback, DialogErrorCallback error, bool passive_possible,
                               const std::optional<std::string>& file_compensation, std::string_view current_mode,
                               CompensationWatch watch) override;

private:
    std::shared_ptr<DialogHost> host_;
};

}  // namespace brellix::app
