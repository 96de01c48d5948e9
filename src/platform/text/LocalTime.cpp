#include "platform/text/LocalTime.h"

#include <cstdint>
#include <vector>

namespace platform {

namespace {

constexpr std::int64_t kBucketSeconds = 24 * 60 * 60;
constexpr std::size_t kBuckets = 4096;  // days: eleven years of them

// Days since 1970-01-01 to the civil date (proleptic Gregorian).
void civilFromDays(std::int64_t days, int& year, int& month, int& day)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shifted = (5 * dayOfYear + 2) / 153;  // March is 0
    day = int(dayOfYear - (153 * shifted + 2) / 5 + 1);
    month = int(shifted < 10 ? shifted + 3 : shifted - 9);
    year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

struct Bucket {
    std::int64_t index = INT64_MIN;
    long offset = 0;
    int isDst = 0;
    const char* zone = nullptr;
};

}  // namespace

bool listingLocalTime(std::time_t value, struct tm& result)
{
    // The files of one folder are often spread over years: a day each,
    // allocated only by threads that format times.
    thread_local std::vector<Bucket> buckets;
    if (buckets.empty())
        buckets.resize(kBuckets);
    // tzset() with another TZ replaces these; the days then start over.
    thread_local long zoneSeen = ::timezone;
    thread_local const char* zoneNameSeen = ::tzname[0];
    if (zoneSeen != ::timezone || zoneNameSeen != ::tzname[0]) {
        buckets.assign(kBuckets, Bucket{});
        zoneSeen = ::timezone;
        zoneNameSeen = ::tzname[0];
    }
    const std::int64_t seconds = std::int64_t(value);
    const std::int64_t index = floorDiv(seconds, kBucketSeconds);
    Bucket& bucket = buckets[std::size_t(std::uint64_t(index) % buckets.size())];
    if (bucket.index != index) {
        // A day whose two ends share the offset has it throughout (zones
        // change at most once a day); the rare day of a change is left to
        // localtime_r.
        const std::time_t first = std::time_t(index * kBucketSeconds);
        const std::time_t last = first + std::time_t(kBucketSeconds - 1);
        struct tm atFirst, atLast;
        if (!::localtime_r(&first, &atFirst) || !::localtime_r(&last, &atLast))
            return ::localtime_r(&value, &result) != nullptr;
        if (atFirst.tm_gmtoff != atLast.tm_gmtoff || atFirst.tm_isdst != atLast.tm_isdst)
            return ::localtime_r(&value, &result) != nullptr;
        bucket.index = index;
        bucket.offset = atFirst.tm_gmtoff;
        bucket.isDst = atFirst.tm_isdst;
        bucket.zone = atFirst.tm_zone;
    }
    const std::int64_t local = seconds + bucket.offset;
    const std::int64_t days = floorDiv(local, 86400);
    const std::int64_t secondOfDay = local - days * 86400;
    int year = 0, month = 0, day = 0;
    civilFromDays(days, year, month, day);
    static constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    result = {};
    result.tm_year = year - 1900;
    result.tm_mon = month - 1;
    result.tm_mday = day;
    result.tm_hour = int(secondOfDay / 3600);
    result.tm_min = int(secondOfDay / 60 % 60);
    result.tm_sec = int(secondOfDay % 60);
    result.tm_wday = int((days % 7 + 11) % 7);  // 1970-01-01 was a Thursday
    result.tm_yday = kDaysBeforeMonth[month - 1] + day - 1 + (month > 2 && isLeapYear(year) ? 1 : 0);
    result.tm_isdst = bucket.isDst;
    result.tm_gmtoff = bucket.offset;
    result.tm_zone = bucket.zone;
    return true;
}

}  // namespace platform
