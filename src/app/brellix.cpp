// Entry point of the program.
#include <iostream>

#include "platform/program_end.h"
#include "platform/version.h"

int main() {
    std::cout << "Brellix " << brellix::version::program_version() << "\n";
    // Every worker stops and is joined before the statics go.
    return brellix::end_program(0);
}
