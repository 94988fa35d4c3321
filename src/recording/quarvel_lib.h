#pragma once
// The program's only door to the native library quarvelLib: finds it in the
// program's resources folder, loads it once per process, binds its functions and
// wraps them for the program's arrays. Complex blocks are passed by address and
// changed in place; reads return a new float array or fill the caller's.

#include <complex>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

struct SyncFileHandle;
struct AsyncFileHandle;

namespace brellix::quarvel_lib {

// The library cannot be loaded or lacks a function; the text names the file.
class QuarvelLibError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folder "resources" beside the running program (the folder of /proc/self/exe).
std::filesystem::path program_resources_folder();
// The library file of this operating system inside a resources folder.
std::filesystem::path library_path(const std::filesystem::path& resources_folder);

// The ten functions of one loaded library, bound once.
struct LibraryFunctions {
    double (*pll_core)(double*, std::int32_t, double, double, double*, double*, double*, std::int32_t);
    void (*pll_core_passive)(const double*, std::int32_t, double, double*, double*, double*, double*);
    void (*mixer32)(float*, std::int32_t, double, double);
    void (*mixer64)(double*, std::int32_t, double, double);
    AsyncFileHandle* (*asyncio_file_open)(const char*, std::uint64_t, std::uint8_t, std::uint8_t, std::uint64_t);
    int (*asyncio_file_read)(AsyncFileHandle*, std::uint64_t, std::uint64_t, float*);
    void (*asyncio_file_close)(AsyncFileHandle*);
    SyncFileHandle* (*io_file_open)(const char*, std::uint8_t, std::uint8_t);
    int (*io_file_read)(SyncFileHandle*, std::uint64_t, std::uint64_t, float*);
    void (*io_file_close)(SyncFileHandle*);
};

// Loads the library file of `resources_folder` and binds every function; the
// library stays loaded until the process ends. Throws QuarvelLibError.
LibraryFunctions load_library(const std::filesystem::path& resources_folder);

// The process's library, loaded from program_resources_folder() at the first use
// (safe to call from several threads). Throws QuarvelLibError when it cannot be.
const LibraryFunctions& library();

// Loop state of the PLLs: frequency in half-turns per sample, phase in half-turns,
// the last sample's phase error in radians.
struct PllState {
    double freq = 0.0;
    double phase = 0.0;
    double phase_difference = 0.0;
};

struct PllCoreResult {
    double freq = 0.0;
    double phase = 0.0;
    double phase_difference = 0.0;
    double freq_avg = 0.0;  // mean loop frequency over the block
};

// Tracks the carrier of `complex_data` and overwrites it: mixed down with a unit
// carrier re-inserted when `fshift`, else the input plus the tracked oscillator.
PllCoreResult pll_core(std::span<std::complex<double>> complex_data, double bandwidth, double beta, double freq,
                       double phase, double phase_difference, bool fshift);
// Tracks without changing the block; the oscillator goes to `complex_vco`, which
// must be at least as long as `complex_data`.
PllState pll_core_passive(std::span<const std::complex<double>> complex_data, double bw, double freq,
                          double phase, double phase_difference, std::span<std::complex<double>> complex_vco);
// Rotates sample k by phase + k * frequency (radians).
void mixer32(std::span<std::complex<float>> complex_data, double frequency, double phase);
void mixer64(std::span<std::complex<double>> complex_data, double frequency, double phase);

// File readers. Handles are owned by the caller from open to close; null means the
// file could not be opened. Reads return `data_value_count` floats and throw
// NativeReadFailed when the library could not deliver all of them.
class NativeReadFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

AsyncFileHandle* asyncio_file_open(const std::string& path, std::uint64_t file_pos, std::uint8_t value_size,
                                   std::uint8_t value_type, std::uint64_t prefetch_value_count);
std::vector<float> asyncio_file_read(AsyncFileHandle* handle, std::uint64_t file_pos,
                                     std::uint64_t data_value_count);
// Reads destination.size() values into the caller's array.
void asyncio_file_read_into(AsyncFileHandle* handle, std::uint64_t file_pos, std::span<float> destination);
void asyncio_file_close(AsyncFileHandle* handle);

SyncFileHandle* io_file_open(const std::string& path, std::uint8_t value_size, std::uint8_t value_type);
std::vector<float> io_file_read(SyncFileHandle* handle, std::uint64_t file_pos, std::uint64_t data_value_count);
void io_file_read_into(SyncFileHandle* handle, std::uint64_t file_pos, std::span<float> destination);
void io_file_close(SyncFileHandle* handle);

}  // namespace brellix::quarvel_lib
