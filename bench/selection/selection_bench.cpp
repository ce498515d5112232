// Selection benchmark: with the whole of a large document selected, how long
// one SelChange update of the six formatting buttons takes.
//
// Three documents of the same size: a mixed one (about a fifth of the runs
// bold, italic or underlined, some centred and right-aligned paragraphs),
// where the reading may stop at the first difference, and two uniform ones,
// where it must read everything: plain and left-aligned throughout, and bold,
// italic, underlined and centred throughout.

#include "BenchClock.h"
#include "BenchDocument.h"

#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "frame/Module1.h"
#include "frame/frmMain.h"
#include "platform/SystemServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace plinder::bench;

namespace {

// targetMs is the budget in milliseconds for one update, and check turns a missed target into exit
// code 1.
struct Options {
    double sizeMiB = 10;
    int iterations = 25;
    double targetMs = 16;
    bool check = false;
};

// An unknown flag, or a flag missing its value, prints usage and exits 2 (0 for --help); size is
// floored at 0.01 MiB and iterations at 1, while --target-ms is taken as given.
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

struct Stats {
    double median, min, max; // wall clock, ms
    double cpuMedian;        // this thread's processor time, ms: steadier on a busy machine
};

// Runs work back to back; iterations is at least 1 here, so minmax_element always has an element
// to dereference. Minimum and maximum come from wall time only.
Stats timeIt(int iterations, const std::function<void()> &work)
{
    std::vector<double> wall, cpu;
    QElapsedTimer timer;
    for (int i = 0; i < iterations; ++i) {
        const double cpu0 = ThreadCpuMs();
        timer.start();
        work();
        // nsecsElapsed divided by 1e6 gives milliseconds with sub-millisecond precision, unlike
        // elapsed(), which returns whole milliseconds.
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(ThreadCpuMs() - cpu0);
    }
    const auto [lo, hi] = std::minmax_element(wall.begin(), wall.end());
    return {Median(wall), *lo, *hi, Median(cpu)};
}

void print(const char *label, const Stats &s)
{
    std::printf("  %-26s median %8.3f ms  min %8.3f  max %8.3f  (cpu median %8.3f)\n", label, s.median, s.min, s.max,
                s.cpuMedian);
}

// Counts character-format fragments in every block, a walk of the whole document whose result
// shows how broken up the formatting is.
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
    // Anything other than Set or NotSet prints as mixed.
    return a == plinder::SelAttr::Set ? "set" : a == plinder::SelAttr::NotSet ? "not set" : "mixed";
}

// Times of one full SelChange update.
Stats run(const char *name, Kind kind, plinder::frmDocument *document, const Options &o)
{
    // Each call rebuilds this same editor's document, replacing whatever the previous run left in
    // it.
    plinder::RichTextBox *editor = document->rtfText;
    QElapsedTimer build;
    build.start();
    buildDocument(editor->document(), qsizetype(o.sizeMiB * 1024 * 1024), kind);
    const double buildMs = double(build.elapsed());
    int raised = 0;
    // The counter is connected only around selectAll, so the timed updates below, which call the
    // handler directly, are not counted.
    const QMetaObject::Connection counting =
        QObject::connect(editor, &plinder::RichTextBox::SelChange, [&raised] { ++raised; });
    build.start();
    editor->selectAll();
    const double selectMs = double(build.elapsed());
    QObject::disconnect(counting);

    const QTextDocument *doc = editor->document();
    std::printf("\n%s document: %lld characters, %d paragraphs, %d fragments (built in %.0f ms, selected in %.0f ms)\n",
                name, static_cast<long long>(doc->characterCount()), doc->blockCount(), fragmentCount(doc), buildMs,
                selectMs);
    std::printf("  select all raised SelChange %d time(s) (its time includes them)\n", raised);
    // An empty SelAlignment, reported as a mixed selection, prints as -1.
    std::printf("  selection %d characters; reads bold %s, italic %s, underline %s, alignment %d (-1 mixed)\n",
                editor->SelLength(), attr(editor->SelBold()), attr(editor->SelItalic()),
                attr(editor->SelUnderline()), int(editor->SelAlignment().value_or(plinder::ParagraphAlignment(-1))));

    // The handler is called directly, outside the event loop, so each sample is one update with
    // the selection unchanged.
    const Stats full = timeIt(o.iterations, [&] { document->rtfText_SelChange(); });
    print("SelChange (six buttons)", full);
    // Where the time goes: each reading alone (the update reads alignment three times).
    const std::pair<const char *, std::function<void()>> parts[] = {
        {"  SelBold", [&] { (void)editor->SelBold(); }},
        {"  SelItalic", [&] { (void)editor->SelItalic(); }},
        {"  SelUnderline", [&] { (void)editor->SelUnderline(); }},
        {"  SelAlignment", [&] { (void)editor->SelAlignment(); }},
    };
    // Each reading is timed on its own with the same iteration count, so the parts can be set
    // against the full update.
    for (const auto &[label, work] : parts)
        print(label, timeIt(o.iterations, work));
    return full;
}

} // namespace

int main(int argc, char **argv)
{
    // Defaults to the offscreen platform so the bench runs without a display, unless the caller
    // already set a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options o = parseOptions(argc, argv);

    const plinder::SystemServices system;
    auto *main = new plinder::frmMain(system.services());
    plinder::Module1::mainWindow = main;
    main->Load();
    main->show();
    QApplication::processEvents();
    // value(0) gives null when no document is open, which ends the run with exit code 2.
    plinder::frmDocument *document = main->documents().value(0);
    if (!document) {
        std::fprintf(stderr, "selection_bench: the main window opened no document\n");
        return 2;
    }

    std::printf("selection bench: %.1f MiB documents, %d iterations each, target %.1f ms\n", o.sizeMiB, o.iterations,
                o.targetMs);
    // The three runs use one document window in turn, so each run replaces the content the one
    // before it built.
    const Stats mixed = run("mixed", Kind::Mixed, document, o);
    const Stats plain = run("uniform plain", Kind::Plain, document, o);
    const Stats formatted = run("uniform formatted", Kind::Formatted, document, o);
    // The target is judged on wall medians, not CPU; worst takes the slower of the two uniform
    // documents.
    const double worst = std::max(plain.median, formatted.median);
    std::printf("\nSelChange with everything selected, median wall (cpu) ms: mixed %.3f (%.3f), uniform plain %.3f "
                "(%.3f), uniform formatted %.3f (%.3f)\n",
                mixed.median, mixed.cpuMedian, plain.median, plain.cpuMedian, formatted.median,
                formatted.cpuMedian);
    std::printf("target %.1f ms: mixed %s, worst case %s\n", o.targetMs, mixed.median <= o.targetMs ? "met" : "MISSED",
                worst <= o.targetMs ? "met" : "MISSED");
    // The main window is deleted before QApplication goes out of scope.
    delete main;
    // Exits 1 only with --check and a miss: with target 16, mixed 12 and formatted 20, the worst
    // case prints MISSED and the bench exits 1, or 0 without --check.
    return o.check && (mixed.median > o.targetMs || worst > o.targetMs) ? 1 : 0;
}
