// libFuzzer target for the RTF reader (and the writer behind it).
//
// Every input is read into a fresh document; whatever the reader made of it
// is written back out and read again, so the writer sees the odd documents
// that only hostile input produces. A reader failure is a valid outcome; a
// crash, a sanitizer report, a hang or a runaway allocation is not.
//
// With PLINDER_FUZZ_ROUNDTRIP=1 the target also insists that the second read
// gives the same text and paragraphs as the first (the writer must not lose
// or invent text, cells or kept groups).

#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QGuiApplication>
#include <QString>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

bool g_checkRoundTrip = false;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // QTextDocument measures text with fonts, which needs a GUI application;
    // the offscreen platform gives one without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept for the whole run: libFuzzer never returns to tear it down.
    static QGuiApplication *app = new QGuiApplication(*argc, *argv);
    (void)app;
    g_checkRoundTrip = qEnvironmentVariableIntValue("PLINDER_FUZZ_ROUNDTRIP") != 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));

    QTextDocument first;
    first.setUndoRedoEnabled(false);
    QString error;
    if (!plinder::rtf::ReadRtf(input, first, &error))
        return 0;

    const QByteArray written = plinder::rtf::WriteRtf(first);

    QTextDocument second;
    second.setUndoRedoEnabled(false);
    QString secondError;
    const bool reread = plinder::rtf::ReadRtf(written, second, &secondError);
    if (g_checkRoundTrip) {
        if (!reread) {
            std::fprintf(stderr, "writer output not readable: %s\n",
                         qPrintable(secondError));
            std::abort();
        }
        if (first.toPlainText() != second.toPlainText()) {
            std::fprintf(stderr, "round trip changed the text\n");
            std::abort();
        }
        if (first.blockCount() != second.blockCount()) {
            std::fprintf(stderr, "round trip changed the paragraphs (tables, cells)\n");
            std::abort();
        }
    }
    return 0;
}
