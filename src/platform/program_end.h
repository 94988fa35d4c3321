#pragma once
// The program's end with workers still running. Statics (the FFT plan cache, the
// native library, the debug output) die after main returns; a worker still
// running then would use them as they go. So main ends its workers first:
//
//     int main(...) {
//         ...
//         return end_program(application.exec());
//     }
//
// end_program ends the rendering pool, fires the stop token of every worker and
// waits for them: those that may hold user data for up to `timeout` (a worker busy
// with a job ends after it), those that hold none (the audio library's owner,
// which a hung sound server can hold in a call for half a minute, and the FFT
// planner, which a measurement holds for seconds) for `grace`.
// Should one not end in its time, the process exits at once with `exit_code`,
// without running static destructors or unloading libraries under it (output
// flushed first): a quick end instead of a crash at exit.

#include <chrono>

namespace brellix {

// Returns `exit_code` once no worker runs any more; exits the process with it
// otherwise.
int end_program(int exit_code, std::chrono::milliseconds timeout = std::chrono::seconds(30),
                std::chrono::milliseconds grace = std::chrono::milliseconds(500));

}  // namespace brellix
