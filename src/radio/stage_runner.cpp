/*
 * Passes a stage's priority level to osapi_process and turns a refusal into a debug line naming
 * the stage.
 */
#include "radio/stage_runner.h"

#include <string>

#include "platform/debug.h"
#include "platform/osapi_process.h"

namespace brellix {

void set_stage_priority(int level, std::string_view stage) {
    if (auto status = osapi_process::set_priority(level); !status)
        debug_print(std::string(stage) + " keeps its priority: " + status.message());
}

}  // namespace brellix
