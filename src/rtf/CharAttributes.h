#pragma once

#include "rtf/CharLooks.h"

#include <QFont>
#include <QTextCharFormat>

namespace plinder {

// What counts as bold, italic, underlined and aligned: one answer for the toolbar and
// for the files, so what the buttons show is what gets saved.
inline bool IsBold(const QTextCharFormat &f)
{
    return f.fontWeight() > QFont::Medium;
}

inline bool IsItalic(const QTextCharFormat &f)
{
    return f.fontItalic();
}

// Every underline style counts, not only the single line; not the one that
// shows a tracked insertion, which is no underline of the text's own.
inline bool IsUnderlined(const QTextCharFormat &f)
{
    if (f.boolProperty(rtf::RevisionUnderline))
        return false;
    return f.fontUnderline() || f.underlineStyle() != QTextCharFormat::NoUnderline;
}

// A paragraph's horizontal alignment, numbered as the editor reports it.
enum class ParagraphAlignment { Left = 0, Right = 1, Center = 2, Justify = 3 };

// Unset, and anything that is not centred, right or justified, reads as left.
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

// How Qt shows an alignment. Left and right are absolute: a paragraph keeps
// its side whatever the direction of its text.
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
