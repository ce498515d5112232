#include "platform/Random.h"

#include <chrono>

namespace plinder {

void ClockSeededRandom::Randomize()
{
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::seed_seq seed{static_cast<unsigned>(now), static_cast<unsigned>(static_cast<unsigned long long>(now) >> 32)};
    m_engine.seed(seed);
}

float ClockSeededRandom::Rnd()
{
    // The top 24 bits as a fraction: every value is exact in a float and the
    // largest is below 1 (std::generate_canonical<float> may return 1).
    return static_cast<float>(m_engine() >> 8) * (1.0f / 16777216.0f);
}

} // namespace plinder
