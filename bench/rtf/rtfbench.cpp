// Load and save speed and peak memory of the RTF reader and writer, against
// what Qt itself needs for the same document:
//   build floor: the same paragraphs and runs inserted with QTextCursor into
//                a detached QTextDocument with undo off;
//   walk floor:  a bare walk over every block and fragment of the document,
//                plus writing the output bytes to a file.
//
// The parent generates the input (deterministic, never kept) and starts one
// child per measurement, so every "cold" figure is the first load in a fresh
// process and every peak is that process's own. A cold load is one sample per
// process, so it is taken in several processes, the reader's and the floor's
// in turn, and each figure is the median of theirs.

#include "rtf/RtfClipboard.h"
#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QBuffer>
#include <QImage>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- model

enum Flag { Bold = 1, Italic = 2, Underline = 4 };

// One stretch of a paragraph with one character formatting. generateModel always ends its text
// with a space, tab or line separator, so two consecutive runs never join their words.
struct Run {
    QString text;
    int flags = 0;
    int colour = 0; // 0 = automatic, else an index into the colour table
};

// What a paragraph is in the structured model (tables, lists, pictures);
// the mixed model has text paragraphs only.
enum class Kind { Text, Bullet, Number, TableRow, Picture };

// One paragraph of the generated model. modelToRtf and buildDocument both read it, so the RTF file
// and the floor document hold the same content. Picture and table-row entries carry no runs, only
// their kind and, for rows, cells.
struct Para {
    Qt::Alignment align = Qt::AlignLeft;
    int font = 0;
    // Font size in half points, as RTF's \fs takes it: 22 is 11 pt. buildDocument divides by two
    // for Qt's point size.
    int halfPoints = 22;
    std::vector<Run> runs;
    Kind kind = Kind::Text;
    int level = 0;                  // list items: 0 or 1
    std::vector<QString> cells;     // table rows: three cells
    bool lastRow = false;           // table rows: the table ends after it
};

// Columns of every generated table. modelToRtf's three \cellx edges and the cells generateModel
// fills must agree with it.
constexpr int TableColumns = 3;

// A small PNG, the same for every picture.
const QByteArray &pictureBytes()
{
    // Built on the first call and reused, so every picture in the RTF and in the floor document
    // has the same bytes, and generateModel's estimate can rely on their size.
    static const QByteArray png = [] {
        QImage image(96, 64, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) & 0xFF));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }();
    return png;
}

// Index i is font \fi in the RTF font table and the family set on the floor's runs. Para::font
// picks from it.
const char *const kFonts[] = {"Calibri", "Times New Roman", "Courier New"};
// Row c is colour \cfc for c from 1 to 3. Row 0 is never written, because colour 0 is the colour
// table's empty automatic entry.
const int kColours[][3] = {{0, 0, 0}, {192, 0, 0}, {0, 0, 192}, {0, 128, 0}};

// Words of ordinary prose, with some that need more than ASCII.
const char *const kWords[] = {
    "the", "of", "and", "to", "in", "a", "is", "that", "for", "it", "as", "was", "with",
    "be", "by", "on", "not", "he", "this", "are", "or", "his", "from", "at", "which",
    "but", "have", "an", "had", "they", "you", "were", "their", "one", "all", "we",
    "configuration", "value", "server", "timeout", "section", "option", "default",
    "document", "editor", "window", "paragraph", "setting", "network", "address",
    "port=8080", "path", "user", "enabled", "disabled", "retry", "interval", "limit",
};
const char *const kForeignWords[] = {
    "café", "naïve", "Größe", "façade", "œuvre", "€12", "—", "Ελλάδα", "Москва",
    "Łódź", "東京", "日本語", "한국어", "Türkçe", "½", "“quoted”",
};

