#pragma once

#include <QtGlobal>

#include <vector>

class QTextDocument;

namespace plinder::bench {

enum class Kind { Mixed, Plain, Formatted };

// Fills `doc` with about `chars` characters in paragraphs of 40 to 160
// characters made of runs of 1 to 6 words, with undo off. Mixed: about a
// fifth of the runs carry bold, italic and/or underline, and about one
// paragraph in ten is centred, one in twenty right-aligned. Formatted: bold,
// italic, underlined and centred throughout. The same document every time.
void buildDocument(QTextDocument *doc, qsizetype chars, Kind kind);

// This thread's processor time, ms: steadier than the clock on a busy machine.
double threadCpuMs();
double median(std::vector<double> v);

} // namespace plinder::bench
