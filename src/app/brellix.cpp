// Entry point of the program.
#include <iostream>

#include "platform/version.h"

int main() {
    std::cout << "Brellix " << brellix::version::program_version() << "\n";
    return 0;
}
