// What the document window adds of its own to Select All and Bold on a large
// document, beside a plain QTextEdit holding the same document: the reading
// of the selection's format for the toolbar, and the Bold click itself.
//
// Samples are interleaved (the order of the two editors swaps every round)
// and each figure is the median; processor time is this thread's.

#include "BenchClock.h"
#include "BenchDocument.h"

#include "documents/RichTextBox.h"
#include "documents/SelectionFormat.h"
#include "documents/frmDocument.h"
#include "frame/Module1.h"
#include "frame/ToolBar.h"
#include "frame/frmMain.h"
#include "platform/SystemServices.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace plinder;
using namespace plinder::bench;

namespace {

struct Options {
    double sizeMiB = 10;
    int samples = 7;
};

Options parseOptions(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--size-mib" && i + 1 < argc)
            o.sizeMiB = std::max(0.01, std::atof(argv[++i]));
        else if (a == "--samples" && i + 1 < argc)
            o.samples = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: plinder_edit_costs_bench [--size-mib N] [--samples N]\n");
            std::exit(a == "--help" ? 0 : 2);
        }
    }
    return o;
}

struct Sample {
    double wall = 0, cpu = 0;
};

struct Series {
    std::vector<double> wall, cpu;
    void add(const Sample &s)
    {
        wall.push_back(s.wall);
        cpu.push_back(s.cpu);
    }
};

Sample timeOnce(const std::function<void()> &work)
{
    QElapsedTimer timer;
    const double cpu0 = ThreadCpuMs();
    timer.start();
    work();
    return {double(timer.nsecsElapsed()) / 1e6, ThreadCpuMs() - cpu0};
}

// One measured step for both editors: `prepare` (not timed) then `work`.
struct Step {
    const char *name;
    std::function<void(QTextEdit &)> prepare;
    std::function<void(QTextEdit &)> plinder;
    std::function<void(QTextEdit &)> floor;
};

void caretTo(QTextEdit &edit, int position)
{
    QTextCursor c = edit.textCursor();
    c.setPosition(position);
    edit.setTextCursor(c);
}

// A key typed in the middle of the document (and taken out again), so that
// nothing read before counts as unchanged.
void touchMiddle(QTextEdit &edit)
{
    QTextCursor c(edit.document());
    c.setPosition(edit.document()->characterCount() / 2);
    c.insertText(QStringLiteral("k"));
    c.deletePreviousChar();
}

void setBold(QTextEdit &edit, bool bold)
{
    QTextCharFormat f;
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    edit.mergeCurrentCharFormat(f);
}

void report(const char *name, const Series &plinder, const Series &floor)
{
    const double p = Median(plinder.cpu), f = Median(floor.cpu);
    std::printf("  %-44s Plinder %9.2f ms (wall %9.2f)  floor %9.2f ms (wall %9.2f)  ratio %5.2f\n", name, p,
                Median(plinder.wall), f, Median(floor.wall), f > 0 ? p / f : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options o = parseOptions(argc, argv);

    const SystemServices system;
    auto *main = new frmMain(system.services());
    Module1::mainWindow = main;
    main->Load();
    main->show();
    QApplication::processEvents();
    frmDocument *document = main->documents().value(0);
    if (!document) {
        std::fprintf(stderr, "edit_costs_bench: the main window opened no document\n");
        return 2;
    }
    RichTextBox &editor = *document->rtfText;
    QTextEdit floorEdit;
    floorEdit.resize(editor.size());
    floorEdit.show();

    const qsizetype chars = qsizetype(o.sizeMiB * 1024 * 1024);
    for (QTextEdit *e : {static_cast<QTextEdit *>(&editor), &floorEdit}) {
        buildDocument(e->document(), chars, Kind::Mixed);
        e->document()->setUndoRedoEnabled(true);
        caretTo(*e, 0);
    }
    QApplication::processEvents();
    std::printf("edit costs: %.1f MiB mixed document, %d paragraphs, %d samples, CPU ms of this thread (offscreen)\n",
                o.sizeMiB, editor.document()->blockCount(), o.samples);

    ToolbarButton *boldButton = main->tbToolBar->Buttons(QStringLiteral("Bold"));
    const SelectionFormatReader &reader = SelectionFormatReader::of(*editor.document());
    bool boldOn = false;
    const auto selectAll = [](QTextEdit &e) { e.selectAll(); };
    const auto toStart = [](QTextEdit &e) { caretTo(e, 0); };
    // The caret leaves the selection first: a key typed with everything
    // selected would have the toolbar read it at once.
    const auto toStartAfterKey = [](QTextEdit &e) {
        caretTo(e, 0);
        touchMiddle(e);
    };
    const std::vector<Step> mixedSteps = {
        {"Select All, after a key", toStartAfterKey, selectAll, selectAll},
        {"Select All again", toStart, selectAll, selectAll},
    };
    const std::vector<Step> boldSteps = {
        {"Bold click, everything selected",
         [](QTextEdit &e) { e.selectAll(); },
         [&](QTextEdit &) { boldButton->action()->trigger(); },
         [&](QTextEdit &e) { setBold(e, !boldOn); }},
    };
    const std::vector<Step> afterBoldSteps = {
        {"Select All after Bold on all, after a key", toStartAfterKey, selectAll, selectAll},
        {"Select All after Bold on all, again", toStart, selectAll, selectAll},
        // Plinder's own part of a click: the first reading of the text after
        // a format change to all of it (bold again, from code).
        {"reading after a change to everything",
         [](QTextEdit &e) {
             caretTo(e, 0);
             QTextCursor all(e.document());
             all.select(QTextCursor::Document);
             QTextCharFormat bold;
             bold.setFontWeight(QFont::Bold);
             all.mergeCharFormat(bold);
         },
         [](QTextEdit &e) {
             QTextCursor c(e.document());
             c.setPosition(1);
             c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
             (void)ReadSelectionFormat(c, QTextCharFormat());
         },
         [](QTextEdit &) {}},
    };

    const auto runSteps = [&](const std::vector<Step> &steps, const char *title) {
        std::printf("%s\n", title);
        for (const Step &step : steps) {
            Series plinder, floor;
            const int walks = reader.walks();
            for (int i = 0; i < o.samples; ++i) {
                for (int turn = 0; turn < 2; ++turn) {
                    const bool plinderTurn = (turn == 0) == (i % 2 == 0);
                    QTextEdit &e = plinderTurn ? static_cast<QTextEdit &>(editor) : floorEdit;
                    step.prepare(e);
                    QApplication::processEvents();
                    const Sample s = timeOnce([&] { (plinderTurn ? step.plinder : step.floor)(e); });
                    (plinderTurn ? plinder : floor).add(s);
                    QApplication::processEvents();
                }
                boldOn = !boldOn;
            }
            report(step.name, plinder, floor);
            std::printf("  %-44s %.1f walks of the text per sample\n", "", double(reader.walks() - walks) / o.samples);
        }
    };
    runSteps(mixedSteps, "mixed document:");
    runSteps(boldSteps, "Bold on everything and off again, in turn:");
    // Everything bold, from the toolbar, as a user does it.
    editor.selectAll();
    if (editor.SelBold() != SelAttr::Set)
        boldButton->action()->trigger();
    floorEdit.selectAll();
    setBold(floorEdit, true);
    QApplication::processEvents();
    runSteps(afterBoldSteps, "everything bold:");
    delete main;
    return 0;
}
