#pragma once

// Start-up measurement. With PLINDER_REPORT_READY set, start-up writes a line
// "phase <name> <ms since process start> <processor ms>" to stderr as each of
// its phases ends, so the start-up benchmark can tell where the time went. Costs one
// getenv otherwise. Header-only: the benchmark's bare Qt floor uses it too.

#include <QtGlobal>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

namespace plinder {

// Milliseconds since this process started: /proc/self/stat's start time (in
// clock ticks since boot) against the boot-time clock; -1 when unavailable.
inline double MsSinceProcessStart()
{
    std::ifstream in("/proc/self/stat");
    std::string stat;
    std::getline(in, stat);
    // Fields after the command name, which may itself hold spaces or ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    unsigned long long start = 0;
    // starttime is field 22; field 3 is the first after ") ".
    if (std::sscanf(stat.c_str() + close + 2,
                    "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                    &start) != 1)
        return -1;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    return nowMs - double(start) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

// Processor time this process has used so far, in milliseconds.
inline double ProcessorMs()
{
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6;
}

inline bool StartupTraceEnabled()
{
    static const bool enabled = !qEnvironmentVariableIsEmpty("PLINDER_REPORT_READY");
    return enabled;
}

inline void TraceStartupPhase(const char *name)
{
    if (!StartupTraceEnabled())
        return;
    std::fprintf(stderr, "phase %s %.1f %.1f\n", name, MsSinceProcessStart(), ProcessorMs());
    std::fflush(stderr);
}

} // namespace plinder
