#pragma once
// Sample readers of recordings: the factory and the reader exceptions.

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "recording/sample_reader.h"

namespace brellix {

class BRLXFileOpenFailedException : public std::exception {};
class BRLXSeekBeyondFileEndException : public std::exception {};
class BRLXReadBeyondFileEndException : public std::exception {};
class BRLXFileNotOpenException : public std::exception {};
class BRLXFileReadFailedException : public std::exception {};

// A reader for the recording at `file_path` whose format text is `file_format`
// (SdrWavHeader::format); a prefetch count above 0 (frames) selects the
// prefetching reader where the format has one.
std::unique_ptr<SampleReader> get_data_file(const std::string& file_path,
                                            const std::string& file_format,
                                            std::optional<std::int64_t> prefetch_sample_count = std::nullopt);

}  // namespace brellix
