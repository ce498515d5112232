// Find benchmark: every occurrence of a word, and Replace All of it, in a
// large generated document, beside Qt's own QTextDocument::find walking the
// same occurrences.
//
// The document: paragraphs of 40 to 160 characters of configuration words in
// runs, about a fifth of the runs bold, italic or underlined, and the word
// sought spread evenly through it, one in seven of them split over a bold and
// a plain run.

#include "documents/DocumentSearch.h"
#include "documents/RichTextBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace plinder;

namespace {

struct Options {
    double sizeMiB = 10;
    int occurrences = 10000;
    int runs = 5;
};

Options parseOptions(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--size-mib" && hasValue)
            o.sizeMiB = std::max(0.01, std::atof(argv[++i]));
        else if (a == "--occurrences" && hasValue)
            o.occurrences = std::max(1, std::atoi(argv[++i]));
        else if (a == "--runs" && hasValue)
            o.runs = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: plinder_find_bench [--size-mib N] [--occurrences N] [--runs N]\n");
            std::exit(a == "--help" ? 0 : 2);
        }
    }
    return o;
}

const char *const kWords[] = {"alpha", "port",  "timeout", "host",   "name",  "value",  "enable", "path",
                              "section", "backup", "retry", "limit", "level", "user",  "group",  "mode",
                              "buffer",  "cache",  "socket", "log",  "daemon", "key",   "size",   "interval"};
const QString kSought = QStringLiteral("needle");

// About `chars` characters with `occurrences` of the sought word; returns
// how many it placed.
int buildDocument(QTextDocument &doc, qsizetype chars, int occurrences)
{
    std::mt19937 rng(20261216);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    doc.setUndoRedoEnabled(false);
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // The n-th occurrence goes into the first paragraph past (n + 1/2)
    // shares of the text.
    const double share = double(chars) / occurrences;
    int placed = 0;
    qsizetype written = 0;
    for (qsizetype p = 0; written < chars; ++p) {
        if (p > 0) {
            cursor.insertBlock();
            ++written;
        }
        const int length = pick(40, 160);
        int paragraph = 0;
        const bool withWord = placed < occurrences && double(written) >= (placed + 0.5) * share;
        const int wordAt = withWord ? pick(0, length - 1) : -1;
        while (paragraph < length) {
            if (wordAt >= 0 && paragraph <= wordAt && paragraph + 40 > wordAt) {
                if (placed % 7 == 3) {
                    cursor.insertText(kSought.left(3), bold);
                    cursor.insertText(kSought.mid(3) + u' ', QTextCharFormat());
                } else {
                    cursor.insertText(kSought + u' ', QTextCharFormat());
                }
                ++placed;
                paragraph += int(kSought.size()) + 41;
                continue;
            }
            QString run;
            for (int w = pick(1, 6); w > 0; --w)
                run += QLatin1String(kWords[pick(0, int(std::size(kWords)) - 1)]) + u' ';
            QTextCharFormat format;
            if (pick(0, 4) == 0) {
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
    doc.setUndoRedoEnabled(true);
    return placed;
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs `prepare` untimed, then `work` timed, `runs` times; prints the median
// wall-clock and processor milliseconds and what `work` counted.
void measure(const char *name, int runs, const std::function<void()> &prepare, const std::function<int()> &work)
{
    std::vector<double> wall, cpu;
    int counted = 0;
    for (int r = 0; r < runs; ++r) {
        prepare();
        QElapsedTimer timer;
        const double cpu0 = cpuMs();
        timer.start();
        counted = work();
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(cpuMs() - cpu0);
    }
    std::printf("%-34s %9.1f %9.1f %9.1f %9d\n", name, median(wall), *std::min_element(wall.begin(), wall.end()),
                median(cpu), counted);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options o = parseOptions(argc, argv);

    QTextDocument source;
    const int placed = buildDocument(source, qsizetype(o.sizeMiB * 1024 * 1024), o.occurrences);
    std::printf("document: %lld characters, %d paragraphs, %d occurrences of \"%s\"; %d runs each\n\n",
                (long long)source.characterCount(), source.blockCount(), placed, qPrintable(kSought), o.runs);
    std::printf("%-34s %9s %9s %9s %9s\n", "", "median ms", "min ms", "cpu ms", "found");

    const auto nothing = [] {};
    const auto countAll = [&](const DocumentSearch &search) {
        int n = 0;
        search.forEachMatch(source, [&](const SearchMatch &) { return ++n, true; });
        return n;
    };
    // The floor: Qt's own find, each call from the end of the one before.
    measure("floor: QTextDocument::find", o.runs, nothing, [&] {
        int n = 0;
        for (QTextCursor c = source.find(kSought); !c.isNull(); c = source.find(kSought, c))
            ++n;
        return n;
    });
    measure("find all", o.runs, nothing, [&] { return countAll(DocumentSearch(kSought, {})); });
    measure("find all, whole words, case", o.runs, nothing,
            [&] { return countAll(DocumentSearch(kSought, {.matchCase = true, .wholeWords = true})); });
    measure("find all, regex n[e]+dle", o.runs, nothing,
            [&] { return countAll(DocumentSearch(QStringLiteral("n[e]+dle"), {.regularExpression = true})); });
    // What pressing F3 over and over does, to the last one.
    measure("find next, one by one", o.runs, nothing, [&] {
        const DocumentSearch search(kSought, {});
        int n = 0;
        for (SearchResult r = search.findNext(source, 0); r.found() && !r.wrapped; r = search.findNext(source, r.match.end))
            ++n;
        return n;
    });

    // Replace All, undo on, on a fresh copy each time, then in the editor
    // (its layout follows the change).
    std::unique_ptr<QTextDocument> copy;
    const auto freshCopy = [&] {
        copy.reset(source.clone());
        copy->setUndoRedoEnabled(true);
    };
    measure("replace all", o.runs, freshCopy, [&] { return DocumentSearch(kSought, {}).replaceAll(*copy, QStringLiteral("pin")); });
    measure("replace all, regex \\1 backref", o.runs, freshCopy, [&] {
        return DocumentSearch(QStringLiteral("ne(e)dle"), {.regularExpression = true}).replaceAll(*copy, QStringLiteral("p\\1n"));
    });
    RichTextBox editor;
    editor.resize(800, 600);
    editor.show();
    std::unique_ptr<QTextDocument> shown;
    measure("replace all in the editor", o.runs,
            [&] {
                std::unique_ptr<QTextDocument> next(source.clone());
                next->setUndoRedoEnabled(true);
                editor.setDocument(next.get());
                shown = std::move(next);
                QApplication::processEvents();
            },
            [&] {
                const int n = DocumentSearch(kSought, {}).replaceAll(*editor.document(), QStringLiteral("pin"));
                QApplication::processEvents();
                return n;
            });
    // The editor lets go of its document before the document goes.
    editor.setDocument(nullptr);
    return 0;
}
