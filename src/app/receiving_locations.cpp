#include "app/receiving_locations.h"

#include "stations/qth_container.h"

namespace brellix::app {

bool ReceivingLocations::empty() const { return get_qth_container().qth_list().empty(); }

Status ReceivingLocations::add_qth_entry(const std::string& name, const std::string& mwlist_id) {
    // A location list that cannot be written keeps the new entry in memory; the
    // start goes on and the window says why.
    return get_qth_container().add_qth_entry(name, mwlist_id);
}

std::optional<StoreFileProblem> ReceivingLocations::file_problem() const { return get_qth_container().file_problem(); }

}  // namespace brellix::app
