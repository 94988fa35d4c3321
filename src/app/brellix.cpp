// Entry point of the program.
#include <string>
#include <vector>

#include "app/widgets/main_func.h"
#include "platform/program_end.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int status = brellix::app::main_func(argv[0], arguments);
    // Every worker stops and is joined before the statics go.
    return brellix::end_program(status);
}
