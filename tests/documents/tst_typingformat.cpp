// What text typed into a loaded file looks like, and what the toolbar reads
// of text that shows a tracked change.
#include "TestFiles.h"

#include "documents/RichTextBox.h"
#include "rtf/CharAttributes.h"
#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using plinder::SelAttr;

namespace {

// Reads the first family the format names; a format that names none falls back to the document's
// default font, so text that only inherits the default still gives a concrete name to compare.
QString family(const QTextCharFormat &f, const QTextDocument &document)
{
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? document.defaultFont().family() : families.first();
}

// Only a format that has its own FontPointSize property reports it. Any other format reports the
// document's default size, which is where the 12 of the plain rows comes from.
double points(const QTextCharFormat &f, const QTextDocument &document)
{
    return f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : document.defaultFont().pointSizeF();
}

// The format of the character at `position`.
QTextCharFormat formatAt(QTextDocument &document, int position)
{
    // QTextCursor::charFormat gives the format of the character before the cursor, so the cursor
    // goes one past `position` to read the character at `position` itself.
    QTextCursor c(&document);
    c.setPosition(position + 1);
    return c.charFormat();
}

} // namespace

// Each row loads an RTF file into the editor, types at one spot, and checks the font of the typed
// text before and after an RTF round trip.
class tst_typingformat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typedTextTakesTheFormatWhereItIsTyped_data();
    void typedTextTakesTheFormatWhereItIsTyped();
    void newDocumentKeepsTheEditorsFont();
    void trackedInsertionIsNoUnderlineOfItsOwn();
};

void tst_typingformat::typedTextTakesTheFormatWhereItIsTyped_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");

    // \fs counts half-points, so \fs40 makes "Title" 20 points. "Title" plus its paragraph break
    // takes positions 0 to 5, so position 6 is the start of "body", where \plain drops the Arial
    // and the size again.
    const QByteArray arial = R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss Arial;}})"
                             R"(\pard\f1\fs40 Title\par\pard\plain body\par})";
    QTest::newRow("start of a first paragraph in Arial 20") << arial << 0 << "Arial" << 20.0;
    QTest::newRow("start of a plain paragraph") << arial << 6 << "Times New Roman" << 12.0;
    // With no text at all, typing can only take the default, and \deff1 makes Arial the default
    // font here; no \fs is given, so the size stays 12.
    QTest::newRow("empty document with a font table")
        << QByteArray(R"({\rtf1\ansi\deff1{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss Arial;}}})") << 0
        << "Arial" << 12.0;
    // Neither a font table nor a \deff is given; the row expects Times New Roman at 12 points for
    // text typed there.
    QTest::newRow("no font table") << QByteArray(R"({\rtf1 text})") << 0 << "Times New Roman" << 12.0;
}

void tst_typingformat::typedTextTakesTheFormatWhereItIsTyped()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, at);
    QFETCH(QString, family);
    QFETCH(double, points);

    // The folder and the file in it are removed when `dir` goes out of scope at the end of the
    // row.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("typed.cfg"));
    QVERIFY(plinder::test::writeFile(path, rtf));
    plinder::RichTextBox box;
    box.LoadFile(path);
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(at);
    box.setTextCursor(cursor);
    // The letters arrive as key events on the viewport, so they go in as typing does and take the
    // format at the cursor, which is what the row is about.
    QTest::keyClicks(box.viewport(), QStringLiteral("XY"));
    QTextDocument &document = *box.document();
    // Checks that the two letters really landed at `at` before their format is read there.
    QCOMPARE(document.toPlainText().mid(at, 2), QStringLiteral("XY"));
    const QTextCharFormat typed = formatAt(document, at);
    QCOMPARE(::family(typed, document), family);
    QCOMPARE(::points(typed, document), points);

    // Saved and read back, the typed text keeps that look.
    QTextDocument back;
    // The written RTF is read into a fresh document, so any look that survives must have been
    // written out explicitly.
    QVERIFY(plinder::rtf::ReadRtf(plinder::rtf::WriteRtf(document), back));
    const QTextCharFormat read = formatAt(back, at);
    QCOMPARE(::family(read, back), family);
    QCOMPARE(::points(read, back), points);
}

void tst_typingformat::newDocumentKeepsTheEditorsFont()
{
    // A new document, and a plain text file, show in the editor's font; a
    // save keeps its size, which is not RTF's default.
    QFont font = QApplication::font();
    font.setPointSizeF(9);
    QApplication::setFont(font);
    plinder::RichTextBox box;
    QCOMPARE(box.document()->defaultFont().pointSizeF(), 9.0);
    QTest::keyClicks(box.viewport(), QStringLiteral("typed"));
    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtf(plinder::rtf::WriteRtf(*box.document()), back));
    QCOMPARE(points(formatAt(back, 0), back), 9.0);
    QCOMPARE(family(formatAt(back, 0), back), box.document()->defaultFont().family());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.cfg"));
    QVERIFY(plinder::test::writeFile(path, "key=value\n"));
    box.LoadFile(path);
    QCOMPARE(points(formatAt(*box.document(), 0), *box.document()), 9.0);
}

void tst_typingformat::trackedInsertionIsNoUnderlineOfItsOwn()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tracked.cfg"));
    QVERIFY(plinder::test::writeFile(
        path, R"({\rtf1{\*\revtbl{Unknown;}{Ann;}}plain {\revised\revauth1 added} {\revised\revauth1\ul both}})"));
    plinder::RichTextBox box;
    box.LoadFile(path);
    QTextDocument &document = *box.document();
    const auto select = [&](int from, int to) {
        QTextCursor c(&document);
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        box.setTextCursor(c);
    };
    // Shown underlined, it reads as not underlined.
    const QTextCharFormat added = formatAt(document, 6);
    QCOMPARE(added.underlineStyle(), QTextCharFormat::SingleUnderline);
    select(6, 11);
    QCOMPARE(box.SelUnderline(), SelAttr::NotSet);
    // One underlined of its own reads as underlined.
    select(12, 16);
    QCOMPARE(box.SelUnderline(), SelAttr::Set);
    select(6, 16);
    QCOMPARE(box.SelUnderline(), SelAttr::Mixed);

    // Underline set on the insertion is the text's own, and saved so.
    select(6, 11);
    box.setSelUnderline(SelAttr::Set);
    QCOMPARE(box.SelUnderline(), SelAttr::Set);
    const QByteArray saved = plinder::rtf::WriteRtf(document);
    QVERIFY2(saved.contains("\\ul") && saved.contains("\\revised"), saved.constData());
    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtf(saved, back));
    QVERIFY(plinder::IsUnderlined(formatAt(back, 6)));
    QVERIFY(!plinder::IsUnderlined(formatAt(back, 0)));
    // Undo gives the insertion back as it was.
    box.undo();
    select(6, 11);
    QCOMPARE(box.SelUnderline(), SelAttr::NotSet);
}

QTEST_MAIN(tst_typingformat)
#include "tst_typingformat.moc"
