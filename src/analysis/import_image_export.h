#pragma once
// The report images drawn after an import: the import calls them through this
// interface, so the exporter is chosen by whoever drives the import.

#include <memory>
#include <string>

#include "platform/outcome.h"

namespace brellix {

class ImageExporter {
public:
    virtual ~ImageExporter() = default;

    // Reads the finished data file back and writes its PNG reports beside it; the
    // failure message is shown to the user.
    virtual Status start(const std::string& data_file_path, const std::string& title_string,
                         const std::string& qth_string) = 0;
};

// Draws nothing: for imports whose caller wants no report images.
class NoImageExporter final : public ImageExporter {
public:
    Status start(const std::string&, const std::string&, const std::string&) override { return succeeded(); }
};

}  // namespace brellix