// Adds paragraphs until a running estimate of the RTF's size reaches targetBytes, so the file
// lands near the target without being written. The same target, seed and structured flag give the
// same model, which is how the build child recreates the parent's document.
std::vector<Para> generateModel(qint64 targetBytes, quint32 seed, bool structured = false)
{
    // Only rng's outputs decide the model, so a fixed seed gives the same model in every process.
    std::mt19937 rng(seed);
    // chance(20) is true when a draw modulo 100 falls in 0..19, about one time in five. pick(n)
    // gives 0..n-1.
    auto chance = [&](int percent) { return int(rng() % 100) < percent; };
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };

    std::vector<Para> paras;
    // Starts at 200 for the header and the tables written before the first paragraph.
    qint64 estimate = 200;
    // Checked only between paragraphs, so the estimate can overshoot the target by up to one
    // paragraph, with its table or picture.
    while (estimate < targetBytes) {
        Para p;
        const int a = pick(100);
        // A draw of 0..71 gives left, 72..83 centred, 84..93 right and 94..99 justified: 72, 12,
        // 10 and 6 percent.
        p.align = a < 72 ? Qt::AlignLeft
                : a < 84 ? Qt::AlignHCenter
                : a < 94 ? Qt::AlignRight
                         : Qt::AlignJustify;
        // 80% of paragraphs use font 0; the rest use font 1 or 2.
        p.font = chance(80) ? 0 : 1 + pick(2);
        // 85% are 11 pt; the rest draw 20, 24, 28 or 32 half points, that is 10 to 16 pt.
        p.halfPoints = chance(85) ? 22 : 20 + 4 * pick(4);
        // Between 8 and 117 words a paragraph.
        const int words = 8 + pick(110);
        int w = 0;
        while (w < words) {
            Run r;
            // A run takes 1 to 9 words, fewer if the paragraph's word budget runs out first.
            const int n = 1 + pick(9);
            for (int k = 0; k < n && w < words; ++k, ++w) {
                if (!r.text.isEmpty())
                    r.text += QLatin1Char(' ');
                if (chance(4))
                    r.text += QString::fromUtf8(kForeignWords[pick(std::size(kForeignWords))]);
                else
                    r.text += QLatin1String(kWords[pick(std::size(kWords))]);
            }
            // Each run ends in a separator: a tab 2% of the time, a line separator in about 1% of
            // the rest, otherwise a space. A space is also where modelToRtf may break its output
            // lines.
            if (chance(2))
                r.text += QLatin1Char('\t');
            else if (chance(1))
                r.text += QChar(QChar::LineSeparator);
            else
                r.text += QLatin1Char(' ');
            // One run in five is formatted. Of the draws 0..9, 0–3 give bold, 4–6 italic, 7–8
            // underline and 9 bold italic.
            if (chance(20)) {
                const int kind = pick(10);
                r.flags = kind < 4 ? Bold : kind < 7 ? Italic : kind < 9 ? Underline : Bold | Italic;
            }
            if (chance(3))
                r.colour = 1 + pick(3);
            // Roughly the run's RTF bytes: its characters, plus 8 for the formatting words and 8
            // for the colour words with their closing counterparts.
            estimate += r.text.size() + (r.flags ? 8 : 0) + (r.colour ? 8 : 0);
            p.runs.push_back(std::move(r));
        }
        // Paragraph overhead: \pard, alignment, spacing, font and size words, and \par.
        estimate += 30;
        if (structured) {
            // A third of the paragraphs become list items, one in eight
            // starts a table of a few rows, one in a hundred a picture.
            const int roll = pick(100);
            // Picture and table entries are pushed before p, and p is always pushed after them. So
            // every table or picture is followed by a text paragraph, which buildDocument relies
            // on after a table.
            if (roll < 1) {
                Para picture;
                picture.kind = Kind::Picture;
                paras.push_back(std::move(picture));
                // Hex doubles the PNG's size, plus about 80 bytes of \pict words and line breaks.
                estimate += pictureBytes().size() * 2 + 80;
            } else if (roll < 13) {
                // 2 to 5 rows. Only the last gets lastRow, which is how buildDocument finds the
                // end of the table.
                const int rows = 2 + pick(4);
                for (int r = 0; r < rows; ++r) {
                    Para row;
                    row.kind = Kind::TableRow;
                    for (int c = 0; c < TableColumns; ++c)
                        row.cells.push_back(QString::fromLatin1(kWords[pick(std::size(kWords))]) + QLatin1Char(' ')
                                            + QString::number(pick(1000)));
                    row.lastRow = r == rows - 1;
                    estimate += 120;
                    paras.push_back(std::move(row));
                }
            } else if (roll < 46) {
                // List items keep their runs. Level 1, about one in four, becomes \ilvl1 in the
                // RTF and the second-indent list in the floor.
                p.kind = chance(50) ? Kind::Bullet : Kind::Number;
                p.level = chance(25) ? 1 : 0;
                // Forced left, so list items carry no \qc, \qr or \qj.
                p.align = Qt::AlignLeft;
                estimate += 40;
            }
        }
        paras.push_back(std::move(p));
    }
    return paras;
}

// ------------------------------------------------------ RTF of the model

