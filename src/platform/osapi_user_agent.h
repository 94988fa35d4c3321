#pragma once
// The User-Agent text of the program's web requests:
// "Brellix/" + build + " (" + platform description + "; " + machine type + ")".

#include <cstdint>
#include <string>
#include <string_view>

namespace brellix {

std::string user_agent_text(std::int64_t program_build, std::string_view platform_description,
                            std::string_view machine_type);

// Made anew at every call from this build and this system.
std::string get_user_agent_string();

}  // namespace brellix
