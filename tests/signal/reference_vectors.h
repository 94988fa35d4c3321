#pragma once
// The reference vectors of tests/data/signal, made by make_reference_vectors.py.

#include <complex>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace brellix::test {

inline const nlohmann::json& reference_vectors() {
    static const nlohmann::json vectors = [] {
        const char* folder = std::getenv("BRELLIX_TEST_DATA");
        std::ifstream in(std::string(folder ? folder : BRELLIX_SOURCE_TEST_DATA) + "/signal/reference_vectors.json");
        return nlohmann::json::parse(in);
    }();
    return vectors;
}

template <typename T>
std::vector<std::complex<T>> complex_values(const nlohmann::json& split) {
    std::vector<std::complex<T>> values;
    for (std::size_t i = 0; i < split["re"].size(); ++i)
        values.emplace_back(split["re"][i].get<T>(), split["im"][i].get<T>());
    return values;
}

inline double largest_magnitude(const std::vector<std::complex<double>>& values) {
    double largest = 1.0;
    for (const auto& v : values) largest = std::max(largest, std::abs(v));
    return largest;
}

}  // namespace brellix::test
