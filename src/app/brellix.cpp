// Entry point of the program.
#include <string>
#include <vector>

#include "app/gui/main_func.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return brellix::app::main_func(argv[0], arguments);
}