// Written the way word processors do: a header with tables, \pard per
// paragraph, toggles and groups for character formatting, \'hh for
// Windows-1252 and \uN? for the rest, lines of moderate length.
QByteArray modelToRtf(const std::vector<Para> &paras)
{
    QByteArray out;
    // One megabyte reserved up front, which cuts the reallocations of the many appends.
    out.reserve(1 << 20);
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl";
    for (int f = 0; f < 3; ++f)
        out += "{\\f" + QByteArray::number(f) + (f == 1 ? "\\froman" : f == 2 ? "\\fmodern" : "\\fswiss")
             + "\\fcharset0 " + kFonts[f] + ";}";
    // The colour table opens with an empty entry, so index 0 means automatic. Entries 1 to 3 come
    // from kColours rows 1 to 3, matching Run::colour.
    out += "}\r\n{\\colortbl ;";
    for (int c = 1; c < 4; ++c)
        out += "\\red" + QByteArray::number(kColours[c][0]) + "\\green"
             + QByteArray::number(kColours[c][1]) + "\\blue" + QByteArray::number(kColours[c][2]) + ";";
    out += "}\r\n";
    // Two lists, as word processors define them: bullets and numbers.
    out += "{\\*\\listtable"
           "{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\fi-360\\li720}"
           "{\\listlevel\\levelnfc23{\\leveltext\\'01o;}{\\levelnumbers;}\\fi-360\\li1440}\\listid1}"
           "{\\list\\listtemplateid2{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
           "{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\fi-360\\li1440}\\listid2}}\r\n"
           "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
           "{\\listoverride\\listid2\\listoverridecount0\\ls2}}\r\n";
    out += "{\\*\\generator rtfbench;}\\viewkind4\\uc1\r\n";
    // Hex-encoded once for all pictures.
    const QByteArray pictureHex = pictureBytes().toHex();
    // Label counter for numbered items: it counts the numbered items since the last bullet item,
    // or since the start of the document.
    int number = 0;

    // Offset where the current output line began. breakLine starts a new line only after 200 bytes
    // and only right after a space of the text, so no control word or escape is ever split.
    qsizetype lineStart = out.size();
    auto breakLine = [&] {
        if (out.size() - lineStart > 200) {
            out += "\r\n";
            lineStart = out.size();
        }
    };
    for (const Para &p : paras) {
        if (p.kind == Kind::Picture) {
            // \picw and \pich give the PNG's 96 by 64 pixels. The goals of 1440 by 960 twips are
            // 72 by 48 points, the size buildDocument gives the floor's image.
            out += "\\pard{\\pict\\pngblip\\picw96\\pich64\\picwgoal1440\\pichgoal960\r\n";
            // Hex data in lines of 128 digits.
            for (qsizetype k = 0; k < pictureHex.size(); k += 128)
                out += pictureHex.mid(k, 128) + "\r\n";
            out += "}\\par\r\n";
            continue;
        }
        if (p.kind == Kind::TableRow) {
            // Each row defines its own three cells, with right edges at 3120, 6240 and 9360 twips,
            // 3120 twips apiece.
            out += "\\trowd\\trgaph108\\cellx3120\\cellx6240\\cellx9360\r\n";
            for (const QString &cell : p.cells)
                out += "\\pard\\intbl " + cell.toLatin1() + "\\cell\r\n";
            out += "\\row\r\n";
            // After the last row a bare \pard leaves the table, so the paragraph that follows is
            // not read as a cell.
            if (p.lastRow)
                out += "\\pard\r\n";
            continue;
        }
        out += "\\pard";
        if (p.kind == Kind::Bullet || p.kind == Kind::Number) {
            // Numbered items count up from 1. A bullet item resets the count to 0, so the next
            // numbered item is labelled "1.".
            number = p.kind == Kind::Number ? number + 1 : 0;
            out += p.kind == Kind::Bullet ? "\\ls1" : "\\ls2";
            if (p.level)
                out += "\\ilvl1";
            // {\listtext ...} is the visible label for readers that ignore the list table. Being a
            // group, it carries no formatting past its end.
            out += p.kind == Kind::Bullet ? "{\\listtext\\'95\\tab}" : "{\\listtext " + QByteArray::number(number) + ".\\tab}";
        }
        if (p.align == Qt::AlignHCenter) out += "\\qc";
        else if (p.align == Qt::AlignRight) out += "\\qr";
        else if (p.align == Qt::AlignJustify) out += "\\qj";
        // \sa200 puts 200 twips after the paragraph, and \sl276\slmult1 sets line spacing to
        // 276/240, i.e. 1.15 lines. The trailing space ends the last control word so it is not
        // read as text.
        out += "\\sa200\\sl276\\slmult1\\f" + QByteArray::number(p.font) + "\\fs"
             + QByteArray::number(p.halfPoints) + ' ';
        bool grouped = false;
        for (const Run &r : p.runs) {
            // Half the formatted runs as groups, half as toggles.
            grouped = (r.flags || r.colour) && (r.text.size() & 1);
            // The split rests on the run's length: formatted runs with an odd number of characters
            // are grouped, even ones use toggles, so no extra random draw is needed.
            if (grouped)
                out += '{';
            QByteArray on;
            if (r.flags & Bold) on += "\\b";
            if (r.flags & Italic) on += "\\i";
            if (r.flags & Underline) on += "\\ul";
            if (r.colour) on += "\\cf" + QByteArray::number(r.colour);
            if (!on.isEmpty())
                out += on + ' ';
            for (const QChar c : r.text) {
                const ushort u = c.unicode();
                if (u == '\t') out += "\\tab ";
                else if (u == QChar::LineSeparator) out += "\\line ";
                else if (u == '\\' || u == '{' || u == '}') { out += '\\'; out += char(u); }
                else if (u < 0x80) out += char(u);
                else {
                    // Latin-1 characters become \'hh with two lower-case hex digits, e.g. é (0xE9)
                    // becomes \'e9. Windows-1252 agrees with Latin-1 from 0xA0 up.
                    if (u < 0x100) {
                        out += "\\'" + QByteArray::number(u, 16).rightJustified(2, '0');
                    } else if (u == 0x20ac) {
                        // This case and the four after it cover characters outside Latin-1 that
                        // Windows-1252 gives a byte of its own; each is written as that byte.
                        out += "\\'80";
                    } else if (u == 0x201c) {
                        out += "\\'93";
                    } else if (u == 0x201d) {
                        out += "\\'94";
                    } else if (u == 0x2014) {
                        out += "\\'97";
                    } else if (u == 0x0153) {
                        out += "\\'9c";
                    } else {
                        out += "\\u" + QByteArray::number(qint16(u)) + '?';
                    }
                }
                // Lines break only after spaces, never inside a word or an escape. Readers drop
                // the CR LF, so the text is unchanged.
                if (u == ' ')
                    breakLine();
            }
            if (grouped) {
                out += '}';
            } else {
                // Toggled formatting is switched off again after the run, so the next run starts
                // from the paragraph's plain formatting.
                QByteArray off;
                if (r.flags & Bold) off += "\\b0";
                if (r.flags & Italic) off += "\\i0";
                if (r.flags & Underline) off += "\\ulnone";
                if (r.colour) off += "\\cf0";
                if (!off.isEmpty())
                    out += off + ' ';
            }
        }
        // The output line restarts after \par and its CR LF, so the next paragraph's length count
        // starts at zero.
        out += "\\par\r\n";
        lineStart = out.size();
    }
    // Closes the \rtf1 group the header opened.
    out += "}\r\n";
    return out;
}

// -------------------------------------------------------------- floors

