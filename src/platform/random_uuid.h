#pragma once
// Random identifiers.

#include <string>

namespace brellix {

// A random version-4 UUID in canonical text form: 36 characters, lower-case
// hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by hyphens.
std::string random_uuid_text();

}  // namespace brellix
