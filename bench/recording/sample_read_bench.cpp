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
#include <memory>
#include <optional>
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
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best time of each pass over `passes` rounds, the passes taking turns, so
// that a busy moment of the machine falls on all of them alike.
std::vector<double> best_seconds(int rounds, const std::vector<std::function<void()>>& passes) {
    std::vector<double> best(passes.size(), 1e30);
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < passes.size(); ++i) best[i] = std::min(best[i], seconds_of(passes[i]));
    return best;
}

// One pass of plain read() calls of `chunk_bytes` over the whole file.
std::function<void()> plain_read_pass(const fs::path& path, std::size_t chunk_bytes) {
    return [path, buffer = std::make_shared<std::vector<char>>(chunk_bytes)] {
        const int fd = ::open(path.c_str(), O_RDONLY);
        while (::read(fd, buffer->data(), buffer->size()) > 0) {
        }
        ::close(fd);
    };
}

// One pass of the sample reader over the recording in blocks: each a fresh block
// from read(), or read into one buffer the caller keeps (what the analysis and
// the receiver do).
std::function<void()> reader_pass(const fs::path& path, std::optional<std::int64_t> prefetch,
                                  std::int64_t block_frames, bool reuse_buffer) {
    return [=, buffer = std::make_shared<std::vector<float>>()] {
        auto reader = get_data_file(path.string(), "SDR#", prefetch);
        reader->seek(0);
        buffer->resize(static_cast<std::size_t>(block_frames) * reader->read_columns(false));
        float sink = 0.0f;
        for (std::int64_t frame = 0; frame + block_frames <= reader->frames(); frame += block_frames) {
            if (reuse_buffer) {
                reader->read_into(*buffer, block_frames);
                sink += buffer->back();
            } else {
                sink += reader->read(block_frames).values.back();
            }
        }
        if (sink == 12345.0f) std::printf(" ");
    };
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/brellix-bench");
    const auto path = make_recording(folder);
    const double megabytes = static_cast<double>(kDataBytes) / 1e6;
    plain_read_pass(path, 1 << 20)();  // warm the page cache

    std::printf("%s, %.0f MB of 16-bit I/Q, page cache warm\n", path.c_str(), megabytes);
    std::printf("MB/s of file bytes, best of 3 rounds; readers deliver float rows (twice the bytes)\n");

    // The analysis reads big blocks synchronously, the receiver small ones with a
    // read-ahead of 20 blocks.
    struct Case {
        const char* reader;
        std::int64_t block_frames;
        std::optional<std::int64_t> prefetch;
        bool goal;  // large synchronous reads: at least half the speed of plain reads
    };
    const Case cases[] = {{"synchronous", 65536, std::nullopt, false},
                          {"synchronous", 1 << 20, std::nullopt, true},
                          {"synchronous", 1 << 22, std::nullopt, true},
                          {"prefetching", 8192, 20 * 8192, false},
                          {"prefetching", 100000, 20 * 100000, false}};
    for (const auto& c : cases) {
        // Plain reads in 1 MiB chunks are the measure; beside them plain reads of
        // the block size, fresh blocks and blocks read into a kept buffer.
        const std::vector<double> seconds =
            best_seconds(3, {plain_read_pass(path, 1 << 20),
                             plain_read_pass(path, static_cast<std::size_t>(c.block_frames) * 4),
                             reader_pass(path, c.prefetch, c.block_frames, false),
                             reader_pass(path, c.prefetch, c.block_frames, true)});
        const auto rate = [&](std::size_t i) { return megabytes / seconds[i]; };
        std::printf("  %-11s blocks of %7lld frames: read() %6.0f, read_into() a kept buffer %6.0f;"
                    " plain read() of 1 MiB %6.0f, of the block size %6.0f\n",
                    c.reader, static_cast<long long>(c.block_frames), rate(2), rate(3), rate(0), rate(1));
        if (c.goal)
            std::printf("      read_into / plain read: %.2f (goal >= 0.5); against plain reads of the block size %.2f\n",
                        rate(3) / rate(0), rate(3) / rate(1));
    }
    return 0;
}
