/*
 * Holds one process-wide density, atomic so that threads may read it during a change.
 */
#include "view/display_density.h"

#include <atomic>

namespace brellix {

namespace {
std::atomic<double> density{1.0};
}

void set_display_density(double value) { density.store(value); }
double display_density() { return density.load(); }

}  // namespace brellix
