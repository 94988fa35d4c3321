#pragma once
// Runs a program as a child process (no shell) and collects what it wrote.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brellix::test {

struct ChildResult {
    int exit_code = -1;  // -1 when it did not exit normally
    std::string standard_output;
};

// Runs `arguments` (the first is the program path) with the environment of this
// process changed by `set` (name -> value) and with the names in `unset` removed.
ChildResult run_child(const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& set = {},
                      const std::vector<std::string>& unset = {});

// The folder that holds the running test program.
std::string own_program_folder();

}  // namespace brellix::test
