#pragma once
// The reference vectors of tests/data/signal/filter_vectors.json, made by
// make_filter_vectors.py. Test targets that include this define
// BRELLIX_SOURCE_TEST_DATA; ctest sets BRELLIX_TEST_DATA.

#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace brellix::test {

inline const nlohmann::json& filter_vectors() {
    static const nlohmann::json vectors = [] {
        const char* folder = std::getenv("BRELLIX_TEST_DATA");
        std::ifstream in(std::string(folder ? folder : BRELLIX_SOURCE_TEST_DATA) + "/signal/filter_vectors.json");
        return nlohmann::json::parse(in);
    }();
    return vectors;
}

}  // namespace brellix::test
