/*
 * Translates "open this" and "show where this lies" into a program start or a Windows shell call.
 * The overloads that take a system name and a launcher choose the command; the short ones supply
 * the running system's name and its launcher. One launcher class is built per platform, both
 * behind the same interface, and neither waits for the program it starts. On Windows the argument
 * vector is first joined into one quoted command line, then converted to UTF-16.
 */
#include "platform/osapi_shell.h"

#include <filesystem>

#include "platform/debug.h"
#include "platform/os_platform.h"

#if !defined(_WIN32)
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
extern char** environ;
#endif

namespace brellix::osapi_shell {

namespace {

// A path that begins with "-" would be read as an option by xdg-open and open.
std::string as_operand(std::string_view path) {
    std::string operand(path);
    // "-notes.txt" becomes "./-notes.txt", which names the same file.
    if (!operand.empty() && operand.front() == '-') operand.insert(0, "./");
    return operand;
}

// "/logs/a.txt" gives "/logs"; a bare "a.txt" has an empty parent and gives ".", the current
// folder.
std::string folder_of(std::string_view path) {
    std::string folder = std::filesystem::path(std::string(path)).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

}  // namespace

bool open_generic(std::string_view path, std::string_view os_name, ProgramLauncher& launcher) {
    try {
        if (os_name == kWindowsName) return launcher.open_with_default_application(std::string(path));
        if (os_name == kLinuxName) return launcher.start_program({"xdg-open", as_operand(path)});
        if (os_name == kMacOsName) return launcher.start_program({"open", as_operand(path)});
    } catch (...) {
        debug_print("cannot open", std::string(path));
    }
    return false;
}

bool open_file_browser(std::string_view path, std::string_view os_name, ProgramLauncher& launcher) {
    try {
        // "/select," and the path stay separate arguments, so that a path with spaces is quoted by
        // itself and the switch remains outside the quotes.
        if (os_name == kWindowsName) return launcher.start_program({"explorer.exe", "/select,", std::string(path)});
        if (os_name == kLinuxName) return launcher.start_program({"xdg-open", as_operand(folder_of(path))});
        if (os_name == kMacOsName) return launcher.start_program({"open", "-R", as_operand(folder_of(path))});
    } catch (...) {
        debug_print("cannot show", std::string(path));
    }
    return false;
}

bool open_generic(std::string_view path) {
    // The system name and the launcher are obtained before the inner function's own try block
    // begins, so exceptions from them are caught here.
    try {
        return open_generic(path, operating_system_name(), system_launcher());
    } catch (...) {
        return false;
    }
}

bool open_file_browser(std::string_view path) {
    try {
        return open_file_browser(path, operating_system_name(), system_launcher());
    } catch (...) {
        return false;
    }
}

std::string windows_command_line(const std::vector<std::string>& arguments) {
    std::string line;
    for (const auto& argument : arguments) {
        if (!line.empty()) line += ' ';
        // An empty argument needs quotes as well; without them it would vanish from the line and
        // shift those after it.
        const bool needs_quotes = argument.empty() || argument.find_first_of(" \t\n\v\"") != std::string::npos;
        if (!needs_quotes) {
            line += argument;
            continue;
        }
        line += '"';
        // Counts a run of backslashes that is held back until the next character shows whether it
        // must be doubled. The argument a\"b, with one backslash before the quote, is written as
        // "a\\\"b".
        std::size_t backslashes = 0;
        for (const char c : argument) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // Backslashes before a quote are doubled and the quote escaped;
            // elsewhere they stand for themselves.
            line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        line.append(backslashes * 2, '\\');
        line += '"';
    }
    return line;
}

#if !defined(_WIN32)

namespace {

class PosixLauncher final : public ProgramLauncher {
public:
    bool start_program(const std::vector<std::string>& arguments) override {
        if (arguments.empty()) return false;
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 1);
        // The pointers refer to the caller's strings, which outlive the spawn call. The cast only
        // satisfies its signature; the strings are not written to.
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        // posix_spawnp() returns the error number itself. The child gets this program's
        // environment.
        const int error = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
        if (error != 0) {
            debug_print("cannot start", arguments.front());
            return false;
        }
        // Fire and forget: a detached waiter collects the exit status so that the
        // child leaves no zombie, however long it runs.
        std::thread([pid] {
            // Waits for this one pid, so the exit status of other children is left alone, and
            // starts over when a signal interrupts the wait.
            int status = 0;
            while (::waitpid(pid, &status, 0) == -1 && errno == EINTR) {
            }
        }).detach();
        return true;
    }

    bool open_with_default_application(const std::string&) override { return false; }
};

}  // namespace

ProgramLauncher& system_launcher() {
    static PosixLauncher launcher;
    return launcher;
}

#endif

}  // namespace brellix::osapi_shell

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#define NOGDI
#include <windows.h>
#include <shellapi.h>

namespace brellix::osapi_shell {

namespace {

std::wstring wide_text(const std::string& text) {
    if (text.empty()) return {};
    // The first call measures and the second fills. With an explicit size no terminator is
    // counted, and empty text has returned already because the function rejects a length of zero.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

class WindowsLauncher final : public ProgramLauncher {
public:
    bool start_program(const std::vector<std::string>& arguments) override {
        if (arguments.empty()) return false;
        // Must be a modifiable buffer: CreateProcessW may write into its command line argument.
        std::wstring command_line = wide_text(windows_command_line(arguments));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                              nullptr, &startup, &process))
            return false;
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        // Closing the handles does not end the child; it only gives up this program's references
        // to it.
        return true;
    }

    bool open_with_default_application(const std::string& path) override {
        const std::wstring wide_path = wide_text(path);
        const auto result = reinterpret_cast<INT_PTR>(
            ::ShellExecuteW(nullptr, L"open", wide_path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        // ShellExecuteW reports success as a value above 32; the returned handle is not a real
        // one.
        return result > 32;
    }
};

}  // namespace

ProgramLauncher& system_launcher() {
    static WindowsLauncher launcher;
    return launcher;
}

}  // namespace brellix::osapi_shell
#endif
