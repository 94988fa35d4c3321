#include "app/left_clips.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/atomic_file.h"

namespace brellix::app {

namespace {

namespace fs = std::filesystem;

constexpr int kMostNumberedNames = 10000;
constexpr int kMostChunksBeforeData = 64;
constexpr std::uint64_t kMostRiffLength = std::numeric_limits<std::uint32_t>::max();

std::uint32_t little_endian_32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::array<unsigned char, 4> little_endian_bytes(std::uint32_t value) {
    return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

bool read_at(int fd, void* data, std::size_t size, std::uint64_t offset) {
    return ::pread(fd, data, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

bool write_at(int fd, const void* data, std::size_t size, std::uint64_t offset) {
    return ::pwrite(fd, data, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// What a left file holds.
enum class LeftContent { sound, no_sound, other };

struct WavLayout {
    std::uint64_t data_offset = 0;  // of the first sample byte
    std::uint32_t data_length = 0;  // as the header says
    std::uint32_t riff_length = 0;  // as the header says
    std::uint32_t frame_bytes = 0;
};

// The chunks of a WAV file up to its sound data; none for a file that is not one.
std::optional<WavLayout> wav_layout(int fd, std::uint64_t file_size) {
    unsigned char head[12];
    if (!read_at(fd, head, sizeof head, 0) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return std::nullopt;
    WavLayout layout;
    layout.riff_length = little_endian_32(head + 4);
    std::uint64_t at = 12;
    for (int chunk = 0; chunk < kMostChunksBeforeData && at + 8 <= file_size; ++chunk) {
        unsigned char header[8];
        if (!read_at(fd, header, sizeof header, at)) return std::nullopt;
        const std::uint32_t length = little_endian_32(header + 4);
        if (std::memcmp(header, "fmt ", 4) == 0 && length >= 16) {
            unsigned char block_align[2];
            if (!read_at(fd, block_align, sizeof block_align, at + 8 + 12)) return std::nullopt;
            layout.frame_bytes = static_cast<std::uint32_t>(block_align[0]) | static_cast<std::uint32_t>(block_align[1]) << 8;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (layout.frame_bytes == 0) return std::nullopt;
            layout.data_offset = at + 8;
            layout.data_length = length;
            return layout;
        }
        at += 8 + length + (length & 1);
    }
    return std::nullopt;
}

// Makes the RIFF and data lengths of the WAV file left open as `fd` tell what it
// holds. The recorder writes them only when it closes the clip: a kill leaves
// them 0. The sound runs to the file's end, less the part of a frame a kill cut
// off; a header already whole (a clip killed after its close, before its name)
// stays as it is. Past the 4 GiB a WAV header can tell, the lengths stay as the
// recorder left them: readers then take the sound to the file's end.
LeftContent mend_wav_lengths(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return LeftContent::other;
    const auto file_size = static_cast<std::uint64_t>(status.st_size);
    if (file_size == 0) return LeftContent::no_sound;
    const std::optional<WavLayout> layout = wav_layout(fd, file_size);
    if (!layout) return LeftContent::other;
    if (layout->riff_length + std::uint64_t{8} == file_size && layout->data_length > 0 &&
        layout->data_offset + layout->data_length <= file_size)
        return LeftContent::sound;
    const std::uint64_t frames = (file_size - std::min(file_size, layout->data_offset)) / layout->frame_bytes;
    if (frames == 0) return LeftContent::no_sound;
    const std::uint64_t data_length = frames * layout->frame_bytes;
    const std::uint64_t pad = data_length & 1;
    const std::uint64_t riff_length = layout->data_offset - 8 + data_length + pad;
    if (riff_length > kMostRiffLength) return LeftContent::sound;
    const std::uint64_t whole_size = layout->data_offset + data_length;
    const unsigned char zero = 0;
    if (::ftruncate(fd, static_cast<off_t>(whole_size)) != 0) return LeftContent::sound;
    if (pad != 0) (void)write_at(fd, &zero, 1, whole_size);
    const auto riff = little_endian_bytes(static_cast<std::uint32_t>(riff_length));
    const auto data = little_endian_bytes(static_cast<std::uint32_t>(data_length));
    (void)write_at(fd, riff.data(), riff.size(), 4);
    (void)write_at(fd, data.data(), data.size(), layout->data_offset - 4);
    (void)::fsync(fd);
    return LeftContent::sound;
}

// The extension of a left file that carries no clip name, by what it holds.
std::string extension_of_content(int fd) {
    unsigned char magic[4] = {};
    if (!read_at(fd, magic, sizeof magic, 0)) return "";
    if (std::memcmp(magic, "RIFF", 4) == 0 || std::memcmp(magic, "RF64", 4) == 0) return ".wav";
    if (std::memcmp(magic, "fLaC", 4) == 0) return ".flac";
    if (std::memcmp(magic, "ID3", 3) == 0 || (magic[0] == 0xFF && (magic[1] & 0xE0) == 0xE0)) return ".mp3";
    return "";
}

// "name-recovered.wav", then "name-recovered-2.wav", ...
fs::path recovered_path(const fs::path& folder, const std::string& stem, const std::string& extension, int number) {
    const std::string mark = number == 1 ? "-recovered" : "-recovered-" + std::to_string(number);
    return folder / (stem + mark + extension);
}

// Gives the left clip a free name beside the clip's own; the errno value of the
// failure otherwise.
int give_name(const LeftKeptFile& left, std::string& named) {
    const fs::path target = left.target_name();
    const std::string stem = target.empty() ? "recording" : target.stem().string();
    const std::string extension = target.empty() ? extension_of_content(left.fd()) : target.extension().string();
    for (int number = 1; number <= kMostNumberedNames; ++number) {
        const fs::path candidate = recovered_path(left.path().parent_path(), stem, extension, number);
        const int error = rename_without_replacing(left.path(), candidate);
        if (error == EEXIST) continue;
        if (error == 0) named = candidate.string();
        return error;
    }
    return EEXIST;
}

}  // namespace

LeftClips recover_left_clips(const std::string& folder) {
    LeftClips clips;
    for (const LeftKeptFile& left : take_left_kept_temporaries(folder)) {
        if (mend_wav_lengths(left.fd()) == LeftContent::no_sound) {
            // Nothing was recorded into it yet: nothing of the user's to keep.
            (void)::unlink(left.path().c_str());
            continue;
        }
        std::string named;
        if (const int error = give_name(left, named); error != 0)
            clips.unnamed.push_back({left.path().string(), std::generic_category().message(error)});
        else
            clips.named.push_back(named);
    }
    remove_stale_temporaries(folder);
    return clips;
}

std::optional<std::pair<std::string, std::string>> left_clips_box(const LeftClips& clips) {
    if (clips.empty()) return std::nullopt;
    const std::size_t count = clips.named.size() + clips.unnamed.size();
    std::string text;
    if (clips.named.size() == 1) {
        text = "A recording that an earlier run of the program left unfinished is kept as " + clips.named[0] + ".";
    } else if (!clips.named.empty()) {
        text = "Recordings that an earlier run of the program left unfinished are kept as:";
        for (const std::string& path : clips.named) text += "\n" + path;
    }
    for (const LeftClips::Unnamed& hidden : clips.unnamed) {
        const fs::path path = hidden.hidden_path;
        if (!text.empty()) text += "\n";
        text += "A recording that an earlier run of the program left unfinished could not be given a name (" +
                hidden.cause + "). It is kept in the hidden file " + path.filename().string() + " in " +
                path.parent_path().string() + ".";
    }
    return std::pair{std::string(count == 1 ? "Recording recovered" : "Recordings recovered"), text};
}

}  // namespace brellix::app
