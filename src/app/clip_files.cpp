/*
 * Names recorded clips and converts a clip to FLAC or MP3 through libsndfile. convert_clip() opens
 * the source, checks the target format, copies the samples in blocks into a temporary file and
 * then gives that file its name. The name helpers depend on each other: the cursor position is
 * found by the "kHz__" that clip_file_name() writes.
 */
#include "app/clip_files.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include <sndfile.h>

#include "app/player_text.h"
#include "platform/atomic_file.h"
#include "recording/sound_file_info.h"

namespace brellix::app {

namespace {

constexpr double kMp3CompressionLevel = 0.4;
constexpr sf_count_t kConversionFrames = 65536;

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

// Any format other than "MP3" becomes 16-bit FLAC.
int target_format(std::string_view format) {
    if (format == "MP3") return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
}

Status copy_frames(SNDFILE* in, SNDFILE* out, int channels) {
    // A frame is one sample per channel, so stereo needs 131072 doubles, 1 MiB.
    std::vector<double> buffer(static_cast<std::size_t>(kConversionFrames) * static_cast<std::size_t>(channels));
    while (true) {
        const sf_count_t read = sf_readf_double(in, buffer.data(), kConversionFrames);
        if (read <= 0) return succeeded();
        if (sf_writef_double(out, buffer.data(), read) != read) return failed(sf_strerror(out));
    }
}

}  // namespace

std::string clip_file_name(double frequency_khz, UtcTime date) {
    // 198.7 kHz is cut to 198 and padded, giving "0198kHz__" before the date.
    return zero_padded(static_cast<std::int64_t>(std::trunc(frequency_khz)), 4) + "kHz__" + compact_date_text(date) +
           ".wav";
}

std::string clip_name_proposal(const std::string& clip_path) {
    const std::string name = std::filesystem::path(clip_path).filename().string();
    // Drops the last four characters, whatever they are, which fits ".wav".
    return name.size() >= 4 ? name.substr(0, name.size() - 4) : name;
}

int clip_name_cursor_column(const std::string& proposal) {
    const auto at = proposal.find("kHz__");
    // "0198kHz__" finds 4 and gives 8, between the two underscores; without the marker the result
    // is 3.
    return (at == std::string::npos ? -1 : static_cast<int>(at)) + 4;
}

std::string clip_extension(std::string_view recording_file_format) {
    if (recording_file_format == "MP3") return ".mp3";
    if (recording_file_format == "FLAC") return ".flac";
    return ".wav";
}

// Asks the libsndfile in use, since MP3 support depends on how it was built; rate and channel
// count are just a sample case.
bool mp3_supported() {
    SF_INFO info{};
    info.samplerate = 24000;
    info.channels = 1;
    info.format = target_format("MP3");
    return sf_format_check(&info) != 0;
}

// naming_error is written when giving the file its name fails and left alone otherwise, so the
// caller sets it beforehand to tell such a failure from others.
Status convert_clip(const std::string& wav_path, const std::string& new_path, std::string_view format,
                    int* naming_error) {
    const SoundFileReader in(wav_path);
    if (!in) return failed(in.failure());
    const SF_INFO& in_info = in.info();
    SF_INFO out_info{};
    out_info.samplerate = in_info.samplerate;
    out_info.channels = in_info.channels;
    out_info.format = target_format(format);
    if (!sf_format_check(&out_info)) return failed("this libsndfile cannot write " + std::string(format));
    try {
        // Written to a new temporary file beside the target (created exclusively,
        // never through a symbolic link), which takes the name only while it is
        // free: an existing file of that name is never touched. Destroyed without
        // a commit, the writer removes its temporary file.
        AtomicFileWriter writer(new_path);
        Status copied = succeeded();
        {
            // SF_FALSE leaves the descriptor to writer. The inner scope closes the sound file
            // before the commit, because sf_close() may still write out header and encoder data.
            SndfileHandle out(sf_open_fd(writer.fd(), SFM_WRITE, &out_info, SF_FALSE));
            if (!out) return failed(sf_strerror(nullptr));
            // These settings have to be made before the first frame is written.
            if (format == "MP3") {
                int mode = SF_BITRATE_MODE_VARIABLE;
                double level = kMp3CompressionLevel;
                sf_command(out.get(), SFC_SET_BITRATE_MODE, &mode, sizeof(mode));
                sf_command(out.get(), SFC_SET_COMPRESSION_LEVEL, &level, sizeof(level));
            }
            copied = copy_frames(in.get(), out.get(), in_info.channels);
        }
        if (!copied) return copied;
        try {
            if (writer.commit_as_new(new_path)) return succeeded();
            if (naming_error != nullptr) *naming_error = EEXIST;
            return failed(new_path + " already exists");
        } catch (const std::system_error& failure) {
            if (naming_error != nullptr) *naming_error = failure.code().value();
            return failed(failure.what());
        }
    } catch (const std::exception& failure) {
        return failed(failure.what());
    }
}

}  // namespace brellix::app
