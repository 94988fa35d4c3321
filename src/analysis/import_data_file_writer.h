#pragma once
// The writer of the analysis data file (.brx): one JSON object on one line, members
// in their fixed order, built from the import's result records, its parameter set
// and its recordings. The level tables are streamed row by row; the file appears
// under its name only when it is complete.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "analysis/import_recording_list.h"
#include "analysis/import_worker.h"

namespace brellix {

class AtomicFileWriter;

// The data file could not be built or written; what() says why.
class DataFileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DataFileContent {
    const nlohmann::ordered_json& parameters;  // the import parameter set, completed by the start
    std::span<const RecordingEntry> file_list;
    std::span<const std::optional<ImportResult>> results;  // by job index
    std::int64_t program_build = 0;
};

// The whole text. Calibration points without a measurement, or with a value that
// is not finite, are left out; the others are listed by date. Throws
// DataFileWriteError for results that do not fit the parameter set (a row whose
// level count differs from its raster's channel count, a missing key).
void write_data_file_text(std::ostream& out, const DataFileContent& content);

// Streams the text into the writer's temporary file; the caller commits it.
// Throws DataFileWriteError (nothing is then committed).
void write_data_file(AtomicFileWriter& file, const DataFileContent& content);
// The text written to `path` through a writer of its own, replacing what is there.
// Throws DataFileWriteError; the file at `path` is then unchanged.
void write_data_file(const std::string& path, const DataFileContent& content);

}  // namespace brellix
