// Runs platform services in a fresh process, where tests cannot reach otherwise:
//   platform_probe worker_crash   -> a worker crashes; its report reaches the debug output
#include <stdexcept>
#include <string>

#include "platform/worker.h"

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "worker_crash") {
        brellix::Worker worker("probe_worker", [] { throw std::runtime_error("probe failure"); });
        worker.join();
        return worker.crashed() ? 0 : 1;
    }
    return 2;
}
