// Selection benchmark: with the whole of a large document selected, how long
// one SelChange update of the six formatting buttons takes.
//
// Two documents of the same size: a mixed one (about a fifth of the runs
// bold, italic or underlined, some centred and right-aligned paragraphs),
// where the reading may stop at the first difference, and a uniform one
// (plain, left-aligned throughout), where it must read everything.

#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "shell/Module1.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

struct Options {
    double sizeMiB = 10;
    int iterations = 25;
    double targetMs = 16;
    bool check = false;
};

Options parseOptions(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--size-mib" && hasValue)
            o.sizeMiB = std::max(0.01, std::atof(argv[++i]));
        else if (a == "--iterations" && hasValue)
            o.iterations = std::max(1, std::atoi(argv[++i]));
        else if (a == "--target-ms" && hasValue)
            o.targetMs = std::atof(argv[++i]);
        else if (a == "--check")
            o.check = true;
        else {
            std::fprintf(stderr, "usage: plinder_selection_bench [--size-mib N] [--iterations N] [--target-ms MS] "
                                 "[--check]\n");
            std::exit(a == "--help" ? 0 : 2);
        }
    }
    return o;
}

const char *const kWords[] = {"alpha",   "port",   "timeout", "host",  "name",   "value", "enable", "path",
                              "section", "backup", "retry",   "limit", "level",  "user",  "group",  "mode",
                              "buffer",  "cache",  "socket",  "log",   "daemon", "key",   "size",   "interval"};

// Fills `doc` with about `chars` characters in paragraphs of 40 to 160
// characters made of runs of 1 to 6 words. With `mixed`, about a fifth of the
// runs carry bold, italic and/or underline, and about one paragraph in ten is
// centred, one in twenty right-aligned.
void buildDocument(QTextDocument *doc, qsizetype chars, bool mixed)
{
    std::mt19937 rng(20261215);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    doc->clear();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    const QTextCharFormat plain;
    qsizetype written = 0;
    bool firstParagraph = true;
    while (written < chars) {
        QTextBlockFormat block;
        if (mixed) {
            const int r = pick(0, 19);
            block.setAlignment(r < 2 ? Qt::AlignHCenter : r < 3 ? (Qt::AlignRight | Qt::AlignAbsolute) : Qt::AlignLeft);
        }
        if (firstParagraph)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block, plain);
        firstParagraph = false;
        ++written;

        const int length = pick(40, 160);
        int paragraph = 0;
        while (paragraph < length) {
            QString run;
            for (int w = pick(1, 6); w > 0; --w)
                run += QLatin1String(kWords[pick(0, int(std::size(kWords)) - 1)]) + QLatin1Char(' ');
            QTextCharFormat format;
            if (mixed && pick(0, 4) == 0) {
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

struct Stats {
    double median, min, max;
};

Stats timeIt(int iterations, const std::function<void()> &work)
{
    std::vector<double> ms;
    QElapsedTimer timer;
    for (int i = 0; i < iterations; ++i) {
        timer.start();
        work();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    const size_t n = ms.size();
    return {n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2, ms.front(), ms.back()};
}

int fragmentCount(const QTextDocument *doc)
{
    int n = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            ++n;
    return n;
}

const char *attr(plinder::SelAttr a)
{
    return a == plinder::SelAttr::Set ? "set" : a == plinder::SelAttr::NotSet ? "not set" : "mixed";
}

// Returns the median of one full SelChange update.
double run(const char *name, bool mixed, plinder::frmDocument *document, const Options &o)
{
    plinder::RichTextBox *editor = document->rtfText;
    QElapsedTimer build;
    build.start();
    buildDocument(editor->document(), qsizetype(o.sizeMiB * 1024 * 1024), mixed);
    const double buildMs = double(build.elapsed());
    build.start();
    editor->selectAll();
    const double selectMs = double(build.elapsed());

    const QTextDocument *doc = editor->document();
    std::printf("\n%s document: %lld characters, %d paragraphs, %d fragments (built in %.0f ms, selected in %.0f ms)\n",
                name, static_cast<long long>(doc->characterCount()), doc->blockCount(), fragmentCount(doc), buildMs,
                selectMs);
    std::printf("  selection %d characters; reads bold %s, italic %s, underline %s, alignment %d\n",
                editor->SelLength(), attr(editor->SelBold()), attr(editor->SelItalic()),
                attr(editor->SelUnderline()), editor->SelAlignment());

    const Stats full = timeIt(o.iterations, [&] { document->rtfText_SelChange(); });
    std::printf("  %-28s median %8.3f ms  min %8.3f  max %8.3f\n", "SelChange (six buttons)", full.median, full.min,
                full.max);
    // Where the time goes: each reading alone (the update reads alignment three times).
    const std::pair<const char *, std::function<void()>> parts[] = {
        {"  SelBold", [&] { (void)editor->SelBold(); }},
        {"  SelItalic", [&] { (void)editor->SelItalic(); }},
        {"  SelUnderline", [&] { (void)editor->SelUnderline(); }},
        {"  SelAlignment", [&] { (void)editor->SelAlignment(); }},
    };
    for (const auto &[label, work] : parts) {
        const Stats s = timeIt(o.iterations, work);
        std::printf("  %-28s median %8.3f ms  min %8.3f  max %8.3f\n", label, s.median, s.min, s.max);
    }
    return full.median;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options o = parseOptions(argc, argv);

    auto *main = new plinder::frmMain;
    plinder::Module1::mainWindow = main;
    main->Load();
    main->show();
    QApplication::processEvents();
    plinder::frmDocument *document = main->documents().value(0);
    if (!document) {
        std::fprintf(stderr, "selection_bench: the main window opened no document\n");
        return 2;
    }

    std::printf("selection bench: %.1f MiB documents, %d iterations each, target %.1f ms\n", o.sizeMiB, o.iterations,
                o.targetMs);
    const double mixed = run("mixed", true, document, o);
    const double uniform = run("uniform", false, document, o);
    std::printf("\nSelChange with everything selected: mixed %.3f ms, uniform (worst case) %.3f ms; target %.1f ms: "
                "%s / %s\n",
                mixed, uniform, o.targetMs, mixed <= o.targetMs ? "met" : "MISSED",
                uniform <= o.targetMs ? "met" : "MISSED");
    delete main;
    return o.check && (mixed > o.targetMs || uniform > o.targetMs) ? 1 : 0;
}
