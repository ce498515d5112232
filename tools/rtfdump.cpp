// rtfdump FILE             prints the document read from FILE as JSON
// rtfdump --convert IN OUT  reads IN and writes it to OUT as RTF
// rtfdump --pdf [--page-defaults W,H,L,R,T,B] IN OUT
//                           prints IN to the PDF file OUT as Print does, on
//                           the file's page, with no page numbers
// rtfdump --page [--page-defaults W,H,L,R,T,B] IN
//                           prints that page as "W H L R T B" in twips
// The defaults (twips) stand for what the file does not name; without
// them, US Letter with 1-inch margins.
#include "documents/PagePrinter.h"
#include "platform/AppError.h"
#include "rtf/CharAttributes.h"
#include "rtf/RtfKept.h"
#include "rtf/reader/RtfPicture.h"
#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

void appendJsonString(QByteArray &out, const QString &text)
{
    out.append('"');
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out.append(buffer);
            } else {
                out.append(ch);
            }
        }
    }
    out.append('"');
}

const char *alignmentName(Qt::Alignment a)
{
    // The array is indexed by the int value of AlignmentOf's result, so its order has to match
    // that result: left, right, center, justify.
    static const char *const names[] = {"left", "right", "center", "justify"};
    return names[int(plinder::AlignmentOf(a))];
}

// A stretch of a paragraph with one combination of bold, italic and underline. No other format
// difference is tracked, so fragments that differ only in font or colour merge into one run.
struct Run {
    QString text;
    bool b = false, i = false, u = false;
};

const char *listKind(QTextListFormat::Style style)
{
    // Disc, circle and square count as bullets, an undefined style as none, and every other style
    // (decimal, letters, roman) as a number.
    switch (style) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare: return "bullet";
    case QTextListFormat::ListStyleUndefined: return "none";
    default: return "number";
    }
}

// Where a paragraph lies, what it holds besides its runs: only what is there.
void appendStructure(QByteArray &out, const QTextBlock &block)
{
    // A cursor at the block's start reports the innermost table that holds the block, if there is
    // one.
    if (const QTextTable *table = QTextCursor(block).currentTable()) {
        const QTextTableCell cell = table->cellAt(block.position());
        out.append(", \"table\": {\"row\": ").append(QByteArray::number(cell.row()));
        out.append(", \"column\": ").append(QByteArray::number(cell.column()));
        // A table in a cell: the cells around it, the outermost first.
        QByteArray outer;
        // Walks out through the enclosing frames. Each enclosing table adds the cell that holds
        // the block, prepended so the outermost comes first. The first entry found gets "}" and
        // each later one gets "}, ", so the joined list keeps its separators: a table inside cell
        // (1,2) of another table gives [{"row": 1, "column": 2}].
        for (const QTextFrame *f = table->parentFrame(); f; f = f->parentFrame()) {
            if (const auto *around = qobject_cast<const QTextTable *>(f)) {
                const QTextTableCell c = around->cellAt(block.position());
                outer.prepend("{\"row\": " + QByteArray::number(c.row()) + ", \"column\": "
                              + QByteArray::number(c.column()) + (outer.isEmpty() ? "}" : "}, "));
            }
        }
        if (!outer.isEmpty())
            out.append(", \"outer\": [").append(outer).append(']');
        out.append('}');
    }
    if (const QTextList *list = block.textList()) {
        // Qt list indents start at 1, so indent 1 is reported as level 0.
        out.append(", \"list\": {\"level\": ").append(QByteArray::number(list->format().indent() - 1));
        out.append(", \"kind\": \"").append(listKind(list->format().style())).append("\"}");
    }
    QByteArray links, kept, images;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat f = fragment.charFormat();
        if (!f.anchorHref().isEmpty()) {
            links.append(links.isEmpty() ? "{\"text\": " : ", {\"text\": ");
            appendJsonString(links, fragment.text());
            links.append(", \"href\": ");
            appendJsonString(links, f.anchorHref());
            links.append('}');
        }
        // Pictures that were read but are not shown are listed too. Their size comes from the same
        // width and height properties as a shown image.
        if (f.isImageFormat() || f.objectType() == plinder::rtf::PictureNotShownType) {
            images.append(images.isEmpty() ? "{\"width\": " : ", {\"width\": ");
            images.append(QByteArray::number(f.doubleProperty(QTextFormat::ImageWidth))).append(", \"height\": ");
            images.append(QByteArray::number(f.doubleProperty(QTextFormat::ImageHeight)));
            // Past the picture bounds: not decoded, kept as read.
            if (!f.isImageFormat())
                images.append(", \"shown\": false");
            images.append('}');
        }
        const QByteArray rtf = plinder::rtf::KeptRtfOf(f);
        if (!rtf.isEmpty()) {
            // Kept RTF is listed once for each character of its fragment: a fragment of length 3
            // adds its kind three times.
            for (int k = 0; k < fragment.length(); ++k) {
                kept.append(kept.isEmpty() ? "" : ", ");
                appendJsonString(kept, plinder::rtf::KeptKind(rtf));
            }
        }
    }
    if (!links.isEmpty())
        out.append(", \"links\": [").append(links).append(']');
    if (!images.isEmpty())
        out.append(", \"images\": [").append(images).append(']');
    if (!kept.isEmpty())
        out.append(", \"kept\": [").append(kept).append(']');
}

