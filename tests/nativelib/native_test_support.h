#pragma once
// Access to the real native library beside the test programs, and stored values.

#include <dlfcn.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "recording/quarvel_lib.h"

namespace brellix::test {

// An exported function of the library that the binding does not bind.
template <typename Function>
Function native_function(const char* name) {
    static void* const handle =
        ::dlopen(quarvel_lib::library_path(quarvel_lib::program_resources_folder()).c_str(), RTLD_NOW);
    void* symbol = handle != nullptr ? ::dlsym(handle, name) : nullptr;
    if (symbol == nullptr) throw std::runtime_error(std::string("no native function ") + name);
    return reinterpret_cast<Function>(symbol);
}

// `value` as `bytes` little-endian bytes (two's complement).
inline std::string stored_value(std::int64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
    return out;
}

}  // namespace brellix::test
