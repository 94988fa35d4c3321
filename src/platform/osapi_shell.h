#pragma once
// Opens a file, folder or web address with the system's default application, and
// shows where a file lies in the file manager. Both start a program and return at
// once: true when it was started, false otherwise; they never throw. No command
// interpreter ever sees a path: programs get argument vectors, and Windows
// documents are opened through the shell's own open call.

#include <string>
#include <string_view>
#include <vector>

namespace brellix::osapi_shell {

// How programs are started; tests put a recorder in its place.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Starts the program named by the first argument (searched in PATH when it
    // holds no separator) with the other arguments, without waiting for it.
    virtual bool start_program(const std::vector<std::string>& arguments) = 0;
    // Windows only: opens a file, folder or address with its default application.
    virtual bool open_with_default_application(const std::string& path) = 0;
};

// The launcher of this system. POSIX: posix_spawn without a shell; the child is
// reaped when it ends, so no zombie stays. Windows: CreateProcessW without a
// console window, and ShellExecuteW for documents.
ProgramLauncher& system_launcher();

bool open_generic(std::string_view path);
bool open_generic(std::string_view path, std::string_view os_name, ProgramLauncher& launcher);

// Windows selects the file in its folder; Linux opens the file's folder; macOS
// reveals the folder in the Finder.
bool open_file_browser(std::string_view path);
bool open_file_browser(std::string_view path, std::string_view os_name, ProgramLauncher& launcher);

// One Windows command line from an argument vector, quoted so that the program's
// argument parser gets the same vector back.
std::string windows_command_line(const std::vector<std::string>& arguments);

}  // namespace brellix::osapi_shell
