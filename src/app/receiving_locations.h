#pragma once
// The receiving-location store (qth.json) as the window's late start-up uses it.

#include "app/window_seams.h"

namespace brellix::app {

class ReceivingLocations : public LocationStore {
public:
    bool empty() const override;
    void add_qth_entry(const std::string& name, const std::string& mwlist_id) override;
};

}  // namespace brellix::app
