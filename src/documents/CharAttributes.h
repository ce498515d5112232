#pragma once

#include <QFont>
#include <QTextCharFormat>

namespace plinder {

// What counts as bold, italic and underlined: one answer for the toolbar and
// for the files, so what the buttons show is what gets saved.
inline bool IsBold(const QTextCharFormat &f)
{
    return f.fontWeight() > QFont::Medium;
}

inline bool IsItalic(const QTextCharFormat &f)
{
    return f.fontItalic();
}

// Every underline style counts, not only the single line.
inline bool IsUnderlined(const QTextCharFormat &f)
{
    return f.fontUnderline() || f.underlineStyle() != QTextCharFormat::NoUnderline;
}

} // namespace plinder
