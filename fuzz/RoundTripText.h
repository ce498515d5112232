#pragma once

#include <QString>

namespace plinder::fuzz {

// Known round-trip differences, levelled out so that they do not stop the
// search for others: U+0000 (from a plain-text file) is written as \'00,
// which the reader drops; U+FFFC (from \u-4) is taken for an object by the
// writer and not written; a lone surrogate (from a UTF-16 plain-text file)
// is written as \uN and read back as U+FFFD.
inline QString comparable(QString text)
{
    text.remove(QChar(0));
    text.remove(QChar(QChar::ObjectReplacementCharacter));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar(QChar::ReplacementCharacter);
    }
    return text;
}

} // namespace plinder::fuzz
