#include "export/export_tools.h"

#include "model/data_loader.h"
#include "platform/version.h"

namespace brellix {

namespace {

// Until the view's scale strips are linked here: plain strips of the size the
// scales have, so the page keeps its layout.
Image blank_frequency_strip(std::string_view, int height, int zoom_x, std::int64_t num_channels, std::int64_t,
                            std::int64_t, const std::vector<std::int64_t>&) {
    return Image(static_cast<int>((num_channels + 10) * 7 * zoom_x), height, kFrameBoxColor);
}

Image blank_time_strip(std::string_view, int width, int zoom_y, const std::vector<UtcTime>& dates) {
    return Image(width, static_cast<int>(dates.size()) * zoom_y, kFrameBoxColor);
}

}  // namespace

Outcome<ExportTools> program_export_tools() {
    auto head = open_program_font(kFontSizeHead);
    if (!head) return Outcome<ExportTools>::failure(head.message());
    auto data = open_program_font(kFontSizeData);
    if (!data) return Outcome<ExportTools>::failure(data.message());
    ExportTools tools;
    tools.fonts = FrameFonts{head.value(), data.value()};
    tools.frequency_strip = [](std::string_view name) -> std::optional<FrequencyStripMaker> {
        if (analysis_step_khz(name) == 0 || name == AnalysisName::ANALYSIS_10K_LOWRES) return std::nullopt;
        return FrequencyStripMaker(blank_frequency_strip);
    };
    tools.time_strip = blank_time_strip;
    tools.program_version = version::program_version();
    return Outcome<ExportTools>::success(std::move(tools));
}

Outcome<std::shared_ptr<DataContainer>> load_for_export(const std::string& data_file_path,
                                                        const WriteAccessTest& write_access) {
    using Result = Outcome<std::shared_ptr<DataContainer>>;
    std::shared_ptr<DataContainer> data;
    try {
        DataLoader loader;
        auto loaded = loader.load_data(data_file_path);
        if (!loaded) return Result::failure(ExportMessage::could_not_load(data_file_path));
        data = loaded.value();
    } catch (const std::exception&) {
        return Result::failure(ExportMessage::could_not_load(data_file_path));
    }
    const std::string folder = export_folder(data_file_path);
    if (!write_access(folder)) return Result::failure(ExportMessage::no_write_access(folder, data_file_path));
    return Result::success(std::move(data));
}

const AnalysisInfo10K* exportable_analysis(const DataContainer& data, std::string_view analysis_name) {
    if (analysis_name == AnalysisName::ANALYSIS_10K) return &data.analysis_10k;
    if (analysis_name == AnalysisName::ANALYSIS_9K) return &data.analysis_9k;
    if (analysis_name == AnalysisName::ANALYSIS_5K) return &data.analysis_5k;
    if (analysis_name == AnalysisName::ANALYSIS_1K) return &data.analysis_1k;
    if (analysis_name == AnalysisName::ANALYSIS_FM) return &data.analysis_fm;
    return nullptr;
}

}  // namespace brellix
