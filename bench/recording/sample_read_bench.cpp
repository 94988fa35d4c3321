// Throughput of reading a 16-bit stereo I/Q recording front to back with the page
// cache warm: plain read(), the synchronous sample reader and the prefetching one.
//   sample_read_bench [folder]   (default /tmp/brellix-bench; the file is kept there)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "recording/sdr_data_file.h"

namespace {

namespace fs = std::filesystem;
using namespace brellix;

constexpr std::int64_t kDataBytes = std::int64_t{1} << 30;  // 1 GiB of samples
constexpr int kHeaderBytes = 44;

void put_le(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A plain RIFF WAV with two 16-bit channels (one I/Q pair) at 2 MHz.
fs::path make_recording(const fs::path& folder) {
    const fs::path path = folder / "iq16_stereo_1GiB.wav";
    std::error_code error;
    if (fs::file_size(path, error) == static_cast<std::uintmax_t>(kDataBytes + kHeaderBytes)) return path;
    fs::create_directories(folder);
    std::printf("writing %s ...\n", path.c_str());
    std::string header = "RIFF";
    put_le(header, static_cast<std::uint32_t>(kDataBytes + 36), 4);
    header += "WAVEfmt ";
    put_le(header, 16, 4);
    put_le(header, 1, 2);
    put_le(header, 2, 2);
    put_le(header, 2000000, 4);
    put_le(header, 8000000, 4);
    put_le(header, 4, 2);
    put_le(header, 16, 2);
    header += "data";
    put_le(header, static_cast<std::uint32_t>(kDataBytes), 4);

    const fs::path partial = path.string() + ".part";
    FILE* out = std::fopen(partial.c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("cannot write " + partial.string());
    std::fwrite(header.data(), 1, header.size(), out);
    std::vector<std::int16_t> chunk(1 << 20);
    std::uint32_t state = 12345;
    for (std::int64_t written = 0; written < kDataBytes; written += 2 * static_cast<std::int64_t>(chunk.size())) {
        for (auto& v : chunk) v = static_cast<std::int16_t>((state = state * 1664525u + 1013904223u) >> 16);
        std::fwrite(chunk.data(), 2, chunk.size(), out);
    }
    std::fclose(out);
    fs::rename(partial, path);
    return path;
}

double seconds_of(const std::function<void()>& run) {
    double best = 1e30;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

double plain_read_seconds(const fs::path& path, std::size_t chunk_bytes) {
    std::vector<char> buffer(chunk_bytes);
    return seconds_of([&] {
        const int fd = ::open(path.c_str(), O_RDONLY);
        while (::read(fd, buffer.data(), buffer.size()) > 0) {
        }
        ::close(fd);
    });
}

double reader_seconds(const fs::path& path, std::optional<std::int64_t> prefetch, std::int64_t block_frames) {
    return seconds_of([&] {
        auto reader = get_data_file(path.string(), "SDR#", prefetch);
        reader->seek(0);
        float sink = 0.0f;
        for (std::int64_t frame = 0; frame + block_frames <= reader->frames(); frame += block_frames)
            sink += reader->read(block_frames).values.back();
        if (sink == 12345.0f) std::printf(" ");
    });
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/brellix-bench");
    const auto path = make_recording(folder);
    const double megabytes = static_cast<double>(kDataBytes) / 1e6;
    plain_read_seconds(path, 1 << 20);  // warm the page cache

    std::printf("%s, %.0f MB of 16-bit I/Q, page cache warm\n", path.c_str(), megabytes);
    std::printf("MB/s of file bytes, best of 3 passes; readers deliver float rows (twice the bytes)\n");
    const double best_plain = megabytes / plain_read_seconds(path, 1 << 20);
    std::printf("  plain read(), 1 MiB chunks                        %8.0f\n", best_plain);

    // The analysis reads big blocks synchronously, the receiver small ones with a
    // read-ahead of 20 blocks.
    struct Case {
        const char* reader;
        std::int64_t block_frames;
        std::optional<std::int64_t> prefetch;
    };
    const Case cases[] = {{"synchronous", 65536, std::nullopt},
                          {"synchronous", 1 << 20, std::nullopt},
                          {"synchronous", 1 << 22, std::nullopt},
                          {"prefetching", 8192, 20 * 8192},
                          {"prefetching", 100000, 20 * 100000}};
    for (const auto& c : cases) {
        const double plain = megabytes / plain_read_seconds(path, static_cast<std::size_t>(c.block_frames) * 4);
        const double reader = megabytes / reader_seconds(path, c.prefetch, c.block_frames);
        std::printf("  %-11s blocks of %7lld frames  %8.0f   (%3.0f%% of 1 MiB reads; read() of the block size %6.0f)\n",
                    c.reader, static_cast<long long>(c.block_frames), reader, 100.0 * reader / best_plain, plain);
    }
    return 0;
}
