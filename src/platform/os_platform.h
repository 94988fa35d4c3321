#pragma once
// What the operating system says about itself: its name ("Windows", "Linux",
// "Darwin" or another), the machine type, a one-line platform description, and
// the folder that holds the running program.

#include <filesystem>
#include <string>

namespace brellix {

inline constexpr const char* kWindowsName = "Windows";
inline constexpr const char* kLinuxName = "Linux";
inline constexpr const char* kMacOsName = "Darwin";

// The system's name as uname reports it on POSIX systems, "Windows" on Windows.
std::string operating_system_name();
// The hardware architecture name ("x86_64", "aarch64", "arm64", "AMD64").
std::string machine_type();
// System name, release and machine joined by "-" ("Linux-6.1.0-18-amd64-x86_64").
std::string platform_description();
// The folder of the running program (it holds the "resources" folder).
std::filesystem::path program_folder();

}  // namespace brellix
