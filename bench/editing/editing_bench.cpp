// What a key, a scroll, Select All and Bold cost in Plinder's document
// window, beside a floor: a plain QTextEdit holding the same document in a
// window of the same size. Run on a real X server (Xvfb): each sample is the
// action, the synchronous repaint of the editor and the events it queued.
// Samples alternate between the two (which goes first swaps every round).
//
//   plinder_editing_bench [--samples N] [--doc LABEL=FILE ...] [--only NAME]
//
// The documents are the files given (e.g. rtfbench's 1 MB and 10 MB bench
// documents), plus two made here: one paragraph of 200,000 characters among
// short ones, and a table of 5,000 rows of four cells.
#include "BenchClock.h"
#include "documents/DocumentFile.h"
#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "frame/Module1.h"
#include "frame/frmMain.h"
#include "platform/SystemServices.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Wall-clock and thread-processor milliseconds of one timed action, as `timed` returns them.
struct Sample {
    double wall = 0, cpu = 0;
};

// One editor under test: Plinder's document window, or the floor.
struct Side {
    // Printed before each document's character and paragraph counts.
    const char *name;
    // The editor whose viewport `timed` repaints and whose document the actions read and change.
    QTextEdit *edit;
    // Puts a document read from the file in the editor (untimed unless asked).
    std::function<void(std::unique_ptr<QTextDocument>)> show;
    // Bold on the selection, as a user gives it.
    std::function<void()> bold;
};

// Drains queued events, forces a synchronous repaint, then drains what the repaint queued, so no
// work left over from preparing a sample is counted in it.
void settle(QTextEdit *edit)
{
    QApplication::processEvents();
    edit->viewport()->repaint();
    QApplication::processEvents();
}

// Settles first, so layout or paint owed by the preparation lands outside the sample; the sample
// then covers the action, one synchronous repaint and one pass over the events they queued.
Sample timed(QTextEdit *edit, const std::function<void()> &action)
{
    settle(edit);
    const double cpu0 = plinder::bench::ThreadCpuMs();
    QElapsedTimer wall;
    wall.start();
    action();
    edit->viewport()->repaint();
    QApplication::processEvents();
    return {double(wall.nsecsElapsed()) / 1e6, plinder::bench::ThreadCpuMs() - cpu0};
}

// `sendEvent` delivers the press and release synchronously, so the edit has handled the key before
// this returns; an empty `text` (PageDown) inserts nothing.
void key(QTextEdit *edit, Qt::Key k, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
    QApplication::sendEvent(edit, &release);
}

void placeCursor(QTextEdit *edit, int position)
{
    QTextCursor c(edit->document());
    // The last cursor position is characterCount() - 1, since the count includes the final
    // paragraph separator; for 1,000 characters, typeAt(1) asks for 1,000 and gets 999.
    c.setPosition(std::clamp(position, 0, edit->document()->characterCount() - 1));
    edit->setTextCursor(c);
    // Scrolls the cursor into view so the key's repaint covers visible text.
    edit->ensureCursorVisible();
}

// Index 0 holds Plinder's samples and 1 the floor's, matching the order of `sides`.
struct Row {
    QString label;
    std::vector<double> wall[2], cpu[2];
};

// Writes the generated documents; their paths.
QString writeLongParagraph(const QTemporaryDir &dir)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\fs24\n";
    for (int i = 0; i < 50; ++i)
        rtf += "A short paragraph before the long one.\\par\n";
    const QByteArray words = "port timeout host name value enable path section backup retry ";
    // Whole phrases are appended until the count reaches 200,000, so the paragraph ends at the
    // first multiple of the phrase length at or past it.
    for (qsizetype n = 0; n < 200000; n += words.size())
        rtf += words;
    rtf += "\\par\n";
    // Fifty short paragraphs come first, so the long one is block number 50, the block the
    // paragraph measurement looks up.
    for (int i = 0; i < 50; ++i)
        rtf += "A short paragraph after the long one.\\par\n";
    rtf += "}";
    QFile f(dir.filePath(QStringLiteral("long-paragraph.rtf")));
    if (f.open(QIODevice::WriteOnly))
        f.write(rtf);
    return f.fileName();
}

