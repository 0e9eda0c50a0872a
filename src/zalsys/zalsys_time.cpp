// Ticks, sleeping, the performance counter and the date and time records.
#include <ctime>

#include "zalsys/zalsys.h"

namespace zal::sys {

namespace {

// The record the handheld fills: eight 16-bit fields.
struct SystemTime {
    // Order and width fix the layout that callers read through the pointer they pass in, so
    // reordering the fields moves every value.
    uint16_t year, month, day_of_week, day, hour, minute, second, milliseconds;
};

// Splits the realtime clock into calendar parts, in the local zone or in UTC. The reentrant _r
// forms write into the stack tm, so concurrent callers share no buffer.
void fill_time(SystemTime* out, bool local) {
    // A null record is left alone and nothing is written.
    if (!out) return;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts;
    if (local) localtime_r(&now.tv_sec, &parts);
    else gmtime_r(&now.tv_sec, &parts);
    out->year = static_cast<uint16_t>(parts.tm_year + 1900);
    // tm counts months from 0, so tm_mon 0 becomes month 1; tm_year counts from 1900 and is
    // shifted the same way above.
    out->month = static_cast<uint16_t>(parts.tm_mon + 1);
    // tm_wday keeps its 0-based count, with Sunday as 0.
    out->day_of_week = static_cast<uint16_t>(parts.tm_wday);
    out->day = static_cast<uint16_t>(parts.tm_mday);
    out->hour = static_cast<uint16_t>(parts.tm_hour);
    out->minute = static_cast<uint16_t>(parts.tm_min);
    out->second = static_cast<uint16_t>(parts.tm_sec);
    // Milliseconds come from the nanosecond part: 999,999,999 ns gives 999, so the field stays
    // below 1000.
    out->milliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
}

// The cast keeps only the low 32 bits of the service's tick.
int32_t GetTickCount() { return static_cast<int32_t>(g_services->tick_ms()); }
void Sleep(uint32_t ms) { g_services->sleep_ms(ms); }
void GetLocalTime(SystemTime* out) { fill_time(out, true); }
void GetSystemTime(SystemTime* out) { fill_time(out, false); }

// Stores the counter and returns 1, or returns 0 without writing when out is null.
int32_t QueryPerformanceCounter(int64_t* out) {
    if (!out) return 0;
    *out = g_services->perf_counter();
    return 1;
}

int32_t QueryPerformanceFrequency(int64_t* out) {
    if (!out) return 0;
    *out = g_services->perf_frequency();
    return 1;
}

}  // namespace

// A name/function table whose final {nullptr, nullptr} row marks its end for whoever walks it.
const Export* time_exports() {
    static const Export list[] = {
        {"GetTickCount", reinterpret_cast<void*>(GetTickCount)},
        {"Sleep", reinterpret_cast<void*>(Sleep)},
        {"GetLocalTime", reinterpret_cast<void*>(GetLocalTime)},
        {"GetSystemTime", reinterpret_cast<void*>(GetSystemTime)},
        {"QueryPerformanceCounter", reinterpret_cast<void*>(QueryPerformanceCounter)},
        {"QueryPerformanceFrequency", reinterpret_cast<void*>(QueryPerformanceFrequency)},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal::sys
