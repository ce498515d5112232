#pragma once

#include <QtGlobal>

class QTextDocument;

namespace plinder::bench {

enum class Kind { Mixed, Plain, Formatted };

// Fills `doc` with about `chars` characters in paragraphs of 40 to 160
// characters made of runs of 1 to 6 words, with undo off. Mixed: about a
// fifth of the runs carry bold, italic and/or underline, and about one
// paragraph in ten is centred, one in twenty right-aligned. Formatted: bold,
// italic, underlined and centred throughout. The same document every time.
void buildDocument(QTextDocument *doc, qsizetype chars, Kind kind);

} // namespace plinder::bench
