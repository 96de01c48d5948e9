#pragma once

#include <ctime>

namespace platform {

// localtime_r for listings, which convert one time per row: glibc's
// localtime_r takes a lock and converts through the zone's rules on every
// call. The zone's offset is remembered per day (UTC) without a change, so
// each further time of such a day is plain arithmetic.
// Fills tm_year, tm_mon, tm_mday, tm_hour, tm_min, tm_sec, tm_wday, tm_yday,
// tm_isdst and tm_gmtoff as localtime_r does. False where localtime_r fails.
// Thread-safe (the memory is per thread).
bool listingLocalTime(std::time_t value, struct tm& result);

}  // namespace platform
