/*
 * Answers from uname and the system's own record of the executable on POSIX systems, and from an
 * environment variable and the Windows API on Windows. Nothing is cached: each call asks the
 * system again. Failures of these system calls are thrown as exceptions.
 */
#include "platform/os_platform.h"

#include <cstdlib>
#include <stdexcept>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#define NOGDI
#include <windows.h>
#else
#include <sys/utsname.h>
#endif
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

namespace brellix {

#if defined(_WIN32)

std::string operating_system_name() { return kWindowsName; }

std::string machine_type() {
    const char* architecture = std::getenv("PROCESSOR_ARCHITECTURE");
    // An unset variable gives an empty text, and platform_description then ends in "-".
    return architecture != nullptr ? architecture : "";
}

std::string platform_description() { return std::string(kWindowsName) + "-" + machine_type(); }

std::filesystem::path program_folder() {
    std::wstring buffer(32768, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) throw std::runtime_error("cannot find the program's own path");
    // Cuts the zero padding after the path.
    buffer.resize(length);
    return std::filesystem::path(buffer).parent_path();
}

#else

namespace {

struct utsname system_names() {
    struct utsname names {};
    if (::uname(&names) != 0) throw std::runtime_error("uname failed");
    return names;
}

}  // namespace

// The name is copied into the returned string before the temporary struct goes.
std::string operating_system_name() { return system_names().sysname; }

std::string machine_type() { return system_names().machine; }

std::string platform_description() {
    const auto names = system_names();
    return std::string(names.sysname) + "-" + names.release + "-" + names.machine;
}

std::filesystem::path program_folder() {
#if defined(__APPLE__)
    // With size 0 the first call only reports the length needed, terminator included.
    std::uint32_t size = 0;
    ::_NSGetExecutablePath(nullptr, &size);
    std::string buffer(size, '\0');
    if (::_NSGetExecutablePath(buffer.data(), &size) != 0) throw std::runtime_error("cannot find the program's own path");
    // c_str() stops at the terminator, and symbolic links are resolved so that the folder is the
    // real file's.
    return std::filesystem::weakly_canonical(buffer.c_str()).parent_path();
#else
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
}

#endif

}  // namespace brellix
