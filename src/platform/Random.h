#pragma once

#include <random>

namespace plinder {

// A pseudo-random generator that is seeded on request.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Seeds the generator from the clock.
    virtual void Randomize() = 0;
    // The next value, from 0 up to but not including 1.
    virtual float Rnd() = 0;
};

// std::mt19937 seeded from the clock.
class ClockSeededRandom final : public RandomSource {
public:
    void Randomize() override;
    float Rnd() override;

private:
    std::mt19937 m_engine;
};

} // namespace plinder