// Builds JSON with one object per paragraph: the text, the alignment, the merged runs and whatever
// appendStructure finds. After the paragraphs come the kinds of the document-level groups that
// were kept.
QByteArray dump(const QTextDocument &document)
{
    QByteArray out("{\"paragraphs\": [");
    bool firstParagraph = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QList<Run> runs;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            // Bold means a weight above Medium, and underline means either the underline flag or
            // any underline style.
            Run run{fragment.text(), f.fontWeight() > QFont::Medium, f.fontItalic(),
                    f.fontUnderline() || f.underlineStyle() != QTextCharFormat::NoUnderline};
            // A fragment whose three flags match the previous run is joined onto it: plain "ab"
            // followed by plain "cd" gives one run, "abcd".
            if (!runs.isEmpty() && runs.last().b == run.b && runs.last().i == run.i && runs.last().u == run.u)
                runs.last().text += run.text;
            else
                runs.append(run);
        }
        // Every paragraph but the first is preceded by a comma, which keeps the array valid JSON.
        out.append(firstParagraph ? "\n  " : ",\n  ");
        firstParagraph = false;
        out.append("{\"text\": ");
        appendJsonString(out, block.text());
        out.append(", \"align\": \"").append(alignmentName(block.blockFormat().alignment())).append("\", \"runs\": [");
        for (qsizetype r = 0; r < runs.size(); ++r) {
            out.append(r ? ", {\"text\": " : "{\"text\": ");
            appendJsonString(out, runs[r].text);
            out.append(", \"b\": ").append(runs[r].b ? "true" : "false");
            out.append(", \"i\": ").append(runs[r].i ? "true" : "false");
            out.append(", \"u\": ").append(runs[r].u ? "true" : "false").append('}');
        }
        out.append(']');
        appendStructure(out, block);
        out.append('}');
    }
    out.append("\n]");
    // The groups of the whole document that are kept, by kind.
    const QByteArray groups = document.rootFrame()->frameFormat().property(plinder::rtf::DocumentGroups).toByteArray();
    QByteArray kinds;
    int depth = 0;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        // A backslash skips the character after it, so escaped braces such as \{ neither open nor
        // close a group.
        if (groups[i] == '\\') {
            ++i;
        } else if (groups[i] == '{') {
            // Only groups that open at depth 0 are named, from the first 64 bytes starting at
            // their brace: "{\a}{\b{x}}" gives two kinds, not three.
            if (depth++ == 0) {
                kinds.append(kinds.isEmpty() ? "" : ", ");
                appendJsonString(kinds, plinder::rtf::KeptKind(groups.mid(i, 64)));
            }
        } else if (groups[i] == '}') {
            --depth;
        }
    }
    if (!kinds.isEmpty())
        out.append(",\n\"documentGroups\": [").append(kinds).append(']');
    out.append("}\n");
    return out;
}

// A file the tool cannot read or write; the message names it.
struct Failure {
    QString message;
};

// Throws rather than returns; main catches the Failure, prints "rtfdump: path: reason" and exits
// with 1.
[[noreturn]] void fail(const QString &path, const QString &reason)
{
    throw Failure{path + QStringLiteral(": ") + reason};
}

