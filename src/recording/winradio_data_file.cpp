// Placeholder until the block reader lands.
#include "recording/winradio_data_file.h"

#include <stdexcept>

namespace brellix {

_WinradioDataFile::_WinradioDataFile(const std::string&, const std::string&) {
    throw std::runtime_error("WiNRADIO block files are not supported yet");
}
void _WinradioDataFile::seek(std::int64_t) {}
SampleBlock _WinradioDataFile::read(std::int64_t, bool) { return {}; }
void _WinradioDataFile::close() {}

}  // namespace brellix
