#pragma once
// What the image exports draw with, gathered in one place so that tests can give
// fixed-metric fonts, their own scale strips and their own write check.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "export/export_paths.h"
#include "export/page_frame.h"
#include "model/data_container.h"
#include "platform/outcome.h"

namespace brellix {

struct ExportTools {
    FrameFonts fonts;
    // The frequency strip of an analysis kind; none for a name without one.
    std::function<std::optional<FrequencyStripMaker>(std::string_view analysis_name)> frequency_strip;
    TimeStripMaker time_strip;
    WriteAccessTest write_access = folder_is_writable;
    std::string program_version;
};

// The program's own: the text font at 14 and 12 px, the view's scale strips, the
// operating system's access test, this build's version. Fails when the font file
// cannot be opened.
Outcome<ExportTools> program_export_tools();

// Reads the data file anew and checks that its folder is writable, in that order;
// on failure the message for the user. A file the loader cannot even open counts
// as one it refuses.
Outcome<std::shared_ptr<DataContainer>> load_for_export(const std::string& data_file_path,
                                                        const WriteAccessTest& write_access);

// The analysis record an exportable analysis name selects; null for any other
// name (the legacy low-resolution analysis included). Names match exactly.
const AnalysisInfo10K* exportable_analysis(const DataContainer& data, std::string_view analysis_name);

}  // namespace brellix
