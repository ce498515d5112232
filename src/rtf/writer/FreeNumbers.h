#pragma once

#include <QSet>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace plinder::rtf {

// Numbers for table entries made while writing (fonts, lists), none of them
// one the kept tables use: past the largest taken, and once that is past
// the largest int, the lowest one free. Entries number fewer than ints, so
// one is always free.
class FreeNumbers {
public:
    explicit FreeNumbers(int lowest) : m_next(lowest), m_lowestFree(lowest) {}

    void take(std::int64_t number)
    {
        m_taken.insert(number);
        m_next = std::max(m_next, number + 1);
    }
    bool isTaken(std::int64_t number) const { return m_taken.contains(number); }

    int next()
    {
        std::int64_t number = m_next;
        if (number <= INT_MAX) {
            ++m_next;
        } else {
            while (m_taken.contains(m_lowestFree))
                ++m_lowestFree;
            number = m_lowestFree;
        }
        m_taken.insert(number);
        return int(number);
    }

private:
    QSet<std::int64_t> m_taken;
    std::int64_t m_next;
    std::int64_t m_lowestFree;
};

} // namespace plinder::rtf