void buildDocument(const std::vector<Para> &paras, QTextDocument &doc)
{
    // The cursor starts at the beginning of the fresh document's single empty block.
    QTextCursor cursor(&doc);
    // One edit block: the document tells its listeners once, at the end,
    // which is the fastest way Qt offers to fill it.
    cursor.beginEditBlock();
    // A fresh document already holds one empty block. The first paragraph formats that block with
    // setBlockFormat instead of inserting a second one, which would leave an empty paragraph at
    // the top.
    bool first = true;
    // One QTextList per kind and level, indexed [numbered][level]. Each is created at its first
    // item and reused for every later item of that kind and level in the whole document.
    QTextList *lists[2][2] = {};
    // The table being filled, or null between tables. tableRow is the next row to fill in it.
    QTextTable *table = nullptr;
    int tableRow = 0;
    for (std::size_t i = 0; i < paras.size(); ++i) {
        const Para &p = paras[i];
        if (p.kind == Kind::TableRow) {
            // The whole table at once, then its cells in order.
            if (!table) {
                // Counts the table's rows by scanning forward to the entry with lastRow.
                // generateModel sets that flag on the final row of every table, so the scan stays
                // within the vector.
                int rows = 1;
                while (!paras[i + rows - 1].lastRow)
                    ++rows;
                // After the paragraph before it, as the reader puts it.
                table = cursor.insertTable(rows, TableColumns);
                tableRow = 0;
            }
            for (int c = 0; c < TableColumns; ++c) {
                // insertTable leaves the cursor in the first cell, so only later cells need a
                // move. Each cell is one block, so NextBlock steps across a row and on to the next
                // row's first cell.
                if (tableRow || c)
                    cursor.movePosition(QTextCursor::NextBlock);
                cursor.insertText(p.cells[std::size_t(c)]);
            }
            ++tableRow;
            if (p.lastRow) {
                // Moves past the table into the empty block Qt keeps after it, where the next
                // paragraph goes.
                cursor = table->lastCursorPosition();
                cursor.movePosition(QTextCursor::NextBlock);
                table = nullptr;
                first = true; // the paragraph after the table is there already
            }
            continue;
        }
        QTextBlockFormat bf;
        bf.setAlignment(p.align);
        if (first)
            cursor.setBlockFormat(bf);
        else
            cursor.insertBlock(bf);
        first = false;
        if (p.kind == Kind::Picture) {
            const QImage image = QImage::fromData(pictureBytes()); // each picture decoded, as a reader must
            // A name unique to the paragraph index, so each picture keeps its own decoded image
            // resource.
            const QUrl name(QStringLiteral("bench-image:%1").arg(i));
            doc.addResource(QTextDocument::ImageResource, name, image);
            QTextImageFormat f;
            f.setName(name.toString());
            // 72 by 48: the RTF's 1440 by 960 twips goal divided by 20 twips per point.
            f.setWidth(72);
            f.setHeight(48);
            cursor.insertImage(f);
            continue;
        }
        if (p.kind == Kind::Bullet || p.kind == Kind::Number) {
            // A reference into the lists array, so a newly created list is stored there for later
            // items.
            QTextList *&list = lists[p.kind == Kind::Number][p.level];
            if (list) {
                // Later items join the existing list with the block the cursor is in.
                list->add(cursor.block());
            } else {
                QTextListFormat lf;
                lf.setStyle(p.kind == Kind::Number ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
                lf.setIndent(p.level + 1);
                // createList makes the current block the list's first item. The indent is 1 for
                // level 0 and 2 for level 1.
                list = cursor.createList(lf);
            }
        }
        // One insert per stretch of equal formatting, as the document holds
        // it: the floor is the fewest inserts that build this document.
        for (std::size_t k = 0; k < p.runs.size();) {
            const Run &r = p.runs[k];
            QString text = r.text;
            std::size_t next = k + 1;
            // Merges the following runs that have the same flags and colour. With runs bold, bold,
            // plain, the first two go in one insert and the third in another. All runs of a
            // paragraph share font and size, so only flags and colour can differ.
            while (next < p.runs.size() && p.runs[next].flags == r.flags && p.runs[next].colour == r.colour)
                text += p.runs[next++].text;
            QTextCharFormat cf;
            cf.setFontFamilies({QString::fromLatin1(kFonts[p.font])});
            cf.setFontPointSize(p.halfPoints / 2.0);
            if (r.flags & Bold) cf.setFontWeight(QFont::Bold);
            if (r.flags & Italic) cf.setFontItalic(true);
            if (r.flags & Underline) cf.setFontUnderline(true);
            if (r.colour)
                cf.setForeground(QColor(kColours[r.colour][0], kColours[r.colour][1], kColours[r.colour][2]));
            // Each insert passes its complete format, so the text takes nothing from the format at
            // the cursor.
            cursor.insertText(text, cf);
            k = next;
        }
    }
    cursor.endEditBlock();
}

// Touches every fragment's text and format, as any writer must.
quint64 walkDocument(const QTextDocument &doc)
{
    // A sum of values read from every block and fragment. It is returned so the caller can keep it
    // and the reads count as used.
    quint64 sum = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        sum += quint64(b.blockFormat().alignment());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QString text = f.text();
            const QTextCharFormat cf = f.charFormat();
            sum += quint64(text.size()) + quint64(cf.fontWeight()) + quint64(cf.fontItalic())
                 + quint64(cf.fontUnderline()) + quint64(cf.fontPointSize())
                 + quint64(cf.fontFamilies().toStringList().size());
            if (!text.isEmpty())
                sum += text.at(0).unicode();
        }
    }
    return sum;
}

// -------------------------------------------------------- measurements

