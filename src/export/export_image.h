#pragma once
// The analysis report written after every import: one PNG per analysis of the new
// data file, beside it, with the carriers of every channel over time, a header,
// frequency and time scales, the band-average columns, the contrast legend and a
// footer.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/import_image_export.h"
#include "export/export_tools.h"
#include "platform/outcome.h"
#include "raster/image.h"

namespace brellix {

namespace export_image {

// The report image path of an analysis: /d/rec.brx, analysis_9k -> /d/rec_analysis_9k.png.
std::string image_path(std::string_view data_file_path, std::string_view analysis_name);

// Reads the data file back and writes the report of each of its analyses, in the
// order of its analysis list. Stops at the first analysis it cannot draw; images
// written before stay. `written`, when given, receives the path of every image
// written.
Status start(const std::string& data_file_path, const std::string& title_string, const std::string& qth_string,
             const ExportTools& tools, std::vector<std::string>* written = nullptr);
// With the program's own fonts, strips and access test.
Status start(const std::string& data_file_path, const std::string& title_string, const std::string& qth_string,
             std::vector<std::string>* written = nullptr);

// Draws the report of one analysis. Throws for an analysis it cannot draw (no
// rows, no contrast, rows of the wrong width, average records without a value).
Image _create_image(const AnalysisInfo10K& dc_analysis, const nlohmann::ordered_json& averages,
                    const nlohmann::ordered_json& import_path, std::string_view analysis_name,
                    const std::string& title_string, const std::string& qth_string,
                    const FrequencyStripMaker& mkimage_scales_tb, const ExportTools& tools);

}  // namespace export_image

// The import engine's report: every finished import writes its images this way.
class AnalysisReportExporter final : public ImageExporter {
public:
    Status start(const std::string& data_file_path, const std::string& title_string,
                 const std::string& qth_string) override {
        written_images_.clear();
        return export_image::start(data_file_path, title_string, qth_string, &written_images_);
    }

    // The images of the last report.
    const std::vector<std::string>& written_images() const { return written_images_; }

private:
    std::vector<std::string> written_images_;
};

}  // namespace brellix
