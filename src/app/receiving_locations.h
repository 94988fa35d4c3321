#pragma once
// The receiving-location store (qth.json) as the window's late start-up uses it.

#include "app/window_seams.h"

namespace brellix::app {

class ReceivingLocations : public LocationStore {
public:
    bool empty() const override;
    Status add_qth_entry(const std::string& name, const std::string& mwlist_id) override;
    std::optional<StoreFileProblem> file_problem() const override;
};

}  // namespace brellix::app
