// Loads the native library the way the program does, from the resources folder
// beside this program, and says what happened: "loaded", or the error and exit 1.
#include <iostream>

#include "recording/quarvel_lib.h"

int main() {
    try {
        brellix::quarvel_lib::library();
        std::cout << "loaded\n";
        return 0;
    } catch (const brellix::quarvel_lib::QuarvelLibError& error) {
        std::cout << error.what() << "\n";
        return 1;
    }
}
