#pragma once

#include <QString>

namespace plinder {

// The buttons that show the formatting at the insertion point, by key. The
// document window sets them after each selection change; the frame's toolbar
// is the one that implements them.
class FormatButtons {
public:
    virtual ~FormatButtons() = default;
    // 1 pressed, 0 released; a key that names no button is passed over.
    virtual void SetButtonValue(const QString &key, int value) = 0;
};

} // namespace plinder
