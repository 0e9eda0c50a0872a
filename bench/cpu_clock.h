// Processor time for the benchmarks: it does not count the time other
// processes take from a shared machine.
#pragma once
#include <ctime>

inline double clock_seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
inline double cpu_seconds() { return clock_seconds(CLOCK_PROCESS_CPUTIME_ID); }
inline double thread_seconds() { return clock_seconds(CLOCK_THREAD_CPUTIME_ID); }
