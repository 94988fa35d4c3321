/*
 * Opens a sound file through libsndfile on a descriptor that the reader object owns, and condenses
 * its stream data into a plain struct. A failed open does not throw from the constructor: it
 * leaves the reason as text and the object tests false. The one-shot function makes an exception
 * of that and releases the file on every way out.
 */
#include "recording/sound_file_info.h"

#include <sndfile.h>
#include <unistd.h>

#include "platform/regular_file.h"
#include "recording/binary_file.h"

namespace brellix {

// Expects the code already masked with SF_FORMAT_SUBMASK; with the container bits still set, no
// case would match.
std::string subtype_name(int subtype_code) {
    switch (subtype_code) {
        case SF_FORMAT_PCM_S8: return "PCM_S8";
        case SF_FORMAT_PCM_16: return "PCM_16";
        case SF_FORMAT_PCM_24: return "PCM_24";
        case SF_FORMAT_PCM_32: return "PCM_32";
        case SF_FORMAT_PCM_U8: return "PCM_U8";
        case SF_FORMAT_FLOAT: return "FLOAT";
        case SF_FORMAT_DOUBLE: return "DOUBLE";
        // From here down the names have no entry in the table of value sizes, so SdrWavHeader
        // refuses such recordings although libsndfile knows them.
        case SF_FORMAT_ULAW: return "ULAW";
        case SF_FORMAT_ALAW: return "ALAW";
        case SF_FORMAT_IMA_ADPCM: return "IMA_ADPCM";
        case SF_FORMAT_MS_ADPCM: return "MS_ADPCM";
        case SF_FORMAT_GSM610: return "GSM610";
        case SF_FORMAT_VOX_ADPCM: return "VOX_ADPCM";
        case SF_FORMAT_NMS_ADPCM_16: return "NMS_ADPCM_16";
        case SF_FORMAT_NMS_ADPCM_24: return "NMS_ADPCM_24";
        case SF_FORMAT_NMS_ADPCM_32: return "NMS_ADPCM_32";
        case SF_FORMAT_G721_32: return "G721_32";
        case SF_FORMAT_G723_24: return "G723_24";
        case SF_FORMAT_G723_40: return "G723_40";
        case SF_FORMAT_DWVW_12: return "DWVW_12";
        case SF_FORMAT_DWVW_16: return "DWVW_16";
        case SF_FORMAT_DWVW_24: return "DWVW_24";
        case SF_FORMAT_DWVW_N: return "DWVW_N";
        case SF_FORMAT_DPCM_8: return "DPCM_8";
        case SF_FORMAT_DPCM_16: return "DPCM_16";
        case SF_FORMAT_VORBIS: return "VORBIS";
        case SF_FORMAT_OPUS: return "OPUS";
        case SF_FORMAT_ALAC_16: return "ALAC_16";
        case SF_FORMAT_ALAC_20: return "ALAC_20";
        case SF_FORMAT_ALAC_24: return "ALAC_24";
        case SF_FORMAT_ALAC_32: return "ALAC_32";
        case SF_FORMAT_MPEG_LAYER_I: return "MPEG_LAYER_I";
        case SF_FORMAT_MPEG_LAYER_II: return "MPEG_LAYER_II";
        case SF_FORMAT_MPEG_LAYER_III: return "MPEG_LAYER_III";
        default: return "UNKNOWN";
    }
}

SoundFileReader::SoundFileReader(const std::string& path) {
    int reason = 0;
    fd_ = open_regular_file(path, reason);
    if (fd_ < 0) {
        failure_ = open_failure_text(reason);
        // The handle stays null, which is what the bool conversion tests.
        return;
    }
    // The descriptor stays ours: libsndfile closes it on no path.
    file_ = sf_open_fd(fd_, SFM_READ, &info_, SF_FALSE);
    // Without a handle, libsndfile gives the reason of the last failed open when asked with null.
    if (file_ == nullptr) failure_ = sf_strerror(nullptr);
}

SoundFileReader::~SoundFileReader() {
    // Closed before the descriptor it works on. Either may be missing after a failed open, hence
    // the separate tests.
    if (file_ != nullptr) sf_close(file_);
    if (fd_ >= 0) ::close(fd_);
}

SoundFileInfo read_sound_file_info(const std::string& path) {
    const SoundFileReader file(path);
    if (!file) throw RecordingDataError("not a sound file libsndfile can read");
    const SF_INFO& info = file.info();
    SoundFileInfo result;
    result.frames = info.frames;
    result.sampling_rate_hz = info.samplerate;
    result.channels = info.channels;
    // The mask removes the container type and byte order: 0x010002, WAV with 16-bit PCM, becomes
    // 0x0002 and gives "PCM_16".
    result.subtype = subtype_name(info.format & SF_FORMAT_SUBMASK);
    return result;
}

}  // namespace brellix