QString writeTable(const QTemporaryDir &dir, int rows)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\fs24\nBefore the table.\\par\n";
    for (int r = 0; r < rows; ++r) {
        // Each row is redefined with its four cell right edges before its cells.
        rtf += "\\trowd\\cellx2000\\cellx4000\\cellx6000\\cellx8000\n";
        for (int c = 0; c < 4; ++c)
            rtf += "\\pard\\intbl key" + QByteArray::number(r) + "." + QByteArray::number(c) + "\\cell ";
        rtf += "\\row\n";
    }
    rtf += "\\pard After the table.\\par}";
    QFile f(dir.filePath(QStringLiteral("table.rtf")));
    if (f.open(QIODevice::WriteOnly))
        f.write(rtf);
    return f.fileName();
}

// The position of the first character of the cell in the middle row.
int middleCell(const QTextDocument &document)
{
    // Looks for "key2500.1", the second cell of row 2,500, the middle of a 5,000-row table; the
    // returned position is just after "key".
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        if (b.text() == QStringLiteral("key%1.1").arg(2500))
            return b.position() + 3;
    // Without that cell, half the character count is used instead.
    return document.characterCount() / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int samples = 7;
    QList<QPair<QString, QString>> docs;
    QString only;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // An option whose value is missing falls through to the usage message and exit status 2.
        if (args[i] == QLatin1String("--samples") && i + 1 < args.size())
            samples = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--doc") && i + 1 < args.size()) {
            const QString spec = args[++i];
            // The label is what precedes the first '='; the path keeps everything after it, '='
            // included.
            docs.append({spec.section(QLatin1Char('='), 0, 0), spec.section(QLatin1Char('='), 1)});
        } else if (args[i] == QLatin1String("--only") && i + 1 < args.size())
            only = args[++i];
        else {
            std::fprintf(stderr, "usage: plinder_editing_bench [--samples N] [--doc LABEL=FILE ...] [--only TEXT]\n");
            return 2;
        }
    }
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        std::fprintf(stderr, "editing_bench: on the offscreen platform; figures are for a real X server (Xvfb)\n");

    const plinder::SystemServices system;
    auto *main = new plinder::frmMain(system.services());
    plinder::Module1::mainWindow = main;
    main->Load();
    main->resize(1000, 760);
    main->show();
    QApplication::processEvents();
    plinder::frmDocument *document = main->documents().value(0);
    // The Bold action is found by object name; without it or a first document there is nothing to
    // measure.
    QAction *boldAction = main->findChild<QAction *>(QStringLiteral("Bold"));
    if (!document || !boldAction) {
        std::fprintf(stderr, "editing_bench: the main window has no document or no Bold\n");
        return 2;
    }
    document->showMaximized();
    QApplication::processEvents();

    QMainWindow floorWindow;
    auto *floorEdit = new QTextEdit(&floorWindow);
    floorWindow.setCentralWidget(floorEdit);
    floorWindow.show();
    // Grows the floor window by the size difference of the two editors, so both editors get the
    // same size: Plinder's at 980x600 and the floor's at 640x480 make the window 340x120 larger.
    floorWindow.resize(floorWindow.size() + document->rtfText->size() - floorEdit->size());
    QApplication::processEvents();

    std::unique_ptr<QTextDocument> floorDocument;
    Side sides[2] = {
        {"Plinder", document->rtfText,
         [&](std::unique_ptr<QTextDocument> d) { document->rtfText->Restore(std::move(d), QString(), {}); },
         [&] { boldAction->trigger(); }},
        {"floor", floorEdit,
         [&](std::unique_ptr<QTextDocument> d) {
             // `floorDocument` owns what the floor editor shows; the editor is switched to the new
             // document before the previous owner is replaced.
             floorEdit->setDocument(d.get());
             floorDocument = std::move(d); // the old one goes after the swap
         },
         [&] {
             QTextCharFormat f;
             // Toggles like a user's Bold: normal if the current format is already bold, bold
             // otherwise.
             f.setFontWeight(floorEdit->currentCharFormat().fontWeight() == QFont::Bold ? QFont::Normal : QFont::Bold);
             floorEdit->mergeCurrentCharFormat(f);
         }},
    };

    QTemporaryDir dir;
    docs.append({QStringLiteral("200,000-character paragraph"), writeLongParagraph(dir)});
    docs.append({QStringLiteral("5,000-row table"), writeTable(dir, 5000)});

    std::vector<Row> rows;
    const auto measure = [&](const QString &label, const std::function<void(Side &)> &prepare,
                             const std::function<void(Side &)> &action) {
        // With --only, a measurement runs only if its label contains that text.
        if (!only.isEmpty() && !label.contains(only))
            return;
        Row row{label, {}, {}};
        for (int i = 0; i < samples; ++i) {
            for (int k = 0; k < 2; ++k) {
                // Which side goes first swaps each round: round 0 runs Plinder then the floor,
                // round 1 the floor then Plinder.
                const int s = (i + k) % 2;
                Side &side = sides[s];
                // Preparation is untimed; the settle at the start of `timed` absorbs its repaint.
                prepare(side);
                const Sample t = timed(side.edit, [&] { action(side); });
                row.wall[s].push_back(t.wall);
                row.cpu[s].push_back(t.cpu);
            }
        }
        using plinder::bench::Median;
        std::printf("  %-48s Plinder %9.1f ms (cpu %9.1f)  floor %9.1f ms (cpu %9.1f)  ratio %5.2f\n",
                    qPrintable(label), Median(row.wall[0]), Median(row.cpu[0]), Median(row.wall[1]),
                    Median(row.cpu[1]), Median(row.cpu[0]) / std::max(0.001, Median(row.cpu[1])));
        std::fflush(stdout);
        rows.push_back(std::move(row));
    };
    const auto load = [&](const QString &path) {
        for (Side &side : sides) {
            // Each side reads its own copy of the file, so one side's edits never reach the other.
            side.show(plinder::LoadDocument(path));
            settle(side.edit);
        }
    };
    // Places the cursor at a fraction of the character count: 0.5 of 1,000 characters is position
    // 500.
    const auto typeAt = [&](double where) {
        return [where](Side &side) {
            placeCursor(side.edit, int(where * side.edit->document()->characterCount()));
        };
    };
    const auto typeX = [](Side &side) { key(side.edit, Qt::Key_X, QStringLiteral("x")); };

    std::printf("editing bench: %d samples each, medians; wall ms and this thread's processor ms\n", samples);
    for (const auto &[label, path] : docs) {
        std::printf("%s (%s)\n", qPrintable(label), qPrintable(path));
        load(path);
        for (Side &side : sides)
            std::printf("  %s: %d characters, %d paragraphs\n", side.name, side.edit->document()->characterCount(),
                        side.edit->document()->blockCount());
        // Branches by label, so a given --doc label containing "table" or "paragraph" takes those
        // measurements too.
        if (label.contains(QLatin1String("table"))) {
            measure(label + QStringLiteral(": key in a middle cell"),
                    [](Side &side) { placeCursor(side.edit, middleCell(*side.edit->document())); }, typeX);
        } else if (label.contains(QLatin1String("paragraph"))) {
            measure(label + QStringLiteral(": key in its middle"),
                    [](Side &side) {
                        const QTextDocument *d = side.edit->document();
                        // Block 50 is the long paragraph in the generated file; the cursor goes to
                        // its middle.
                        const QTextBlock b = d->findBlockByNumber(50);
                        placeCursor(side.edit, b.position() + b.length() / 2);
                    },
                    typeX);
        } else {
            measure(label + QStringLiteral(": key at the start"), typeAt(0), typeX);
            measure(label + QStringLiteral(": key in the middle"), typeAt(0.5), typeX);
            measure(label + QStringLiteral(": key at the end"), typeAt(1), typeX);
        }
        // Documents are read once per label, so each measurement runs on the text as the earlier
        // ones left it, typed keys and bold included.
        measure(label + QStringLiteral(": PageDown from the top"), typeAt(0),
                [](Side &side) { key(side.edit, Qt::Key_PageDown); });
        measure(label + QStringLiteral(": Select All"), typeAt(0), [](Side &side) { side.edit->selectAll(); });
        measure(label + QStringLiteral(": Select All + Bold"), typeAt(0), [](Side &side) {
            side.edit->selectAll();
            side.bold();
        });
        // Filled by the untimed preparation and moved out by the timed action in the same sample.
        std::unique_ptr<QTextDocument> read;
        measure(label + QStringLiteral(": open to first paint, after the read"),
                [&](Side &side) {
                    // An empty document is shown and painted first, so the timed swap to the read
                    // one starts from a settled editor and excludes the read.
                    side.show(std::make_unique<QTextDocument>());
                    settle(side.edit);
                    read = plinder::LoadDocument(path);
                },
                [&](Side &side) { side.show(std::move(read)); });
    }
    // Every measurement's line has already been printed and flushed as it finished.
    return 0;
}
