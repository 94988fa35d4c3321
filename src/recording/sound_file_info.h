#pragma once
// Stream data of a WAV or RF64 file as libsndfile reports it.

#include <cstdint>
#include <string>

namespace brellix {

struct SoundFileInfo {
    std::int64_t frames = 0;
    std::int64_t sampling_rate_hz = 0;
    int channels = 0;
    // libsndfile's name of the sample encoding ("PCM_16", "FLOAT", "ULAW", ...).
    std::string subtype;
};

// Opens the file with libsndfile, takes its stream data and closes it again.
// Throws RecordingDataError when libsndfile cannot open or recognise the file.
SoundFileInfo read_sound_file_info(const std::string& path);

// libsndfile's name of a subtype code (the part of the format under SF_FORMAT_SUBMASK).
std::string subtype_name(int subtype_code);

}  // namespace brellix
