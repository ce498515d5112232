#pragma once

#include <QByteArrayView>
#include <QTextListFormat>

#include <cstdint>
#include <map>
#include <vector>

namespace plinder::rtf {

// What the list table and the override table say about the lists.
struct ListDefinitions {
    std::map<std::int64_t, std::vector<std::int16_t>> kinds; // \levelnfc of each level, by \listid
    std::map<std::int64_t, std::int64_t> overrides;           // \listid by \ls
    struct StyleList {
        std::int32_t list = -1; // \ls
        std::int8_t level = -1; // \ilvl; -1: none given
    };
    std::map<std::int64_t, StyleList> styles; // the list of each paragraph style that has one, by \s
    // Where a level puts its items: \li and \fi in twips.
    struct LevelIndent {
        bool known = false; // the level gives \li or \fi
        std::int32_t left = 0;
        std::int32_t first = 0;
    };
    std::map<std::int64_t, std::vector<LevelIndent>> indents; // of each level, by \listid

    // Adds the lists, overrides and paragraph style lists that `rtf`, a kept
    // document group, defines.
    void read(QByteArrayView rtf);
    // The \levelnfc of a level of the list that \ls `list` means; -1 when
    // no override defines that \ls.
    int numberKind(std::int64_t list, int level) const;
    // The indents of a level of the list that \ls `list` means.
    LevelIndent indent(std::int64_t list, int level) const;
};

// The \\levelnfc an old-style paragraph numbering group {\\*\\pn ...} shows
// as, or -1 when it makes no list item.
int LegacyNumberKind(QByteArrayView pn);

// The \levelnfc of bullets.
constexpr int BulletKind = 23;

// How a list level with number kind \levelnfc `nfc` shows.
QTextListFormat::Style ListStyle(int nfc, int level);

// The \levelnfc that shows as `style`.
int NumberKind(QTextListFormat::Style style);

} // namespace plinder::rtf
