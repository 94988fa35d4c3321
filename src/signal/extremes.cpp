#include "signal/extremes.h"

namespace brellix {

// Four blocks at a time: four independent chains keep the processor's compare
// units busy where one chain would wait for each result.
void block_maxima(std::span<const double> values, std::size_t block_size, std::span<double> maxima) {
    const std::size_t blocks = maxima.size();
    const double* data = values.data();
    std::size_t k = 0;
    for (; k + 4 <= blocks; k += 4) {
        const double* b0 = data + k * block_size;
        const double* b1 = b0 + block_size;
        const double* b2 = b1 + block_size;
        const double* b3 = b2 + block_size;
        double m0 = b0[0], m1 = b1[0], m2 = b2[0], m3 = b3[0];
        for (std::size_t j = 1; j < block_size; ++j) {
            m0 = larger_of(m0, b0[j]);
            m1 = larger_of(m1, b1[j]);
            m2 = larger_of(m2, b2[j]);
            m3 = larger_of(m3, b3[j]);
        }
        maxima[k] = m0;
        maxima[k + 1] = m1;
        maxima[k + 2] = m2;
        maxima[k + 3] = m3;
    }
    for (; k < blocks; ++k) {
        const double* block = data + k * block_size;
        double m = block[0];
        for (std::size_t j = 1; j < block_size; ++j) m = larger_of(m, block[j]);
        maxima[k] = m;
    }
}

// Four chains, each started from the first value: a NaN there makes every chain
// NaN, as the single scan would be; otherwise each chain holds the smallest of
// the first value and its own share, and the last fold gives the smallest of all.
double smallest_value(std::span<const double> values) {
    const std::size_t n = values.size();
    double s0 = values[0], s1 = s0, s2 = s0, s3 = s0;
    std::size_t i = 1;
    for (; i + 4 <= n; i += 4) {
        s0 = smaller_of(s0, values[i]);
        s1 = smaller_of(s1, values[i + 1]);
        s2 = smaller_of(s2, values[i + 2]);
        s3 = smaller_of(s3, values[i + 3]);
    }
    for (; i < n; ++i) s0 = smaller_of(s0, values[i]);
    return smaller_of(smaller_of(smaller_of(s0, s1), s2), s3);
}

}  // namespace brellix
