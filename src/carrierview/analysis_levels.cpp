/*
 * Adapts an analysis geometry to the AnalysisLevels interface, sharing ownership of it, and
 * answers with no value when the geometry is null.
 */
#include "carrierview/analysis_levels.h"

#include "view/analysis_interface.h"

namespace brellix::carrierview {

namespace {

class GeometryLevels final : public AnalysisLevels {
public:
    explicit GeometryLevels(std::shared_ptr<AnalysisInterface10kLowRes> geometry) : geometry_(std::move(geometry)) {}

    std::optional<RowContrast> contrast() const override {
        if (!geometry_) return std::nullopt;
        const ContrastInfo& info = geometry_->get_contrast();
        // Both limits are needed for a contrast, so one alone counts as none.
        if (!info.db_min || !info.db_hil) return std::nullopt;
        return RowContrast{*info.db_min, *info.db_hil};
    }

    std::optional<double> snr_for_date(double frequency_khz, UtcTime date) const override {
        return geometry_ ? geometry_->get_snr_for_date(frequency_khz, date) : std::nullopt;
    }

private:
    std::shared_ptr<AnalysisInterface10kLowRes> geometry_;
};

}  // namespace

// A null geometry is accepted too: the result is still a valid object whose answers are all empty.
std::shared_ptr<const AnalysisLevels> levels_of(std::shared_ptr<AnalysisInterface10kLowRes> geometry) {
    return std::make_shared<GeometryLevels>(std::move(geometry));
}

}  // namespace brellix::carrierview
