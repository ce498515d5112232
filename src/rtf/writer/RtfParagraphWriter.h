#pragma once

#include "rtf/CharLooks.h"
#include "rtf/SymbolFonts.h"
#include "rtf/writer/ByFormatIndex.h"

#include <QByteArray>
#include <QByteArrayList>

#include <vector>

class QString;
class QTextBlock;
class QTextFragment;
class QTextList;

namespace plinder::rtf {

class DocumentHead;
class Emitter;
class KeptWriter;
class ListWriter;
class TableWriter;

// Paragraphs and the runs of text in them, with their character formats.
class ParagraphWriter {
public:
    // Writes what lies between `start` and `end`.
    ParagraphWriter(Emitter &out, DocumentHead &head, TableWriter &tables, ListWriter &lists, KeptWriter &kept,
                    int start, int end);

    // Starts a paragraph at `position`; false when it is one the reader
    // makes again, which is not written.
    bool begin(const QTextBlock &block, int position);
    // The fragment of `length` characters at `position`, whose text starts
    // at `offset` in its paragraph's.
    void run(const QTextFragment &fragment, const QString &paragraphText, int offset, int length, int position);
    // Ends the paragraph begun, if any: its mark, when the range holds it.
    void end();
    // Whether `block` has nothing of its own to write: no look, list,
    // alignment or kept words.
    bool bare(const QTextBlock &block);

private:
    // What a run needs; -1 and 0 stand for "not set": the reader's and every
    // peer's defaults, which \plain brings back.
    struct CharState {
        int font = -1;
        int western = -1; // a double-byte run's own Latin font; `font` is its East Asian one
        int halfPoints = 0;
        int fg = 0;
        int bg = 0;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        CharLooks looks;
        bool object = false; // an image or other object: its U+FFFC is not text
        bool unicodeOnly = false; // a font of another character set: no code-page bytes
        SymbolFont symbol = SymbolFont::None; // a symbol font: its characters go as its bytes
        QByteArray words; // unknown words as read: only \plain ends them
    };
    // All that a format asks of its runs.
    struct RunFormat {
        CharState state;
        QByteArray kept;      // the RTF an object character carries
        QByteArrayList fields; // the instruction groups of the fields the run is the result of, the outermost first
    };
    // What a paragraph's format asks for.
    struct ParagraphState {
        int align = 0; // as AlignmentOf has it
        QTextList *list = nullptr;
        QByteArray look; // indents, spacing, tabs, borders... as RTF words
        QByteArray words;  // unknown words of the paragraph, as read
        QByteArray groups; // groups of the paragraph, as read
    };

    const ParagraphState &paragraphFor(const QTextBlock &block);
    void writeLook(const QByteArray &words);
    const RunFormat &formatFor(const QTextFragment &fragment);
    void closeFields(qsizetype keep);

    Emitter &m_out;
    DocumentHead &m_head;
    TableWriter &m_tables;
    ListWriter &m_lists;
    KeptWriter &m_kept;
    const int m_start;
    const int m_end;
    ByFormatIndex<ParagraphState> m_paragraphs;
    ByFormatIndex<RunFormat> m_formats;
    RunFormat m_scratch;
    CharState m_state;
    std::vector<CharState> m_outsideFields; // the state before each field open
    int m_depth = 0; // the paragraph's tables: 1 in a table, 2 in one in a cell...
    bool m_inParagraph = false;
    bool m_pendingPar = false;
    bool m_paragraphStart = false; // no run of the paragraph written yet
};

} // namespace plinder::rtf
