#pragma once
// What a carrier view's master image reads of the analysis it was made from: the
// contrast and the channel's signal-to-noise ratio at each line's date.

#include <memory>
#include <optional>

#include "carrierview/master_image.h"
#include "platform/utc_time.h"

namespace brellix {
class AnalysisInterface10kLowRes;
}

namespace brellix::carrierview {

class AnalysisLevels {
public:
    virtual ~AnalysisLevels() = default;
    // db_min and db_hil of the analysis; none when either is unset.
    virtual std::optional<RowContrast> contrast() const = 0;
    virtual std::optional<double> snr_for_date(double frequency_khz, UtcTime date) const = 0;
};

// The levels of an analysis geometry, which the result keeps alive.
std::shared_ptr<const AnalysisLevels> levels_of(std::shared_ptr<AnalysisInterface10kLowRes> geometry);

}  // namespace brellix::carrierview