double median(std::vector<double> v)
{
    // The median comes from a sorted copy. For an even count it takes the upper of the two middle
    // values, e.g. {1,2,3,4} gives 3, and an empty vector gives 0.
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double cpuSeconds()
{
    // CLOCK_PROCESS_CPUTIME_ID counts every thread of the process, so work done on other threads
    // is charged too.
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// CPU time is what the ratios use: on a shared machine wall-clock time
// mostly measures the neighbours. Wall-clock time is kept alongside.
class Stopwatch
{
public:
    // Starts both clocks on construction, so a Stopwatch declared just before the measured call
    // times only that call.
    Stopwatch() { restart(); }
    void restart()
    {
        m_wall.start();
        m_cpu = cpuSeconds();
    }
    // Both readings are the time since the last restart and can be read any number of times
    // without stopping anything.
    double cpu() const { return cpuSeconds() - m_cpu; }
    double wall() const { return double(m_wall.nsecsElapsed()) / 1e9; }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

// Declared here because Samples::report below calls the numeric overload before its definition.
void report(const char *key, double value);

struct Samples {
    std::vector<double> cpu, wall;
    // Takes both readings at the moment of the call, so it must come right after the measured
    // work.
    void add(const Stopwatch &t)
    {
        cpu.push_back(t.cpu());
        wall.push_back(t.wall());
    }
    // Prints key_s with the CPU median and key_wall_s with the wall median. These are the names
    // runParent's rows read back.
    void report(const char *key) const
    {
        ::report((std::string(key) + "_s").c_str(), median(cpu));
        ::report((std::string(key) + "_wall_s").c_str(), median(wall));
    }
};

// Returns the number after "Field:" in /proc/self/status, in kB; the line "VmHWM:    84512 kB"
// gives 84512. It gives -1 when the file can't be read or the field is absent.
qint64 procStatusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The colon keeps a field name from matching a longer one that begins with it.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Peak resident memory that one operation adds to the process.
class PeakMeter
{
public:
    // Created right before the measured operation: it resets the high-water mark, then notes the
    // current resident size.
    PeakMeter()
    {
        // "5" resets the high-water mark (Linux 4.0+); without it the peak
        // is the process's whole life, which only overstates.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // exact() reports whether this reset write succeeded.
        m_reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        m_before = procStatusKb("VmRSS");
    }
    // The peak since construction minus the resident size at construction. Without the reset the
    // peak may come from earlier in the process, so the figure can only be too large.
    qint64 addedKb() const { return procStatusKb("VmHWM") - m_before; }
    bool exact() const { return m_reset; }

private:
    bool m_reset = false;
    qint64 m_before = 0;
};

// The first 12 hex digits of the SHA-1 of the plain text. This is enough to tell whether the
// reader and the floor produced the same text.
QString textHash(const QTextDocument &doc)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(doc.toPlainText().toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
}

// One key=value line on stdout, the form runChild parses; numbers get six decimals.
void report(const char *key, double value) { std::printf("%s=%.6f\n", key, value); }
void report(const char *key, const QString &value) { std::printf("%s=%s\n", key, qPrintable(value)); }

// Undo is off for every measured document, the reader's and the floor's alike, so neither side
// keeps an undo stack.
std::unique_ptr<QTextDocument> newDocument()
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    return doc;
}

// The child for the reader and writer. It does one cold read, timed and metered, then repeat warm
// reads into fresh documents, then repeat saves of the first document, each save with its floor.
int childLoad(const QString &path, int repeat)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return 2;
    }
    const QByteArray input = file.readAll();
    file.close();

    std::unique_ptr<QTextDocument> doc = newDocument();
    QString error;
    {
        // Scoped to this block, so the peak is read right after the first ReadRtf and before the
        // reports allocate anything.
        const PeakMeter meter;
        const Stopwatch t;
        // A failed cold read exits with 3. runChild then returns an empty map and runParent stops.
        if (!plinder::rtf::ReadRtf(input, *doc, &error)) {
            std::fprintf(stderr, "load failed: %s\n", qPrintable(error));
            return 3;
        }
        Samples cold;
        cold.add(t);
        cold.report("load_cold");
        report("load_peak_kb", double(meter.addedKb()));
        report("peak_exact", meter.exact() ? 1.0 : 0.0);
    }
    // blocks, chars and text let the parent compare this document with the floor's.
    report("blocks", double(doc->blockCount()));
    report("chars", double(doc->characterCount()));
    report("text", textHash(*doc));

    Samples loads, saves, walks, writes;
    qint64 written = 0;
    QTemporaryDir tmp;
    for (int k = 0; k < repeat; ++k) {
        std::unique_ptr<QTextDocument> again = newDocument();
        const Stopwatch t;
        // Each warm read goes into a new document that is destroyed at the end of its iteration,
        // so the reads do not add up in memory.
        plinder::rtf::ReadRtf(input, *again, &error);
        loads.add(t);
    }
    for (int k = 0; k < repeat; ++k) {
        Stopwatch t;
        // The save is followed by its floor on the same document: a walk, then writing the same
        // bytes to a file.
        const QByteArray out = plinder::rtf::WriteRtf(*doc);
        saves.add(t);
        // Size of the last save, reported once as written_bytes.
        written = out.size();

        t.restart();
        // volatile forces the walk's result to be stored, so the walk is not dropped as unused.
        volatile quint64 sink = walkDocument(*doc);
        (void)sink;
        walks.add(t);

        // Opening the file falls inside the timed span along with the write. Truncate makes each
        // write start from an empty file.
        QFile sinkFile(tmp.filePath(QStringLiteral("out.rtf")));
        t.restart();
        if (sinkFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            sinkFile.write(out);
            sinkFile.close();
        }
        writes.add(t);
    }
    loads.report("load_warm");
    saves.report("save");
    walks.report("walk");
    writes.report("write");
    report("written_bytes", double(written));
    return 0;
}

// The child for the floor. It regenerates the parent's model from target and seed, builds it once
// cold with its peak, then repeat more times warm.
int childBuild(qint64 target, quint32 seed, int repeat, bool structured)
{
    // Outside any timing, so the floor covers only the QTextCursor inserts.
    const std::vector<Para> model = generateModel(target, seed, structured);
    std::unique_ptr<QTextDocument> doc = newDocument();
    {
        const PeakMeter meter;
        const Stopwatch t;
        buildDocument(model, *doc);
        Samples cold;
        cold.add(t);
        cold.report("build_cold");
        report("build_peak_kb", double(meter.addedKb()));
    }
    report("blocks", double(doc->blockCount()));
    report("chars", double(doc->characterCount()));
    report("text", textHash(*doc));
    Samples builds;
    for (int k = 0; k < repeat; ++k) {
        std::unique_ptr<QTextDocument> again = newDocument();
        const Stopwatch t;
        buildDocument(model, *again);
        builds.add(t);
    }
    builds.report("build_warm");
    return 0;
}

