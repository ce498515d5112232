#pragma once

#include <QPointer>

#include <utility>

namespace plinder {

// The one shared instance of a window class, as the splash, tip and About
// windows have: made on first use, gone once the window is destroyed (they
// delete themselves on close), and made anew on the next use.
template <typename Window>
class SharedWindow {
public:
    // The window, or nullptr while there is none.
    Window *get() const { return m_window.data(); }

    // The window, made by `make` when there is none.
    template <typename Make>
    Window *getOrMake(Make &&make)
    {
        if (!m_window)
            m_window = std::forward<Make>(make)();
        return m_window.data();
    }

    // Takes `window` as the shared one; the old one, if any, lives on until
    // it is destroyed as it would be.
    void replace(Window *window) { m_window = window; }

    // Destroys the window, if there is one.
    void destroy() { delete m_window.data(); }

private:
    QPointer<Window> m_window;
};

} // namespace plinder
