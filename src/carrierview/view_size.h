#pragma once
// How large a carrier view will be, estimated before it is generated: its master
// image (bins across, time steps down), the picture shown at the largest vertical
// zoom, and how much recording the workers read. Views the program cannot show
// are refused; large ones are generated only after the user confirms.
//
// Limits: a master image of more than 16 million pixels (or wider than 16000
// bins) is refused: its largest picture alone would take about 300 MB. Above 4
// million pixels, or when the lines read more than 4 hours of recording, the user
// is warned first.

#include <cstdint>
#include <string>

#include "carrierview/carrier_view_request.h"
#include "model/data_container.h"

namespace brellix::carrierview {

inline constexpr std::int64_t kWarnMasterPixels = std::int64_t{4} << 20;
inline constexpr double kWarnSecondsRead = 4.0 * 3600.0;

struct ViewSizeEstimate {
    std::int64_t width = 0;          // bins of a line
    std::int64_t lines = 0;          // time steps of the range
    double seconds_per_line = 0.0;   // recording read for each line
    double seconds_read = 0.0;       // recording read in all
    std::int64_t pixels() const { return width * lines; }
};

ViewSizeEstimate estimate_view_size(const DataContainer& data, const CarrierViewRequest& request);

struct ViewSizeCheck {
    enum class Verdict { fine, warn, refuse };
    Verdict verdict = Verdict::fine;
    std::string text;  // the message for warn and refuse
};

ViewSizeCheck check_view_size(const ViewSizeEstimate& estimate);

}  // namespace brellix::carrierview
