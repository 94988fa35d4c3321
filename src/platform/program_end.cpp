/*
 * Ends the pool, then the workers, and chooses between a normal return and an immediate exit of
 * the process.
 */
#include "platform/program_end.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/debug.h"
#include "platform/multiprocessing_pool.h"
#include "platform/worker.h"

namespace brellix {

int end_program(int exit_code, std::chrono::milliseconds timeout, std::chrono::milliseconds grace) {
    end_pool();
    if (stop_and_join_all_workers(timeout, grace)) return exit_code;
    debug_print("Workers still running at the end; the program exits without cleaning up");
    // std::_Exit need not flush open streams, so without these calls buffered output could be
    // lost.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(exit_code);
}

}  // namespace brellix
