#pragma once
// What the station database panel shows for one channel: which stations, in which
// order, the text of each row, whether a station is on air at a minute of the day,
// which rows carry the exact-frequency marker, and the detail line of a station.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "stations/turtle_container.h"

namespace brellix::stations {

// The stations of `channel` (none without a store), only those of `enabled`
// countries unless `all`; those with decimals in their exact frequency first,
// each group in the store's order.
std::vector<const TurtleDataset*> listed_stations(const TurtleContainer* store, int channel, bool all,
                                                  const std::vector<std::string>& enabled);

// Width of the station column: the longest name (at least 1) plus one.
std::size_t station_column_width(const std::vector<const TurtleDataset*>& stations);
// "  " exact (9) " " ITU (3) "  " station (width) " " location [" (" area ")"].
std::string row_text(const TurtleDataset& station, std::size_t station_width);

// On air at `minute` (0..1439): on <= m <= off, or across midnight when off <= on.
bool on_air(const TurtleDataset& station, int minute);

// Tolerance of an exact frequency with this many decimals, nothing when such a
// station takes no part in the markers (0 or 5 and more decimals).
std::optional<double> marker_tolerance(int precision);

struct MarkerUpdate {
    // Per row: the marker to set, or nothing to leave it as it is.
    std::vector<std::optional<bool>> markers;
    // The last matching row, else the row of least deviation (the first row when
    // none took part).
    std::size_t scroll_target = 0;
};
MarkerUpdate marker_update(const std::vector<const TurtleDataset*>& stations, double exact_khz);

// Power, schedule and frequency range of the first detail line (without the two
// leading blanks): "D=100.0kW N=10.0kW  1800-2300 [1390-1400]".
std::string detail_text(const TurtleDataset& station);

}  // namespace brellix::stations
