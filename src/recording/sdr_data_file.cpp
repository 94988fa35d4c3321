// Placeholder until the native readers land.
#include "recording/sdr_data_file.h"

#include <stdexcept>

#include "recording/winradio_data_file.h"

namespace brellix {

std::unique_ptr<SampleReader> get_data_file(const std::string& file_path, const std::string& file_format,
                                            std::optional<std::int64_t>) {
    if (file_format.rfind("WiNRADIO-RXW-", 0) == 0)
        return std::make_unique<_WinradioDataFile>(file_format, file_path);
    throw BRLXFileOpenFailedException();
}

}  // namespace brellix
