#pragma once
// Stream data of a WAV or RF64 file as libsndfile reports it.

#include <cstdint>
#include <sndfile.h>
#include <string>

namespace brellix {

struct SoundFileInfo {
    std::int64_t frames = 0;
    std::int64_t sampling_rate_hz = 0;
    int channels = 0;
    // libsndfile's name of the sample encoding ("PCM_16", "FLOAT", "ULAW", ...).
    std::string subtype;
};

// A sound file open for reading with libsndfile, on a descriptor from
// open_regular_file: a FIFO or device at the name is refused, never waited on.
class SoundFileReader {
public:
    explicit SoundFileReader(const std::string& path);
    ~SoundFileReader();
    SoundFileReader(const SoundFileReader&) = delete;
    SoundFileReader& operator=(const SoundFileReader&) = delete;

    explicit operator bool() const { return file_ != nullptr; }
    SNDFILE* get() const { return file_; }
    const SF_INFO& info() const { return info_; }
    // Why it could not be opened.
    const std::string& failure() const { return failure_; }

private:
    int fd_ = -1;
    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
    std::string failure_;
};

// Opens the file with libsndfile, takes its stream data and closes it again.
// Throws RecordingDataError when libsndfile cannot open or recognise the file.
SoundFileInfo read_sound_file_info(const std::string& path);

// libsndfile's name of a subtype code (the part of the format under SF_FORMAT_SUBMASK).
std::string subtype_name(int subtype_code);

}  // namespace brellix
