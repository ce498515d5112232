#pragma once

#include <utility>

namespace plinder {

// Runs a handler so that no failure it leaves unhandled can end the program:
// what escapes is dropped here, at the event's edge.
template <typename F>
void RunGuarded(F &&handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (...) {
    }
}

} // namespace plinder
