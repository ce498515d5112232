#pragma once

#include <Qt>

#include <cstdint>

namespace plinder {

// How a paragraph is aligned: one answer for the editor, the RTF reader and
// the RTF writer, so that what the buttons show is what is read and saved.
enum class ParagraphAlignment : std::uint8_t { Left, Right, Center, Justify };

// Unset and leading read as left; trailing reads as right.
inline ParagraphAlignment AlignmentOf(Qt::Alignment a)
{
    const Qt::Alignment h = a & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignJustify)
        return ParagraphAlignment::Justify;
    if (h & Qt::AlignHCenter)
        return ParagraphAlignment::Center;
    if (h & (Qt::AlignRight | Qt::AlignTrailing))
        return ParagraphAlignment::Right;
    return ParagraphAlignment::Left;
}

// Left and right are absolute: a paragraph keeps its side whatever the
// direction of its text.
inline Qt::Alignment QtAlignment(ParagraphAlignment a)
{
    switch (a) {
    case ParagraphAlignment::Right: return Qt::AlignRight | Qt::AlignAbsolute;
    case ParagraphAlignment::Center: return Qt::AlignHCenter;
    case ParagraphAlignment::Justify: return Qt::AlignJustify;
    case ParagraphAlignment::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignAbsolute;
}

} // namespace plinder
