// Writes debug lines, so that tests can see the debug switch of a fresh process
// and the debug lines of the resampling search.
//   debug_print_probe                      -> one debug line
//   debug_print_probe resample IN OUT      -> the lines of get_resample_factors
//   debug_print_probe two_step U D         -> the lines of find_exact_two_step_resampling
#include <string>

#include "platform/debug.h"
#include "platform/helpers.h"

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "resample") {
        brellix::get_resample_factors(std::stoll(argv[2]), std::stoll(argv[3]));
    } else if (argc == 4 && std::string(argv[1]) == "two_step") {
        brellix::find_exact_two_step_resampling(std::stoll(argv[2]), std::stoll(argv[3]));
    } else {
        brellix::debug_print("probe", 42, 2.5);
    }
    return 0;
}
