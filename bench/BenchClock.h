#pragma once

// What the benchmarks time with: this thread's processor time, steadier
// than the wall clock on a busy machine, and the median of samples.

#include <algorithm>
#include <ctime>
#include <vector>

namespace plinder::bench {

inline double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace plinder::bench