// ------------------------------------------------------------- parent

std::map<std::string, std::string> runChild(const QStringList &args)
{
    // Runs this same executable with child arguments.
    QProcess child;
    // The child's stderr goes straight to this process's stderr, so its errors show; its stdout is
    // captured for the figures.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    std::map<std::string, std::string> values;
    // Waits without a timeout. A crash or a non-zero exit gives an empty map, which runParent
    // treats as failure.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "child %s failed (exit %d)\n", qPrintable(args.join(QLatin1Char(' '))),
                     child.exitCode());
        return values;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        // Splits at the first '=', so values may contain '='. eq > 0 skips lines that have no key.
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            values[line.left(eq).toStdString()] = line.mid(eq + 1).toStdString();
    }
    return values;
}

// A missing key reads as 0, which verdict reports as "n/a" when it is a floor.
double num(const std::map<std::string, std::string> &m, const char *key)
{
    const auto it = m.find(key);
    return it == m.end() ? 0 : std::atof(it->second.c_str());
}

// The children's figures, each the median of its values; other values (the
// text's digest) are the first child's.
std::map<std::string, std::string> medianOf(const std::vector<std::map<std::string, std::string>> &runs)
{
    // Keys come from the first child; a key missing from another child counts as 0 in its median.
    // runs must not be empty, which runParent ensures because processes is at least 1.
    std::map<std::string, std::string> out = runs.front();
    for (auto &[key, value] : out) {
        if (key == "text")
            continue;
        std::vector<double> values;
        for (const auto &run : runs)
            values.push_back(num(run, key.c_str()));
        std::sort(values.begin(), values.end());
        // For three children with 0.9, 1.2 and 1.5 the middle value, 1.2, is kept and written back
        // as text.
        value = std::to_string(values[values.size() / 2]);
    }
    return out;
}

const char *verdict(double ratio, double goal)
{
    // A ratio of 0 or less means a missing figure or floor and gives "n/a". Otherwise the goal is
    // met when the ratio is within it, e.g. 1.25 against 1.5.
    return ratio <= 0 ? "n/a" : ratio <= goal ? "met" : "MISSED";
}

// For each size it generates and writes the RTF, runs the load and build children in turn, takes
// each side's medians and prints the ratios. Any failed child returns 1; missed goals change only
// the final line.
int runParent(const std::vector<int> &sizesMb, int repeat, int processes, bool structured)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory: %s\n", qPrintable(dir.errorString()));
        return 1;
    }
    if (qEnvironmentVariableIsSet("RTFBENCH_KEEP")) {
        // The generated files, for a profiler to run a child on.
        dir.setAutoRemove(false);
        std::fprintf(stderr, "keeping the generated files in %s\n", qPrintable(dir.path()));
    }
    // Fixed, so every run gets the same documents. The build children receive it to regenerate the
    // model.
    const quint32 seed = 20261215;
    std::printf("RTF reader/writer against Qt floors\n"
                "(median of %d warm runs; cold = first in a fresh process, median of %d processes;\n"
                " ratios on CPU time)\n\n",
                repeat, processes);
    int missed = 0;
    for (const int mb : sizesMb) {
        // Decimal megabytes: 10 becomes 10,000,000 bytes.
        const qint64 target = qint64(mb) * 1000 * 1000;
        // The parent generates the model only to write the RTF; each build child regenerates it
        // from target and seed.
        const QByteArray rtf = modelToRtf(generateModel(target, seed, structured));
        const QString path = dir.filePath(QStringLiteral("bench-%1MB.rtf").arg(mb));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        file.close();
        const double inMb = rtf.size() / 1e6;

        std::vector<std::map<std::string, std::string>> loads;
        std::vector<std::map<std::string, std::string>> builds;
        // Load and build children alternate, so the reader's and the floor's processes run close
        // together in time.
        for (int p = 0; p < processes; ++p) {
            loads.push_back(runChild({QStringLiteral("--child-load"), path, QString::number(repeat)}));
            builds.push_back(runChild({QStringLiteral("--child-build"), QString::number(target),
                                       QString::number(seed), QString::number(repeat),
                                       QString::number(int(structured))}));
            if (loads.back().empty() || builds.back().empty())
                return 1;
        }
        const auto load = medianOf(loads);
        const auto build = medianOf(builds);

        const double outMb = num(load, "written_bytes") / 1e6;
        std::printf("== %.2f MB of %s RTF, %.0f paragraphs, %.0f characters\n", inMb,
                    structured ? "structured (tables, lists, pictures)" : "mixed", num(load, "blocks"),
                    num(load, "chars"));
        // Different text or block counts mean the floor built another document, so its ratios
        // compare unlike work. The difference is printed but does not stop the run.
        if (load.at("text") != build.at("text") || num(load, "blocks") != num(build, "blocks"))
            std::printf("   note: the loaded document differs from the floor's (text %s vs %s, %.0f vs %.0f blocks)\n",
                        load.at("text").c_str(), build.at("text").c_str(), num(load, "blocks"),
                        num(build, "blocks"));
        std::printf("   %-26s %9s %9s %9s %10s %9s %7s\n", "", "cpu s", "wall s", "MB/s", "floor s", "ratio",
                    "goal");

        auto row = [&](const char *what, const char *key, const std::map<std::string, std::string> &of,
                       double mb, double floor, double floorWall, double goal) {
            const double s = num(of, (std::string(key) + "_s").c_str());
            const double wall = num(of, (std::string(key) + "_wall_s").c_str());
            // The CPU ratio: a load of 0.30 s against a floor of 0.24 s gives 1.25x, which meets a
            // goal of 1.5. A zero floor gives 0, shown as "n/a".
            const double ratio = floor > 0 ? s / floor : 0;
            const char *v = verdict(ratio, goal);
            if (std::strcmp(v, "MISSED") == 0)
                ++missed;
            // MB/s uses the input size for loads and the output size for saves.
            std::printf("   %-26s %9.3f %9.3f %9.1f %10.3f %8.2fx %5.1fx %s  (wall ratio %.2fx)\n", what, s, wall,
                        s > 0 ? mb / s : 0, floor, ratio, goal, v, floorWall > 0 ? wall / floorWall : 0);
        };
        row("load, cold", "load_cold", load, inMb, num(build, "build_cold_s"), num(build, "build_cold_wall_s"), 1.5);
        row("load, warm", "load_warm", load, inMb, num(build, "build_warm_s"), num(build, "build_warm_wall_s"), 1.5);
        // The save's floor is a walk of the document plus writing the same number of bytes; both
        // figures come from the load child.
        row("save (vs walk + write)", "save", load, outMb, num(load, "walk_s") + num(load, "write_s"),
            num(load, "walk_wall_s") + num(load, "write_wall_s"), 1.3);
        std::printf("   floors (cpu s): build cold %.3f, warm %.3f; walk %.3f; writing the %.2f MB %.3f\n",
                    num(build, "build_cold_s"), num(build, "build_warm_s"), num(load, "walk_s"),
                    outMb, num(load, "write_s"));

        const double loadPeak = num(load, "load_peak_kb") / 1024;
        const double buildPeak = num(build, "build_peak_kb") / 1024;
        // Peak memory added by the reader against that added by the floor's build, with a goal of
        // 1.3.
        const double memRatio = buildPeak > 0 ? loadPeak / buildPeak : 0;
        const char *v = verdict(memRatio, 1.3);
        if (std::strcmp(v, "MISSED") == 0)
            ++missed;
        // Marks whole-process peaks when the load child could not reset the high-water mark.
        std::printf("   %-26s %9.1f MB %27.1f MB %6.2fx %5.1fx %s%s\n", "peak memory added by load", loadPeak, buildPeak,
                    memRatio, 1.3, v, num(load, "peak_exact") > 0 ? "" : " (whole-process peaks)");
        std::printf("\n");
    }
    std::printf("%s\n", missed ? "Some goals were missed." : "All goals met.");
    // Returns 0 even when goals were missed; only the final line says so.
    return 0;
}