// The checks run in order so each case gets its own reason: missing, a folder, or something else
// that is not a plain file, such as a device.
std::unique_ptr<QTextDocument> load(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        fail(path, QStringLiteral("not found"));
    if (info.isDir())
        fail(path, QStringLiteral("is a folder"));
    if (!info.isFile())
        fail(path, QStringLiteral("is not a file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, file.errorString());
    // At most one byte past MaxInputSize is read. That is enough to tell a file over the limit
    // from one that fits, without reading the rest of a larger file.
    const QByteArray data = file.read(plinder::rtf::MaxInputSize + 1);
    auto document = std::make_unique<QTextDocument>();
    // Undo is turned off so that building the document while reading keeps no undo history.
    document->setUndoRedoEnabled(false);
    QString error;
    if (!plinder::rtf::ReadRtf(data, *document, &error))
        fail(path, error);
    return document;
}

void save(const QTextDocument &document, const QString &path)
{
    const QByteArray rtf = plinder::rtf::WriteRtf(document);
    QSaveFile file(path);
    // QSaveFile replaces OUT only on commit. A failed open, a short write or a failed commit all
    // report the file's error string.
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size() || !file.commit())
        fail(path, file.errorString());
}

int usage()
{
    std::fputs("usage: rtfdump FILE\n       rtfdump --convert IN OUT\n"
               "       rtfdump --pdf [--page-defaults W,H,L,R,T,B] IN OUT\n"
               "       rtfdump --page [--page-defaults W,H,L,R,T,B] IN\n",
               stderr);
    // Exit code 2 marks bad arguments, apart from code 1 for a file that fails.
    return 2;
}

// --pdf and --page: the files named after the options, and the defaults.
struct PageRequest {
    QStringList files;
    plinder::rtf::PageTwips defaults = plinder::rtf::DefaultPage;
};

// An optional --page-defaults pair may come only first; after it must come exactly the given
// number of arguments, none starting with "--". For example, "--page-defaults
// 12240,15840,1440,1440,1440,1440 a.rtf b.pdf" with files 2 sets the defaults and takes a.rtf and
// b.pdf.
std::optional<PageRequest> pageRequest(QStringList args, qsizetype files)
{
    PageRequest request;
    if (args.size() >= 2 && args[0] == QLatin1String("--page-defaults")) {
        const auto defaults = plinder::rtf::ParsePageTwips(args[1]);
        if (!defaults) {
            std::fprintf(stderr, "rtfdump: --page-defaults wants W,H,L,R,T,B in twips, each from %d to %d"
                                 " (margins from 0)\n", plinder::rtf::MinPageTwips, plinder::rtf::MaxPageTwips);
            return std::nullopt;
        }
        request.defaults = *defaults;
        args = args.mid(2);
    }
    // A misplaced option or the wrong number of files prints the usage; the caller turns the empty
    // result into exit code 2.
    if (args.size() != files || std::any_of(args.cbegin(), args.cend(),
                                            [](const QString &a) { return a.startsWith(QLatin1String("--")); })) {
        usage();
        return std::nullopt;
    }
    request.files = args;
    return request;
}

// Reports the time spent loading and printing on stderr, so that stdout stays free.
int printPdf(const PageRequest &request, int &argc, char **argv)
{
    // Printing lays text out with fonts, which takes a GUI application; it
    // needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<QTextDocument> document = load(request.files[0]);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(request.files[1]);
    // The page comes from the file, with the defaults filling what it leaves out; a layout the
    // printer refuses is reported against the input file.
    if (!printer.setPageLayout(plinder::PageLayoutOf(plinder::rtf::PageOf(*document, request.defaults))))
        fail(request.files[0], QStringLiteral("the printer does not take its page"));
    // An AppError raised while printing is reported against the PDF file being written.
    try {
        plinder::PrintPages(*document, printer, plinder::PageNumbers::None);
    } catch (const plinder::AppError &e) {
        fail(request.files[1], e.description());
    }
    std::fprintf(stderr, "rtfdump: %s ms=%lld\n", request.files[0].toLocal8Bit().constData(),
                 static_cast<long long>(clock.elapsed()));
    return 0;
}

int printPage(const PageRequest &request)
{
    const std::unique_ptr<QTextDocument> document = load(request.files[0]);
    const plinder::rtf::PageTwips page = plinder::rtf::PageOf(*document, request.defaults);
    // Prints the six numbers in the order the usage names them: W H L R T B.
    std::printf("%d %d %d %d %d %d\n", page.width, page.height, page.left, page.right, page.top, page.bottom);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Sends each form of the command line to its handler. The --page and --pdf forms check their
// arguments before any application object is created. --pdf makes a QApplication; the other forms
// need only a QCoreApplication.
int run(const QStringList &args, int &argc, char **argv)
{
    if (args.size() == 3 && args[0] == QLatin1String("--convert")) {
        QCoreApplication app(argc, argv);
        const std::unique_ptr<QTextDocument> document = load(args[1]);
        save(*document, args[2]);
        return 0;
    }
    if (!args.isEmpty() && (args[0] == QLatin1String("--pdf") || args[0] == QLatin1String("--page"))) {
        const bool pdf = args[0] == QLatin1String("--pdf");
        const std::optional<PageRequest> request = pageRequest(args.mid(1), pdf ? 2 : 1);
        if (!request)
            return 2;
        if (pdf)
            return printPdf(*request, argc, argv);
        QCoreApplication app(argc, argv);
        return printPage(*request);
    }
    // Anything else must be exactly one file name that is not an option.
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--")))
        return usage();
    QCoreApplication app(argc, argv);
    const std::unique_ptr<QTextDocument> document = load(args[0]);
    const QByteArray json = dump(*document);
    // Success depends on the flush, so an output error such as a full disk gives exit code 1.
    std::fwrite(json.constData(), 1, std::size_t(json.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // The arguments are decoded from the local 8-bit encoding, the same one used to print file
    // names back in messages.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // A Failure from any command ends here with exit code 1; usage errors return 2 without
    // throwing.
    try {
        return run(args, argc, argv);
    } catch (const Failure &e) {
        std::fprintf(stderr, "rtfdump: %s\n", e.message.toLocal8Bit().constData());
        return 1;
    }
}
