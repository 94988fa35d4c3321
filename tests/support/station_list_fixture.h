#pragma once
// The made-up station list of the tests (tests/data/stations/turtle.txt, written
// by make_turtle.py beside it).

#include <cstdlib>
#include <filesystem>
#include <string>

namespace brellix::test {

inline std::filesystem::path station_list_fixture() {
    const char* folder = std::getenv("BRELLIX_TEST_DATA");
    return std::filesystem::path(folder != nullptr ? folder : BRELLIX_SOURCE_TEST_DATA) / "stations" / "turtle.txt";
}

}  // namespace brellix::test