// ---------------------------------------------------- many structures

// Files of one structure repeated `n` times: each must read in time
// linear in n.
enum Structure { ListItems, Bookmarks, Footnotes, PageFields, PagerefFields, Fonts, Paragraphs, TableCells, Structures };
// runStructures skips list files with more items than this.
constexpr int MaxListItems = 20000;
// Names in Structure order, indexed by it.
const char *const kStructures[] = {"list items", "bookmarks", "footnotes", "PAGE fields", "PAGEREF fields", "fonts",
                                   "paragraphs", "table cells"};

// Writes n copies of one construct after a minimal header. For fonts the table has n entries, each
// used once; list items share one list; table cells share one \trowd of three cells, with \row
// after every third. For n = 7, rows end after cells 3 and 6, and the final \row closes the row
// that holds cell 7.
QByteArray structureRtf(Structure kind, int n)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0";
    if (kind == Fonts) {
        rtf += "{\\fonttbl";
        for (int i = 0; i < n; ++i)
            rtf += "{\\f" + QByteArray::number(i) + "\\fnil Font " + QByteArray::number(i) + ";}";
        rtf += "}\n";
    } else {
        rtf += "{\\fonttbl{\\f0\\fswiss Arial;}}\n";
    }
    if (kind == ListItems)
        rtf += "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0}\\listid1}}\n"
               "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\n";
    if (kind == TableCells)
        rtf += "\\trowd\\cellx1000\\cellx2000\\cellx3000\n";
    for (int i = 0; i < n; ++i) {
        const QByteArray k = QByteArray::number(i);
        switch (kind) {
        case ListItems: rtf += "\\pard\\ls1 item " + k + "\\par\n"; break;
        case Bookmarks: rtf += "{\\*\\bkmkstart mark" + k + "}text " + k + "{\\*\\bkmkend mark" + k + "}\\par\n"; break;
        case Footnotes: rtf += "text " + k + "{\\footnote\\pard note " + k + "}\\par\n"; break;
        case PageFields: rtf += "page {\\field{\\*\\fldinst PAGE }{\\fldrslt " + k + "}}\\par\n"; break;
        case PagerefFields:
            rtf += "see {\\field{\\*\\fldinst PAGEREF mark" + k + "}{\\fldrslt " + k + "}}\\par\n";
            break;
        case Fonts: rtf += "\\f" + k + " text " + k + "\\par\n"; break;
        case Paragraphs: rtf += "\\par\n"; break;
        case TableCells: rtf += "\\intbl " + k + "\\cell" + ((i + 1) % 3 == 0 ? "\\row\n" : ""); break;
        case Structures: break;
        }
    }
    if (kind == TableCells && n % 3 != 0)
        rtf += "\\row\n";
    return rtf + "}";
}

