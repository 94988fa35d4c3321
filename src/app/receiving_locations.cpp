#include "app/receiving_locations.h"

#include "platform/debug.h"
#include "stations/qth_container.h"

namespace brellix::app {

bool ReceivingLocations::empty() const { return get_qth_container().qth_list().empty(); }

void ReceivingLocations::add_qth_entry(const std::string& name, const std::string& mwlist_id) {
    // A location list that cannot be written keeps the new entry in memory; the
    // start goes on.
    const Status added = get_qth_container().add_qth_entry(name, mwlist_id);
    if (!added) debug_print("Receiving location not saved:", added.message());
}

}  // namespace brellix::app
