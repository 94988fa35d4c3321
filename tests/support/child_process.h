#pragma once
// Runs a program as a child process (no shell) and collects what it wrote.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brellix::test {

struct ChildResult {
    int exit_code = -1;  // -1 when it did not exit normally
    std::string standard_output;
    // Collected by run_child_alone and run_child_alone_until only; elsewhere it
    // goes to the test's own.
    std::string standard_error;
    // run_child_until: the text came before the deadline (run_child_when: `ready`
    // held before it).
    bool text_seen = false;
    // run_child_when: how long the child took from the termination request to its
    // end (none when it was never asked, or was killed).
    std::optional<std::chrono::milliseconds> end_after_request;
};

// Runs `arguments` (the first is the program path) with the environment of this
// process changed by `set` (name -> value) and with the names in `unset` removed.
ChildResult run_child(const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& set = {},
                      const std::vector<std::string>& unset = {});

// The same, but the child gets a termination request (SIGTERM) once its output
// holds `text`, or after `most_seconds` at the latest; its output is then read to
// the end. One that does not end on the request is killed (SIGKILL) a minute later.
ChildResult run_child_until(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& set,
                            const std::string& text, int most_seconds = 30);

// The same, but the termination request goes once `ready` (asked with the output so
// far, about every 0.1 s) says so, or after `most_seconds`; one still running
// `kill_seconds` after the request is killed (SIGKILL).
ChildResult run_child_when(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& set,
                           const std::function<bool(const std::string& output)>& ready, int most_seconds,
                           int kill_seconds);

// Like run_child, for a child that ends by itself: one still running after
// `most_seconds` is killed (SIGKILL), which shows as exit_code -1.
ChildResult run_child_to_end(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& set,
                             int most_seconds = 60);

// Runs `arguments` with only the variables of `environment` (nothing of this
// process's own), collecting standard error apart. A child still running after
// `most_seconds` is killed (SIGKILL), which shows as exit_code -1: a hang fails
// the test without the test timing anything.
ChildResult run_child_alone(const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& environment, int most_seconds = 30);

// run_child_until with only the variables of `environment`, collecting standard
// error apart.
ChildResult run_child_alone_until(const std::vector<std::string>& arguments,
                                  const std::map<std::string, std::string>& environment, const std::string& text,
                                  int most_seconds = 30);

// Runs `body` in a forked copy of this process and answers the code it returned
// (-1 when the copy did not exit normally). Start no thread before calling it.
int run_forked(const std::function<int()>& body);

// Starts `body` in a forked copy that repeats it until killed, lets it run for
// `microseconds`, kills it with SIGKILL and reaps it. Answers how many times the
// copy finished `body` (counted through a pipe), so callers see it got going.
long run_forked_until_killed(const std::function<void()>& body, long microseconds);

// The folder that holds the running test program.
std::string own_program_folder();

}  // namespace brellix::test
