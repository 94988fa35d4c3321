/*
 * Supplies what an image export needs before it can draw: fonts, strip makers and version in an
 * ExportTools, and the loaded data of a file whose folder can be written. program_export_tools
 * binds the drawing functions to the data font, so callers only pass sizes and values.
 * frequency_raster and exportable_analysis both select by analysis name, one the scale and the
 * other the record, and an export needs an answer from both.
 */
#include "export/export_tools.h"

#include "model/data_loader.h"
#include "platform/version.h"

namespace brellix {

namespace {

// Knows the same five names as exportable_analysis. A name added to only one of them is still
// refused by the noise map export, which requires both a record and a strip.
std::optional<FrequencyRaster> frequency_raster(std::string_view analysis_name) {
    if (analysis_name == AnalysisName::ANALYSIS_10K) return FrequencyRaster::f10k;
    if (analysis_name == AnalysisName::ANALYSIS_9K) return FrequencyRaster::f9k;
    if (analysis_name == AnalysisName::ANALYSIS_5K) return FrequencyRaster::f5k;
    if (analysis_name == AnalysisName::ANALYSIS_1K) return FrequencyRaster::f1k;
    if (analysis_name == AnalysisName::ANALYSIS_FM) return FrequencyRaster::ffm;
    return std::nullopt;
}

}  // namespace

Outcome<ExportTools> program_export_tools() {
    auto head = open_program_font(kFontSizeHead);
    if (!head) return Outcome<ExportTools>::failure(head.message());
    auto data = open_program_font(kFontSizeData);
    if (!data) return Outcome<ExportTools>::failure(data.message());
    // write_access is not set below and keeps its default, folder_is_writable.
    ExportTools tools;
    tools.fonts = FrameFonts{head.value(), data.value()};
    // The closures hold their own share of the font. A reference into `tools` would dangle, since
    // `tools` is moved out on return.
    const std::shared_ptr<const TextRenderer> font = tools.fonts.data;
    // Works in two steps: the outer call resolves the name, and the maker it returns carries the
    // raster kind and the font, so it stays usable without these tools.
    tools.frequency_strip = [font](std::string_view name) -> std::optional<FrequencyStripMaker> {
        const std::optional<FrequencyRaster> raster = frequency_raster(name);
        if (!raster) return std::nullopt;
        return FrequencyStripMaker([font, kind = *raster](StripSide side, int height, int zoom_x,
                                                          std::int64_t num_channels, std::int64_t khz_first,
                                                          std::int64_t khz_last,
                                                          const std::vector<std::int64_t>& bookmarks) {
            // Bookmarks arrive as whole kHz values, but the scale is given them as doubles.
            const std::vector<double> marks(bookmarks.begin(), bookmarks.end());
            return create_scale_tb(kind, side, height, zoom_x, num_channels, khz_first, khz_last, marks, *font);
        });
    };
    tools.time_strip = [font](StripSide side, int width, int zoom_y, const std::vector<UtcTime>& dates) {
        return create_scale_lr(side, width, zoom_y, dates, TimeMarks{}, *font);
    };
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
        // An exception from the loader and a refusal by it give the same message; the loader's own
        // reason is not passed on.
        return Result::failure(ExportMessage::could_not_load(data_file_path));
    }
    // Since loading comes first, an unreadable file in a read-only folder is reported as not
    // loadable.
    const std::string folder = export_folder(data_file_path);
    if (!write_access(folder)) return Result::failure(ExportMessage::no_write_access(folder, data_file_path));
    return Result::success(std::move(data));
}

// The pointer is valid only as long as `data` lives. Non-null says that the name is known, not
// that the record has rows; callers check that themselves.
const AnalysisInfo10K* exportable_analysis(const DataContainer& data, std::string_view analysis_name) {
    if (analysis_name == AnalysisName::ANALYSIS_10K) return &data.analysis_10k;
    if (analysis_name == AnalysisName::ANALYSIS_9K) return &data.analysis_9k;
    if (analysis_name == AnalysisName::ANALYSIS_5K) return &data.analysis_5k;
    if (analysis_name == AnalysisName::ANALYSIS_1K) return &data.analysis_1k;
    if (analysis_name == AnalysisName::ANALYSIS_FM) return &data.analysis_fm;
    return nullptr;
}

}  // namespace brellix
