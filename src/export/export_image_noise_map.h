#pragma once
// The noise map of one analysis: every measured noise level as a grey run, the
// quietest level of the table black and the loudest white, framed like the
// analysis report, with the noise-average column and a grey legend in dB.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "export/export_tools.h"
#include "platform/outcome.h"
#include "raster/image.h"

namespace brellix::export_image_noise_map {

// /d/rec.brx, analysis_9k -> /d/rec_analysis_9k_noise_map.png.
std::string image_path(std::string_view data_file_path, std::string_view analysis_name);

// Reads the data file anew and writes the noise map of the named analysis beside
// it. The path of the written image, or the message for the user.
Outcome<std::string> start(const std::string& data_file_path, const std::string& analysis_name,
                           const ExportTools& tools);
Outcome<std::string> start(const std::string& data_file_path, const std::string& analysis_name);

// Throws for an analysis without rows or channels and for average records
// without a noise value.
Image _create_image(const AnalysisInfo10K& dc_analysis, const nlohmann::ordered_json& averages,
                    const std::string& title_string, const FrequencyStripMaker& mkimage_scales_tb,
                    const ExportTools& tools);

}  // namespace brellix::export_image_noise_map
