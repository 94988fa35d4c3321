#pragma once
// The reference vectors of tests/data/signal, made by make_reference_vectors.py.

#include <complex>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace brellix::test {

inline nlohmann::json read_vectors(const std::string& file_name) {
    const char* folder = std::getenv("BRELLIX_TEST_DATA");
    std::ifstream in(std::string(folder ? folder : BRELLIX_SOURCE_TEST_DATA) + "/signal/" + file_name);
    return nlohmann::json::parse(in);
}

inline const nlohmann::json& reference_vectors() {
    static const nlohmann::json vectors = read_vectors("reference_vectors.json");
    return vectors;
}

// The receiver's filter design, convolution and resampling (make_receiver_vectors.py).
inline const nlohmann::json& receiver_vectors() {
    static const nlohmann::json vectors = read_vectors("receiver_vectors.json");
    return vectors;
}

// The vector of a set whose input has `size` points (the sets are not in size order).
inline const nlohmann::json& vector_of_size(const nlohmann::json& set, std::size_t size) {
    for (const auto& vector : set)
        if (vector["input"]["re"].size() == size) return vector;
    throw std::out_of_range("no reference vector of " + std::to_string(size) + " points");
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