// One read (or paste, into an empty document) of a file, in this process.
int childStructure(const QString &path, bool paste)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray input = file.readAll();
    // Latin-1 maps each byte to one character, so InsertRtf receives the same bytes as text.
    const QString text = QString::fromLatin1(input);
    std::unique_ptr<QTextDocument> doc = newDocument();
    const PeakMeter meter;
    const Stopwatch t;
    // The paste goes through a cursor at the start of the empty document.
    if (paste) {
        QTextCursor cursor(doc.get());
        plinder::rtf::InsertRtf(cursor, text);
    } else {
        QString error;
        if (!plinder::rtf::ReadRtf(input, *doc, &error)) {
            std::fprintf(stderr, "load failed: %s\n", qPrintable(error));
            // A refusal is reported as failed=1, but the child still exits 0. The parent then
            // prints the row with "(refused)" instead of an empty one.
            report("failed", 1);
        }
    }
    Samples once;
    once.add(t);
    once.report("read");
    report("peak_kb", double(meter.addedKb()));
    report("blocks", double(doc->blockCount()));
    return 0;
}

// Files are written to a temporary directory and removed with it. Each row reads one file in its
// own child, so each peak belongs to that file alone.
int runStructures(const std::vector<int> &counts)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::printf("Files of one structure repeated N times: one read in a fresh process\n\n");
    std::printf("   %-28s %9s %9s %9s %9s %10s\n", "", "N", "MB", "cpu s", "wall s", "peak MB");
    const auto row = [&](const char *what, const QString &path, int n, double mb, bool paste) {
        const auto v = runChild({QStringLiteral("--child-structure"), path, QString::number(int(paste))});
        std::printf("   %-28s %9d %9.2f %9.3f %9.3f %10.1f%s\n", what, n, mb, num(v, "read_s"), num(v, "read_wall_s"),
                    num(v, "peak_kb") / 1024, num(v, "failed") > 0 ? "  (refused)" : "");
        // Flushed, so each row appears as soon as its child finishes.
        std::fflush(stdout);
    };
    for (int kind = 0; kind < Structures; ++kind) {
        for (const int n : counts) {
            if (kind == ListItems && n > MaxListItems) {
                // Qt walks a list's items as each joins it (QTextBlockGroup).
                std::printf("   %-28s %9d   not run: one Qt list takes time quadratic in its items\n",
                            kStructures[kind], n);
                continue;
            }
            const QByteArray rtf = structureRtf(Structure(kind), n);
            const QString path = dir.filePath(QStringLiteral("structure-%1-%2.rtf").arg(kind).arg(n));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size())
                return 1;
            file.close();
            row(kStructures[kind], path, n, rtf.size() / 1e6, false);
            // The bookmark file is also pasted into an empty document through InsertRtf.
            if (kind == Bookmarks)
                row("bookmarks, pasted", path, n, rtf.size() / 1e6, true);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The first argument picks a child mode before any Qt application exists, because children
    // need QGuiApplication while the parent makes do with QCoreApplication.
    if (argc >= 2
        && (std::strcmp(argv[1], "--child-load") == 0 || std::strcmp(argv[1], "--child-build") == 0
            || std::strcmp(argv[1], "--child-structure") == 0)) {
        // Fonts of a QTextDocument need a GUI application; no display is needed.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        const QStringList args = app.arguments();
        // A wrong argument count falls through to exit 2, which runChild reports as a failure.
        if (args.value(1) == QLatin1String("--child-structure") && args.size() == 4)
            return childStructure(args.at(2), args.at(3).toInt() != 0);
        if (args.value(1) == QLatin1String("--child-load") && args.size() == 4)
            return childLoad(args.at(2), args.at(3).toInt());
        if (args.value(1) == QLatin1String("--child-build") && args.size() == 6)
            return childBuild(args.at(2).toLongLong(), args.at(3).toUInt(), args.at(4).toInt(), args.at(5).toInt() != 0);
        return 2;
    }

    QCoreApplication app(argc, argv);
    std::vector<int> sizes{1, 10};
    int repeat = 3;
    int processes = 3;
    bool structured = false;
    std::vector<int> counts;
    const QStringList args = app.arguments();
    for (int k = 1; k < args.size(); ++k) {
        if (args[k] == QLatin1String("--sizes") && k + 1 < args.size()) {
            sizes.clear();
            // Entries that are not positive numbers are dropped. If none remain, sizes fall back
            // to 1 and 10 further down.
            for (const QString &s : args[++k].split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (s.toInt() > 0)
                    sizes.push_back(s.toInt());
        } else if (args[k] == QLatin1String("--repeat") && k + 1 < args.size()) {
            repeat = qMax(1, args[++k].toInt());
        } else if (args[k] == QLatin1String("--processes") && k + 1 < args.size()) {
            processes = qMax(1, args[++k].toInt());
        } else if (args[k] == QLatin1String("--structured")) {
            structured = true;
        } else if (args[k] == QLatin1String("--many") && k + 1 < args.size()) {
            for (const QString &s : args[++k].split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (s.toInt() > 0)
                    counts.push_back(s.toInt());
        } else {
            // Any unknown option or option missing its value prints the usage and exits 2.
            std::fprintf(stderr, "usage: rtfbench [--sizes 1,10] [--repeat N] [--processes P] [--structured]\n"
                                 "       rtfbench --many 10000,100000\n"
                                 "  sizes in MB of generated RTF; N warm runs per figure (median);\n"
                                 "  P fresh processes each for the reader and the floor (median);\n"
                                 "  --structured: tables, lists and pictures among the paragraphs;\n"
                                 "  --many: files of one structure (list items, bookmarks, notes, fields, fonts,\n"
                                 "  paragraphs, table cells) repeated N times, each read once, bookmarks pasted too\n");
            return 2;
        }
    }
    // --many takes precedence; sizes, repeat, processes and --structured are then ignored.
    if (!counts.empty())
        return runStructures(counts);
    if (sizes.empty())
        sizes = {1, 10};
    return runParent(sizes, repeat, processes, structured);
}
