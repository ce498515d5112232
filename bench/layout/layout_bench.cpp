// Layout benchmark: RTF of chains of tables nested in cells, each level one
// table deeper than the last. How long it takes to read, to lay out the
// first time in the document window's editor, and to take one key typed in
// the deepest cell (with the layout that follows it).
//
// Qt lays a table's cells out more than once to find its column widths, so
// every level of tables in cells multiplies the work of the levels inside.
//
// With --footnotes N: N paragraphs each with a footnote instead, whose marks
// are numbered as they are drawn; the key goes into the middle one.

#include "documents/RichTextBox.h"
#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Options {
    int chains = 20;
    int depth = 8;
    int rows = 2;
    int columns = 2;
    int paragraphs = 3; // in each cell
    int keys = 5;
    int footnotes = 0;  // paragraphs with a footnote instead of tables
    QString keep;       // write the generated file here
};

[[noreturn]] void usage(int code)
{
    std::fprintf(stderr, "usage: plinder_layout_bench [--chains N] [--depth N] [--rows N] [--columns N] "
                         "[--paragraphs N] [--keys N] [--footnotes N] [--keep FILE]\n");
    std::exit(code);
}

Options parseOptions(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help")
            usage(0);
        if (i + 1 >= argc)
            usage(2);
        const char *v = argv[++i];
        if (a == "--chains")
            o.chains = std::max(1, std::atoi(v));
        else if (a == "--depth")
            o.depth = std::clamp(std::atoi(v), 1, 20);
        else if (a == "--rows")
            o.rows = std::max(1, std::atoi(v));
        else if (a == "--columns")
            o.columns = std::clamp(std::atoi(v), 1, 20);
        else if (a == "--paragraphs")
            o.paragraphs = std::max(1, std::atoi(v));
        else if (a == "--keys")
            o.keys = std::max(1, std::atoi(v));
        else if (a == "--footnotes")
            o.footnotes = std::max(0, std::atoi(v));
        else if (a == "--keep")
            o.keep = QString::fromLocal8Bit(v);
        else
            usage(2);
    }
    return o;
}

// The cells of a table at `level`; its first cell holds the next level's
// table, as Word writes one: rows of a table in a cell are defined at
// their ends, in {\*\nesttableprops}, with a fallback paragraph for older
// readers.
void emitTable(QByteArray &out, const Options &o, int level, int chain)
{
    const QByteArray itap = level > 1 ? "\\itap" + QByteArray::number(level) : QByteArray();
    const QByteArray cellMark = level > 1 ? "\\nestcell" : "\\cell";
    QByteArray rowDefinition = "\\trowd\\trgaph108";
    const int width = std::max(200 * o.columns, 9000 - 900 * (level - 1));
    for (int c = 1; c <= o.columns; ++c)
        rowDefinition += "\\cellx" + QByteArray::number(width * c / o.columns);
    for (int r = 0; r < o.rows; ++r) {
        if (level == 1)
            out += rowDefinition + "\n";
        for (int c = 0; c < o.columns; ++c) {
            if (r == 0 && c == 0 && level < o.depth)
                emitTable(out, o, level + 1, chain);
            for (int p = 0; p < o.paragraphs; ++p) {
                out += "\\pard\\intbl" + itap + " ";
                if (level == o.depth && r == 0 && c == 0 && p == 0)
                    out += "deepest ";
                out += "Chain " + QByteArray::number(chain) + " level " + QByteArray::number(level) + " row "
                    + QByteArray::number(r) + " cell " + QByteArray::number(c) + " paragraph "
                    + QByteArray::number(p) + ": {\\b key} = value, another key = another value, and a comment "
                    + "long enough to wrap in a narrow cell.";
                out += p + 1 < o.paragraphs ? "\\par\n" : cellMark + "\n";
            }
        }
        if (level == 1)
            out += rowDefinition + "\\row\n";
        else
            out += "{\\*\\nesttableprops" + rowDefinition + "\\nestrow}{\\nonesttables\\par}\n";
    }
}

