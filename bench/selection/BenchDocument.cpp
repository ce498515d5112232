/*
 * Writes seeded pseudo-random word runs into a QTextDocument through one cursor in one edit block,
 * paragraph by paragraph, while Kind picks each paragraph's alignment and each run's character
 * format.
 */
#include "BenchDocument.h"

#include <QTextCursor>
#include <QTextDocument>

#include <iterator>
#include <random>

namespace plinder::bench {
namespace {

const char *const kWords[] = {"alpha",   "port",   "timeout", "host",  "name",   "value", "enable", "path",
                              "section", "backup", "retry",   "limit", "level",  "user",  "group",  "mode",
                              "buffer",  "cache",  "socket",  "log",   "daemon", "key",   "size",   "interval"};

} // namespace

void buildDocument(QTextDocument *doc, qsizetype chars, Kind kind)
{
    const bool mixed = kind == Kind::Mixed;
    QTextCharFormat formatted;
    formatted.setFontWeight(QFont::Bold);
    formatted.setFontItalic(true);
    formatted.setFontUnderline(true);
    // With a fixed seed, adding or reordering any pick call changes the whole document.
    std::mt19937 rng(20261215);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    doc->clear();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    const QTextCharFormat plain;
    qsizetype written = 0;
    bool firstParagraph = true;
    // written counts each paragraph separator as one character plus the paragraph's text, and is
    // checked only between paragraphs, so the total can pass chars by up to one paragraph.
    while (written < chars) {
        QTextBlockFormat block;
        if (kind == Kind::Formatted)
            block.setAlignment(Qt::AlignHCenter);
        if (mixed) {
            const int r = pick(0, 19);
            // r runs from 0 to 19: 0 or 1 centres, 2 right-aligns (AlignAbsolute keeps it right in
            // right-to-left layouts), and the rest stay left.
            block.setAlignment(r < 2 ? Qt::AlignHCenter : r < 3 ? (Qt::AlignRight | Qt::AlignAbsolute) : Qt::AlignLeft);
        }
        // The cleared document already has one block, so only its format is set; every later
        // paragraph is inserted as a new block.
        if (firstParagraph)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block, kind == Kind::Formatted ? formatted : plain);
        firstParagraph = false;
        ++written;

        const int length = pick(40, 160);
        int paragraph = 0;
        while (paragraph < length) {
            QString run;
            for (int w = pick(1, 6); w > 0; --w)
                run += QLatin1String(kWords[pick(0, int(std::size(kWords)) - 1)]) + QLatin1Char(' ');
            QTextCharFormat format = kind == Kind::Formatted ? formatted : QTextCharFormat();
            if (mixed && pick(0, 4) == 0) {
                // bits runs from 1 to 7 and is never 0, so a chosen run gets at least one
                // attribute; 5, for example, gives bold and underline.
                const int bits = pick(1, 7);
                if (bits & 1)
                    format.setFontWeight(QFont::Bold);
                if (bits & 2)
                    format.setFontItalic(true);
                if (bits & 4)
                    format.setFontUnderline(true);
            }
            cursor.insertText(run, format);
            paragraph += int(run.size());
        }
        written += paragraph;
    }
    cursor.endEditBlock();
}

} // namespace plinder::bench
