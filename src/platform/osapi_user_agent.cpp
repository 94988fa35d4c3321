/*
 * Puts a build number and two system texts into the User-Agent format; the first function takes
 * every part as an argument, so equal arguments give equal text on each machine.
 */
#include "platform/osapi_user_agent.h"

#include "platform/number_text.h"
#include "platform/os_platform.h"
#include "platform/version.h"

namespace brellix {

std::string user_agent_text(std::int64_t program_build, std::string_view platform_description,
                            std::string_view machine_type) {
    return "Brellix/" + integer_text(program_build) + " (" + std::string(platform_description) + "; " +
           std::string(machine_type) + ")";
}

std::string get_user_agent_string() {
    return user_agent_text(version::program_build(), platform_description(), machine_type());
}

}  // namespace brellix
