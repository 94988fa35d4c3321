#pragma once
// What every analysis kernel and the clock calibration share: the samples of one
// measurement and the conversion of amplitudes to dB.

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

#include "analysis/import_jobs.h"

namespace brellix {

// Complex single-precision samples kept as interleaved I, Q floats, the layout the
// sample readers deliver, so a chunk becomes samples without a copy per value.
struct ComplexSamples {
    std::vector<float> iq;

    std::size_t size() const { return iq.size() / 2; }
    const std::complex<float>* data() const { return reinterpret_cast<const std::complex<float>*>(iq.data()); }
    std::complex<float> operator[](std::size_t i) const { return data()[i]; }
};

// The samples of one measurement: its chunks read in order and joined. The reader
// stays open in the work data (`file`, `current_filepath`) and is replaced only when
// a chunk names another recording. Reader failures are thrown to the caller.
ComplexSamples load_data(SampleLoaderState& work_data, const Measurement& measurement);
// The same read straight into the work data's reused `sample_buffer`; the samples
// stay valid until the next read through `work_data`.
std::span<const std::complex<float>> load_samples(SampleLoaderState& work_data, const Measurement& measurement);
// The same read into `destination`, interleaved I, Q floats, which must hold
// 2 × measurement_frames(measurement) values; returns the samples written.
std::size_t load_samples_into(SampleLoaderState& work_data, const Measurement& measurement,
                              std::span<float> destination);
// The frames of a measurement's chunks together.
std::size_t measurement_frames(const Measurement& measurement);

// 20·log10 of each amplitude, amplitudes below the smallest normal single-precision
// value taken as that value (so 0 gives about −758.5956 dB).
std::vector<double> numpy_array_to_dbm(const std::vector<double>& values);
inline std::vector<double> array_to_dbm(const std::vector<double>& values) { return numpy_array_to_dbm(values); }

// 20·log10(value) when value is above 0, else the level of the smallest normal
// single-precision value. A positive value below that floor is not raised.
double value_to_dbm(double value);

// 2^−126, the smallest positive normal single-precision value.
double get_smallest_normal32();

}  // namespace brellix
