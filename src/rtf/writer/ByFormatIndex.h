#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace plinder::rtf {

// What is worked out once per format of the document, by its index.
template <typename T>
class ByFormatIndex {
public:
    const T *find(int index) const
    {
        return index >= 0 && std::size_t(index) < m_known.size() && m_known[std::size_t(index)]
                 ? &m_values[std::size_t(index)]
                 : nullptr;
    }
    const T &store(int index, T value)
    {
        const auto at = std::size_t(index);
        if (at >= m_known.size()) {
            m_known.resize(at + 1, 0);
            m_values.resize(at + 1);
        }
        m_known[at] = 1;
        m_values[at] = std::move(value);
        return m_values[at];
    }

private:
    std::vector<T> m_values;
    std::vector<unsigned char> m_known; // bytes: a bit vector costs more to ask than it saves
};

} // namespace plinder::rtf
