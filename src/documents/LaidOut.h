#pragma once

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace plinder {

// Whether any of the document has been laid out. A document laid out lays
// out its first paragraph first; a document just read has no lines yet, and
// marking it dirty would lay all of it out at once, before an editor has
// even given it a width.
inline bool IsLaidOut(const QTextDocument &document)
{
    const QTextBlock first = document.firstBlock();
    return first.isValid() && first.layout() && first.layout()->lineCount() > 0;
}

} // namespace plinder
