#pragma once
// The plot of a data set's sampling-clock calibration: time down the page, one
// block of dots per measured series (absolute and linear clock offset, and per
// reference carrier its frequency offset and signal-to-noise ratio). Dots of
// measurements replaced as outliers while loading are red.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "export/export_tools.h"
#include "platform/outcome.h"
#include "raster/image.h"

namespace brellix::export_image_clock_compensation {

// /d/rec.brx -> /d/rec_sdr_clock_compensation_analysis.png.
std::string image_path(std::string_view data_file_path);

// Reads the data file anew and writes the plot beside it. The path of the written
// image, or the message for the user; a data file without calibration has
// nothing to plot and is refused.
Outcome<std::string> start(const std::string& data_file_path, const ExportTools& tools);
Outcome<std::string> start(const std::string& data_file_path);

Image _create_image(const CalibrationInfo& calibration, const nlohmann::ordered_json& import_path,
                    const ExportTools& tools);

}  // namespace brellix::export_image_clock_compensation
