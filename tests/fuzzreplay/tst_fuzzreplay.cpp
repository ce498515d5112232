// Every input the fuzzer ever found (fuzz/regressions) and every seed
// (fuzz/seeds) goes through the reader and the writer again. Beyond "does not
// crash" (the sanitizers of the asan preset watch that), whatever the reader
// accepts must survive a write and a second read with its text intact, and
// the written form must be 7-bit.

#include "TestFiles.h"

#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTextDocument>
#include <QtTest>

using plinder::rtf::ReadRtf;
using plinder::rtf::WriteRtf;

namespace {

QString fuzzDir()
{
    const QString source = qEnvironmentVariable("PLINDER_SOURCE_DIR");
    return source.isEmpty() ? QString() : source + QStringLiteral("/fuzz");
}

int firstNonAscii(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) > 0x7f)
            return int(i);
    }
    return -1;
}

// Reads, writes, reads again; fails the test with the first broken promise.
void checkOneInput(const QByteArray &input)
{
    QTextDocument first;
    first.setUndoRedoEnabled(false);
    QString error;
    if (!ReadRtf(input, first, &error)) {
        // A refusal is fine as long as it says why.
        QVERIFY2(!error.isEmpty(), "the reader failed without a reason");
        return;
    }

    const QByteArray written = WriteRtf(first);
    QVERIFY2(written.startsWith("{\\rtf1"), written.left(40).constData());
    const int bad = firstNonAscii(written);
    QVERIFY2(bad < 0, qPrintable(QStringLiteral("8-bit byte in the output at %1").arg(bad)));
    QCOMPARE(WriteRtf(first), written); // deterministic

    QTextDocument second;
    second.setUndoRedoEnabled(false);
    QString secondError;
    QVERIFY2(ReadRtf(written, second, &secondError), qPrintable(secondError));
    QCOMPARE(second.toPlainText(), first.toPlainText());
    QCOMPARE(second.blockCount(), first.blockCount());
}

} // namespace

class FuzzReplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replay_data();
    void replay();
    void generated_data();
    void generated();
};

void FuzzReplay::replay_data()
{
    QTest::addColumn<QString>("path");
    const QString root = fuzzDir();
    if (root.isEmpty())
        QSKIP("PLINDER_SOURCE_DIR is not set; run through CTest");
    int rows = 0;
    for (const char *sub : {"seeds", "regressions"}) {
        const QDir dir(root + QLatin1Char('/') + QLatin1String(sub));
        const QFileInfoList files =
            dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo &file : files) {
            if (file.fileName() == QLatin1String("README.md"))
                continue;
            const QString tag = QLatin1String(sub) + QLatin1Char('/') + file.fileName();
            QTest::newRow(qPrintable(tag)) << file.absoluteFilePath();
            ++rows;
        }
    }
    if (rows == 0)
        QSKIP("no seeds found under fuzz/");
}

void FuzzReplay::replay()
{
    QFETCH(QString, path);
    QString error;
    const QByteArray input = plinder::test::readFile(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    checkOneInput(input);
}

// Shapes too large to keep as files: the reader must not recurse on groups
// and must stay linear on long runs of the same construct.
void FuzzReplay::generated_data()
{
    QTest::addColumn<QByteArray>("input");
    const int deep = 100000;
    QTest::newRow("100000 nested groups")
        << QByteArray("{\\rtf1\\ansi ") + QByteArray(deep, '{') + "deep"
               + QByteArray(deep, '}') + " after}";
    QTest::newRow("100000 groups never closed")
        << QByteArray("{\\rtf1\\ansi ") + QByteArray(deep, '{') + "open";
    QTest::newRow("100000 stray closing braces")
        << QByteArray("{\\rtf1\\ansi x") + QByteArray(deep, '}') + "y";
    QTest::newRow("100000 nested ignorable destinations")
        << QByteArray("{\\rtf1\\ansi ") + QByteArray("{\\*\\x").repeated(deep) + "hidden";
    QTest::newRow("long run of hex escapes")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932 ") + QByteArray("\\'93\\'fa").repeated(deep) + "}";
    QTest::newRow("long run of unicode with skipped fallbacks")
        << QByteArray("{\\rtf1\\ansi\\uc3 ") + QByteArray("\\u-10179\\'3f\\{x").repeated(deep) + "}";
    QTest::newRow("huge control word parameter")
        << QByteArray("{\\rtf1\\ansi\\fs") + QByteArray(deep, '9') + " x\\uc" + QByteArray(deep, '9') + " y}";
    QTest::newRow("very long control word")
        << QByteArray("{\\rtf1\\ansi\\") + QByteArray(deep, 'a') + " x}";
    QTest::newRow("bin length beyond the end")
        << QByteArray("{\\rtf1\\ansi a\\bin2147483647 b}");
    QTest::newRow("many paragraphs")
        << QByteArray("{\\rtf1\\ansi ") + QByteArray("\\pard\\qc{\\b x}\\par ").repeated(deep) + "}";
}

void FuzzReplay::generated()
{
    QFETCH(QByteArray, input);
    checkOneInput(input);
}

QTEST_MAIN(FuzzReplay)
#include "tst_fuzzreplay.moc"
