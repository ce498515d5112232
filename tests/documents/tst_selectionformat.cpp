// Reading the selection's format straight from a document, with no editor.
#include "documents/SelectionFormat.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace plinder;

namespace {

// "B", "I", "U" for attributes that are set, lower case for mixed; then the
// alignment as the editor numbers it, "-" when there is none to show.
QString code(const SelectionFormat &f)
{
    QString s;
    const auto add = [&](SelAttr a, char c) {
        if (a == SelAttr::Set)
            s += QLatin1Char(c);
        else if (a == SelAttr::Mixed)
            s += QChar(c).toLower();
    };
    add(f.bold, 'B');
    add(f.italic, 'I');
    add(f.underline, 'U');
    return s + (f.alignment ? QString::number(int(*f.alignment)) : QStringLiteral("-"));
}

} // namespace

class tst_SelectionFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void read_data();
    void read();
    void formatsNoLongerUsedDoNotCount();
    void typingFormatCountsWithoutSelection();
};

void tst_SelectionFormat::read_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("expected");

    // Positions: "<p>abcd</p><p>efgh</p>" has a at 0, the mark at 4, e at 5.
    QTest::newRow("caret in bold") << "<p><b>ab</b>cd</p>" << 1 << 1 << "B0";
    QTest::newRow("caret after bold") << "<p><b>ab</b>cd</p>" << 3 << 3 << "0";
    QTest::newRow("all bold") << "<p><b>ab</b>cd</p>" << 0 << 2 << "B0";
    QTest::newRow("part bold") << "<p><b>ab</b>cd</p>" << 1 << 3 << "b0";
    QTest::newRow("plain") << "<p><b>ab</b>cd</p>" << 2 << 4 << "0";
    QTest::newRow("each attribute") << "<p><b><i><u>ab</u></i></b>cd</p>" << 0 << 2 << "BIU0";
    QTest::newRow("mixed italic, bold set") << "<p><b><i>ab</i>cd</b></p>" << 0 << 4 << "Bi0";
    QTest::newRow("uniform document") << "<p>abcd</p><p>efgh</p>" << 1 << 7 << "0";
    QTest::newRow("centred") << "<p align=center>abcd</p><p align=center>ef</p>" << 1 << 6 << "2";
    QTest::newRow("right") << "<p align=right>abcd</p>" << 1 << 2 << "1";
    QTest::newRow("alignments differ") << "<p align=center>abcd</p><p>efgh</p>" << 1 << 6 << "-";
    QTest::newRow("justified shows none") << "<p align=justify>abcd</p>" << 1 << 2 << "-";
    QTest::newRow("caret in justified") << "<p align=justify>abcd</p>" << 1 << 1 << "-";
    QTest::newRow("bold over paragraphs") << "<p><b>abcd</b></p><p><b>efgh</b></p>" << 0 << 9 << "B0";
    QTest::newRow("bold then plain paragraph") << "<p><b>abcd</b></p><p>efgh</p>" << 0 << 9 << "b0";
    // Nothing but paragraph marks: the format at the insertion point (after "b").
    QTest::newRow("paragraph mark only") << "<p><b>ab</b></p><p>cd</p>" << 3 << 2 << "B0";
}

void tst_SelectionFormat::read()
{
    QFETCH(QString, html);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, expected);
    QTextDocument document;
    document.setHtml(html);
    QTextCursor cursor(&document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QCOMPARE(code(ReadSelectionFormat(cursor, cursor.charFormat())), expected);
}

// The document keeps a format it no longer uses; the text, not the format
// collection, answers.
void tst_SelectionFormat::formatsNoLongerUsedDoNotCount()
{
    QTextDocument document;
    document.setHtml(QStringLiteral("<p>ab<b>cd</b></p><p align=center>ef</p>"));
    QTextCursor cursor(&document);
    cursor.setPosition(2);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.select(QTextCursor::Document);
    QCOMPARE(code(ReadSelectionFormat(cursor, cursor.charFormat())), QStringLiteral("0"));
}

void tst_SelectionFormat::typingFormatCountsWithoutSelection()
{
    QTextDocument document(QStringLiteral("abcd"));
    QTextCursor cursor(&document);
    cursor.setPosition(2);
    QTextCharFormat typing;
    typing.setFontWeight(QFont::Bold);
    typing.setFontUnderline(true);
    QCOMPARE(code(ReadSelectionFormat(cursor, typing)), QStringLiteral("BU0"));
    // A selection reads its own characters only.
    cursor.setPosition(0, QTextCursor::KeepAnchor);
    QCOMPARE(code(ReadSelectionFormat(cursor, typing)), QStringLiteral("0"));
}

QTEST_MAIN(tst_SelectionFormat)
#include "tst_selectionformat.moc"
