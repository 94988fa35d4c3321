#include "recording/quarvel_lib.h"

#include <dlfcn.h>

#include <limits>
#include <type_traits>

#include "nativelib/quarvel_lib_api.h"

namespace brellix::quarvel_lib {

namespace {

// The bound types are the library's own declarations.
static_assert(std::is_same_v<decltype(LibraryFunctions::pll_core), decltype(&::pll_core)>);
static_assert(std::is_same_v<decltype(LibraryFunctions::pll_core_passive), decltype(&::pll_core_passive)>);
static_assert(std::is_same_v<decltype(LibraryFunctions::mixer32), decltype(&::mixer32)>);
static_assert(std::is_same_v<decltype(LibraryFunctions::mixer64), decltype(&::mixer64)>);
static_assert(std::is_same_v<decltype(LibraryFunctions::asyncio_file_open), decltype(&::asyncio_file_open)>);
static_assert(std::is_same_v<decltype(LibraryFunctions::asyncio_file_read), decltype(&::asyncio_file_read)>);
static_assert(std::is_same_v<decltype(LibraryFunctions::asyncio_file_close), decltype(&::asyncio_file_close)>);
static_assert(std::is_same_v<decltype(LibraryFunctions::io_file_open), decltype(&::io_file_open)>);
static_assert(std::is_same_v<decltype(LibraryFunctions::io_file_read), decltype(&::io_file_read)>);
static_assert(std::is_same_v<decltype(LibraryFunctions::io_file_close), decltype(&::io_file_close)>);

template <typename Function>
void bind(void* handle, const std::filesystem::path& path, const char* name, Function& function) {
    void* symbol = ::dlsym(handle, name);
    if (symbol == nullptr)
        throw QuarvelLibError("the native library " + path.string() + " has no function " + name);
    function = reinterpret_cast<Function>(symbol);
}

std::int32_t sample_count(std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("sample block too long for the native library");
    return static_cast<std::int32_t>(size);
}

std::vector<float> new_value_array(std::uint64_t data_value_count) {
    if (data_value_count > std::vector<float>().max_size()) throw std::length_error("read too large");
    return std::vector<float>(static_cast<std::size_t>(data_value_count));
}

}  // namespace

std::filesystem::path program_resources_folder() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) throw QuarvelLibError("cannot find the program folder: " + error.message());
    return program.parent_path() / "resources";
}

std::filesystem::path library_path(const std::filesystem::path& resources_folder) {
#if defined(_WIN32)
    return resources_folder / "quarvelLib.dll";
#elif defined(__APPLE__)
    return resources_folder / "quarvelLibDarwin.so";
#else
    return resources_folder / "quarvelLib.so";
#endif
}

LibraryFunctions load_library(const std::filesystem::path& resources_folder) {
    const auto path = library_path(resources_folder);
    // Never unloaded: handles and function addresses live as long as the process.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        throw QuarvelLibError("cannot load the native library " + path.string() +
                              (reason != nullptr ? std::string(": ") + reason : std::string()));
    }
    LibraryFunctions functions{};
    try {
        bind(handle, path, "pll_core", functions.pll_core);
        bind(handle, path, "pll_core_passive", functions.pll_core_passive);
        bind(handle, path, "mixer32", functions.mixer32);
        bind(handle, path, "mixer64", functions.mixer64);
        bind(handle, path, "asyncio_file_open", functions.asyncio_file_open);
        bind(handle, path, "asyncio_file_read", functions.asyncio_file_read);
        bind(handle, path, "asyncio_file_close", functions.asyncio_file_close);
        bind(handle, path, "io_file_open", functions.io_file_open);
        bind(handle, path, "io_file_read", functions.io_file_read);
        bind(handle, path, "io_file_close", functions.io_file_close);
    } catch (...) {
        ::dlclose(handle);
        throw;
    }
    return functions;
}

const LibraryFunctions& library() {
    static const LibraryFunctions functions = load_library(program_resources_folder());
    return functions;
}

PllCoreResult pll_core(std::span<std::complex<double>> complex_data, double bandwidth, double beta, double freq,
                       double phase, double phase_difference, bool fshift) {
    PllCoreResult result{freq, phase, phase_difference, 0.0};
    result.freq_avg = library().pll_core(reinterpret_cast<double*>(complex_data.data()),
                                         sample_count(complex_data.size()), bandwidth, beta, &result.freq,
                                         &result.phase, &result.phase_difference, fshift ? 1 : 0);
    return result;
}

PllState pll_core_passive(std::span<const std::complex<double>> complex_data, double bw, double freq,
                          double phase, double phase_difference, std::span<std::complex<double>> complex_vco) {
    if (complex_vco.size() < complex_data.size())
        throw std::length_error("oscillator block shorter than the sample block");
    PllState state{freq, phase, phase_difference};
    library().pll_core_passive(reinterpret_cast<const double*>(complex_data.data()),
                               sample_count(complex_data.size()), bw, &state.freq, &state.phase,
                               &state.phase_difference, reinterpret_cast<double*>(complex_vco.data()));
    return state;
}

void mixer32(std::span<std::complex<float>> complex_data, double frequency, double phase) {
    library().mixer32(reinterpret_cast<float*>(complex_data.data()), sample_count(complex_data.size()), frequency,
                      phase);
}

void mixer64(std::span<std::complex<double>> complex_data, double frequency, double phase) {
    library().mixer64(reinterpret_cast<double*>(complex_data.data()), sample_count(complex_data.size()), frequency,
                      phase);
}

AsyncFileHandle* asyncio_file_open(const std::string& path, std::uint64_t file_pos, std::uint8_t value_size,
                                   std::uint8_t value_type, std::uint64_t prefetch_value_count) {
    return library().asyncio_file_open(path.c_str(), file_pos, value_size, value_type, prefetch_value_count);
}

std::vector<float> asyncio_file_read(AsyncFileHandle* handle, std::uint64_t file_pos,
                                     std::uint64_t data_value_count) {
    auto values = new_value_array(data_value_count);
    asyncio_file_read_into(handle, file_pos, values);
    return values;
}

void asyncio_file_read_into(AsyncFileHandle* handle, std::uint64_t file_pos, std::span<float> destination) {
    if (library().asyncio_file_read(handle, file_pos, destination.size(), destination.data()) != QUARVEL_READ_OK)
        throw NativeReadFailed("prefetching read failed");
}

void asyncio_file_close(AsyncFileHandle* handle) { library().asyncio_file_close(handle); }

SyncFileHandle* io_file_open(const std::string& path, std::uint8_t value_size, std::uint8_t value_type) {
    return library().io_file_open(path.c_str(), value_size, value_type);
}

std::vector<float> io_file_read(SyncFileHandle* handle, std::uint64_t file_pos, std::uint64_t data_value_count) {
    auto values = new_value_array(data_value_count);
    io_file_read_into(handle, file_pos, values);
    return values;
}

void io_file_read_into(SyncFileHandle* handle, std::uint64_t file_pos, std::span<float> destination) {
    if (library().io_file_read(handle, file_pos, destination.size(), destination.data()) != QUARVEL_READ_OK)
        throw NativeReadFailed("read failed");
}

void io_file_close(SyncFileHandle* handle) { library().io_file_close(handle); }

}  // namespace brellix::quarvel_lib
