// Placeholder until the header parsers land.
#include "recording/sdr_wav_header.h"

namespace brellix {

std::optional<int> subtype_bytes(const std::string&) { return std::nullopt; }

SdrWavHeader::SdrWavHeader(const std::string&, const nlohmann::ordered_json*) {
    throw SdrWavHeaderError("recording headers are not supported yet");
}

}  // namespace brellix
