#include "support/scoped_time_zone.h"

#include <cstdlib>
#include <ctime>

namespace brellix::test {

ScopedTimeZone::ScopedTimeZone(const std::string& posix_rule) {
    if (const char* current = std::getenv("TZ")) previous_ = current;
    ::setenv("TZ", posix_rule.c_str(), 1);
    ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (previous_)
        ::setenv("TZ", previous_->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

}  // namespace brellix::test
