#pragma once

namespace plinder {

struct SelectionFormat;

// The buttons that show the formatting at the insertion point. The document
// window hands them the selection's format after each selection change; the
// frame's toolbar is the one that implements them.
class FormatButtons {
public:
    virtual ~FormatButtons() = default;
    virtual void showFormat(const SelectionFormat &format) = 0;
};

} // namespace plinder