QByteArray generate(const Options &o)
{
    QByteArray out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n";
    if (o.footnotes > 0) {
        for (int k = 0; k < o.footnotes; ++k) {
            const QByteArray n = QByteArray::number(k);
            out += "\\pard " + QByteArray(k == o.footnotes / 2 ? "deepest " : "") + "Paragraph " + n
                + " with a note\\chftn{\\footnote\\pard\\plain{\\up6\\chftn} Note " + n + ".} after it.\\par\n";
        }
        return out + "}\n";
    }
    for (int chain = 0; chain < o.chains; ++chain) {
        out += "\\pard Chain " + QByteArray::number(chain) + "\\par\n";
        emitTable(out, o, 1, chain);
    }
    out += "\\pard The end.\\par}\n";
    return out;
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};

template <typename F> Timing timed(F &&f)
{
    QElapsedTimer wall;
    const double cpu = cpuMs();
    wall.start();
    f();
    return {double(wall.nsecsElapsed()) / 1e6, cpuMs() - cpu};
}

// How many tables are around a paragraph.
int tablesAround(const QTextBlock &block)
{
    int depth = 0;
    for (QTextFrame *frame = QTextCursor(block).currentFrame(); frame; frame = frame->parentFrame())
        depth += frame->parentFrame() != nullptr;
    return depth;
}

int deepestTables(const QTextDocument &document)
{
    int deepest = 0;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        deepest = std::max(deepest, tablesAround(b));
    return deepest;
}

void print(const char *what, const Timing &t)
{
    std::printf("%-34s %10.1f ms wall %10.1f ms processor\n", what, t.wallMs, t.cpuMs);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options o = parseOptions(argc, argv);

    const QByteArray rtf = generate(o);
    QTemporaryDir dir;
    const QString path = o.keep.isEmpty() ? dir.filePath(QStringLiteral("nested.cfg")) : o.keep;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    file.close();
    if (o.footnotes > 0)
        std::printf("%d paragraphs with a footnote: %.1f KB\n", o.footnotes, rtf.size() / 1024.0);
    else
        std::printf("%d chains of %d levels, %dx%d cells, %d paragraphs a cell: %.1f KB\n", o.chains, o.depth, o.rows,
                    o.columns, o.paragraphs, rtf.size() / 1024.0);

    QTextDocument detached;
    print("read (ReadRtf)", timed([&] { plinder::rtf::ReadRtf(rtf, detached); }));
    std::printf("%-34s %10d\n", "tables around the deepest paragraph", deepestTables(detached));

    plinder::RichTextBox editor;
    editor.resize(900, 700);
    editor.show();
    QCoreApplication::processEvents();
    print("open (LoadFile)", timed([&] { editor.LoadFile(path); }));
    print("first layout (documentSize)", timed([&] {
              editor.document()->documentLayout()->documentSize();
              QCoreApplication::processEvents();
          }));

    // Into the paragraph of the deepest cell, then type.
    const QTextBlock deepest = editor.document()->find(QStringLiteral("deepest")).block();
    if (!deepest.isValid()) {
        std::fprintf(stderr, "no deepest paragraph\n");
        return 1;
    }
    QTextCursor cursor(deepest);
    cursor.movePosition(QTextCursor::EndOfBlock);
    editor.setTextCursor(cursor);
    std::vector<double> wall, cpu;
    for (int k = 0; k < o.keys; ++k) {
        const Timing t = timed([&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QCoreApplication::sendEvent(&editor, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QCoreApplication::sendEvent(&editor, &release);
            editor.document()->documentLayout()->documentSize();
            editor.viewport()->repaint();
        });
        wall.push_back(t.wallMs);
        cpu.push_back(t.cpuMs);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    print("one key in the deepest cell (median)", {wall[wall.size() / 2], cpu[cpu.size() / 2]});
    if (!editor.document()->find(QStringLiteral("deepest")).block().text().endsWith(QStringLiteral("xxx")))
        std::fprintf(stderr, "the keys did not arrive\n");

    print("save (WriteRtf)", timed([&] { (void)plinder::rtf::WriteRtf(*editor.document()); }));
    return 0;
}
