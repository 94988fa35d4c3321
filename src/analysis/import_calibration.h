#pragma once
// Clock calibration jobs: the accumulated spectrum of a job's measurements, the
// search of reference carriers in it, and the three methods that turn carriers into
// the frequency-error line.
//
// A point that yields no measurement (no carrier where one was expected, too few
// peaks for the passive fit, an undetermined line) gives a record whose
// `no_measurement` says why, never a measured error of zero.

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/import_jobs.h"
#include "platform/outcome.h"

namespace brellix::import_calibration {

// Sum of the centred magnitude spectra of the job's measurements (windowed, unscaled),
// fft_frames values; N zeros for a job without measurements. Fails when a
// measurement does not hold fft_frames samples; reader failures are thrown.
Outcome<std::vector<double>> acquire_data(const CalibrationJob& job, CalibrationWorkData& work_data);

// The frequency in Hz of the carrier expected near reference_hz: iterated magnitude
// centroids over halving windows, then a Gaussian (log-parabola) interpolation
// between bins. Fails when a window leaves the spectrum, holds only zeros, or the
// interpolation gives no finite frequency.
Outcome<double> find_reference_carrier(std::span<const double> accumulated_fft_result, double reference_hz,
                                       double fft_resolution_hz, std::int64_t fft_index_offset, double width_hz);

// Ratio in dB of the carrier's bin to the strongest other strict local maximum
// within width_hz around it. Fails when that window leaves the spectrum.
Outcome<double> get_snr(std::span<const double> accumulated_fft_result, double reference_hz,
                        double fft_resolution_hz, std::int64_t fft_index_offset, double width_hz);

// The methods on an accumulated spectrum.
CalibrationRecord known_1_from_spectrum(const CalibrationJob& job, std::span<const double> spectrum);
CalibrationRecord known_2_from_spectrum(const CalibrationJob& job, std::span<const double> spectrum);
Outcome<CalibrationRecord> passive_from_spectrum(const CalibrationJob& job, std::span<const double> spectrum);

// The passive line through carriers found at `carrier_hz` near the nominal channel
// frequencies `slot_hz`: the worst-fitting points dropped one by one until at most
// ten remain, then the final fit. No measurement when a line is undetermined.
CalibrationRecord passive_line(const CalibrationJob& job, std::vector<double> slot_hz,
                               std::vector<double> carrier_hz);

Outcome<CalibrationRecord> calibration_method_known_1(const CalibrationJob& job, CalibrationWorkData& work_data);
Outcome<CalibrationRecord> calibration_method_known_2(const CalibrationJob& job, CalibrationWorkData& work_data);
Outcome<CalibrationRecord> calibration_method_passive(const CalibrationJob& job, CalibrationWorkData& work_data);

// Runs the method the job's calibration settings name. A method other than
// "Known_1", "Known_2" or "Passive" throws std::invalid_argument("Unknown
// calibration method " + method).
Outcome<CalibrationRecord> do_calibration(const CalibrationJob& job, CalibrationWorkData& work_data);

}  // namespace brellix::import_calibration
