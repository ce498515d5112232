#pragma once

#include "rtf/CharAttributes.h"

#include <optional>

class QTextCharFormat;
class QTextCursor;

namespace plinder {

// A character attribute read over a whole selection.
enum class SelAttr { NotSet, Set, Mixed };

// Set and not set swap; mixed stays mixed.
constexpr SelAttr Negate(SelAttr a)
{
    return a == SelAttr::Set ? SelAttr::NotSet : a == SelAttr::NotSet ? SelAttr::Set : SelAttr::Mixed;
}

// The three character attributes and the alignment of a selection, as the
// toolbar shows them.
struct SelectionFormat {
    SelAttr bold = SelAttr::NotSet;
    SelAttr italic = SelAttr::NotSet;
    SelAttr underline = SelAttr::NotSet;
    // Left, right or centre; empty when the paragraphs differ or one of
    // them is aligned otherwise (justified).
    std::optional<ParagraphAlignment> alignment = ParagraphAlignment::Left;

    friend bool operator==(const SelectionFormat &, const SelectionFormat &) = default;
};

// Reads the cursor's selection in one walk over its paragraphs. Without a
// selection, an attribute is set when the character before the insertion
// point or `typing` (what the next typed text takes) has it.
SelectionFormat ReadSelectionFormat(const QTextCursor &cursor, const QTextCharFormat &typing);

} // namespace plinder
