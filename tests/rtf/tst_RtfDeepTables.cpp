// Tables in cells deeper than those shown: shown as paragraphs of the
// deepest cell shown, written back as the tables they were read as.
#include "DocumentText.h"

#include "rtf/RtfKept.h"
#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <vector>

using plinder::test::deepestTables;
using plinder::test::describeStructure;
using plinder::test::describeTables;

namespace {

// The tables of RTF as the format defines them, one mark a line: "P3 text"
// for a paragraph mark 3 tables deep, "C3 text" for a cell mark, "R3 a,+b"
// for the end of a row with its \cellx ("+" for a cell merged with the one
// above). Text is only the body's; formatting and other groups are left out,
// and so are empty paragraphs outside tables. A paragraph mark right before
// a cell mark ends the cell, as readers take it.
QStringList skeleton(const QByteArray &rtf)
{
    static const QRegularExpression token(QStringLiteral(R"(\\([a-z]+)(-?\d+)? ?|\\\*|\\(.)|([{}])|([^\\{}\r\n]+))"));
    static const QStringList skipped{QStringLiteral("fonttbl"), QStringLiteral("colortbl"),
                                     QStringLiteral("stylesheet"), QStringLiteral("info"),
                                     QStringLiteral("nonesttables")};
    std::vector<bool> skip{false};
    std::vector<bool> nested{false}; // in {\*\nesttableprops}: the row of a table in a cell
    bool groupStart = false;
    bool star = false;
    int itap = -1;
    bool intbl = false;
    bool merged = false;
    QString text;
    QStringList rights[2]; // of the outermost tables, of those in cells
    QStringList out;
    const auto depth = [&] { return QString::number(itap >= 0 ? itap : intbl ? 1 : 0); };
    for (const QRegularExpressionMatch &m : token.globalMatch(QString::fromLatin1(rtf))) {
        if (m.captured(4) == u"{") {
            skip.push_back(skip.back());
            nested.push_back(nested.back());
            groupStart = true;
            continue;
        }
        if (m.captured(4) == u"}") {
            if (skip.size() > 1) {
                skip.pop_back();
                nested.pop_back();
            }
            continue;
        }
        const bool first = std::exchange(groupStart, false);
        if (m.captured(0) == u"\\*") {
            star = true;
            continue;
        }
        const QString word = m.captured(1);
        if (word.isEmpty()) {
            if (!skip.back() && m.captured(3).isEmpty())
                text += m.captured(5);
            continue;
        }
        if (std::exchange(star, false)) {
            if (word == u"nesttableprops")
                nested.back() = true;
            else
                skip.back() = true;
        }
        if (first && skipped.contains(word))
            skip.back() = true;
        if (skip.back())
            continue;
        const int n = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
        if (word == u"pard") {
            itap = -1;
            intbl = false;
        } else if (word == u"intbl") {
            intbl = true;
        } else if (word == u"itap") {
            itap = n;
        } else if (word == u"par") {
            if (depth() != u"0" || !text.isEmpty())
                out << u'P' + depth() + u' ' + text;
            text.clear();
        } else if (word == u"cell" || word == u"nestcell") {
            if (text.isEmpty() && !out.isEmpty() && out.last().startsWith(u'P' + depth() + u' '))
                out.last()[0] = u'C';
            else
                out << u'C' + depth() + u' ' + text;
            text.clear();
        } else if (word == u"trowd") {
            rights[nested.back()].clear();
        } else if (word == u"clvmrg") {
            merged = true;
        } else if (word == u"cellx") {
            rights[nested.back()] << (merged ? QStringLiteral("+") : QString()) + QString::number(n);
            merged = false;
        } else if (word == u"row" || word == u"nestrow") {
            out << u'R' + depth() + u' ' + rights[word == u"nestrow"].join(u',');
        }
    }
    return out;
}

// A cell's paragraphs at `depth`, the last one ending the cell.
QByteArray cell(int depth, const QByteArray &text)
{
    QByteArray out;
    const QList<QByteArray> paragraphs = text.split('|');
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        out += "\\pard\\intbl\\itap" + QByteArray::number(depth) + ' ' + paragraphs[i];
        out += i + 1 < paragraphs.size() ? "\\par\n" : depth > 1 ? "\\nestcell\n" : "\\cell\n";
    }
    return out;
}

QByteArray nestedRow(const QByteArray &definition)
{
    return "{\\*\\nesttableprops\\trowd\\trgaph108" + definition + "\\nestrow}{\\nonesttables\\par}\n";
}

// A chain of tables `levels` deep, each in the first cell of the one before,
// two rows of two cells each, the inner ones with more than one paragraph,
// a cell merged with the one above and, every other level, an empty cell.
QByteArray chain(int level, int levels, const QByteArray &name)
{
    const QByteArray tag = name + QByteArray::number(level);
    const QByteArray definition = "\\cellx" + QByteArray::number(3000 - 100 * level) + "\\cellx"
        + QByteArray::number(6000 - 200 * level);
    QByteArray out;
    if (level == 1)
        out += "\\trowd\\trgaph108" + definition + "\n";
    if (level < levels)
        out += chain(level + 1, levels, name);
    out += cell(level, tag + "a {\\b bold} text|second " + tag + "a") + cell(level, tag + "b");
    out += level == 1 ? QByteArray("\\row\n") : nestedRow(definition);
    if (level == 1)
        out += "\\trowd\\trgaph108" + definition + "\n";
    out += cell(level, QByteArray()) + cell(level, level % 2 ? QByteArray() : tag + "d|");
    const QByteArray merged = "\\clvmrg\\cellx" + QByteArray::number(3000 - 100 * level) + "\\cellx"
        + QByteArray::number(6000 - 200 * level);
    out += level == 1 ? QByteArray("\\row\n") : nestedRow(merged);
    return out;
}

QByteArray document(const QByteArray &body)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n" + body + "\\pard after\\par}";
}

} // namespace

class tst_RtfDeepTables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void comeBackAsRead_data();
    void comeBackAsRead();
    void shownNestingIsBounded();
    void editedDeepCellsKeepTheirTables();
    void deepParagraphMovedOutSavesAsItsOwn_data();
    void deepParagraphMovedOutSavesAsItsOwn();
};

void tst_RtfDeepTables::comeBackAsRead_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::newRow("eight levels") << document(chain(1, 8, "x"));
    QTest::newRow("two chains side by side") << document(chain(1, 5, "a") + "\\pard between\\par\n" + chain(1, 6, "b"));
    QTest::newRow("two tables in one deep cell")
        << document("\\trowd\\cellx9000\n"
                    "\\pard\\intbl\\itap2 two\\par\n\\pard\\intbl\\itap3 three\\par\n" + cell(4, "A") + nestedRow("\\cellx800")
                    + cell(3, "") + nestedRow("\\cellx1800") + cell(4, "B") + cell(4, "C")
                    + nestedRow("\\cellx700\\cellx900") + cell(3, "end") + nestedRow("\\cellx1900")
                    + cell(2, "") + nestedRow("\\cellx3000") + cell(1, "out") + "\\row\n");
    QTest::newRow("table at a deep cell's start")
        << document("\\trowd\\cellx9000\n" + cell(4, "inner") + nestedRow("\\cellx500") + cell(3, "after")
                    + nestedRow("\\cellx1500") + cell(2, "") + nestedRow("\\cellx2500") + cell(1, "") + "\\row\n");
    QTest::newRow("row without edges")
        << document("\\trowd\\cellx9000\n" + cell(3, "a") + cell(3, "b") + "{\\*\\nesttableprops\\nestrow}{\\nonesttables\\par}\n"
                    + cell(2, "") + nestedRow("\\cellx3000") + cell(1, "") + "\\row\n");
}

// Read, shown within the bound, saved: the file holds the same tables, cells,
// rows and edges as the one read, and reads back as it was shown.
void tst_RtfDeepTables::comeBackAsRead()
{
    QFETCH(QByteArray, rtf);
    QTextDocument read;
    QVERIFY(plinder::rtf::ReadRtf(rtf, read));
    QCOMPARE(deepestTables(read), plinder::rtf::ShownNesting);
    const QByteArray written = plinder::rtf::WriteRtf(read);
    QCOMPARE(skeleton(written), skeleton(rtf));
    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtf(written, back));
    QCOMPARE(describeStructure(back), describeStructure(read));
    QCOMPARE(describeTables(back), describeTables(read));
    QCOMPARE(plinder::rtf::WriteRtf(back), written);
}

// However deep the file's tables, those shown stop at the bound, and the
// text of every cell is there.
void tst_RtfDeepTables::shownNestingIsBounded()
{
    const QByteArray rtf = document(chain(1, 8, "x").repeated(3));
    QTextDocument read;
    QVERIFY(plinder::rtf::ReadRtf(rtf, read));
    QCOMPARE(deepestTables(read), plinder::rtf::ShownNesting);
    const QString text = read.toPlainText();
    for (int level = 1; level <= 8; ++level) {
        const QString tag = QStringLiteral("x%1").arg(level);
        QCOMPARE(text.count(tag + QStringLiteral("a bold text")), 3);
        QCOMPARE(text.count(QStringLiteral("second ") + tag), 3);
    }
}

// Text typed into a deep cell, and a paragraph added there, stay in that
// cell: the tables around it are saved as they were.
void tst_RtfDeepTables::editedDeepCellsKeepTheirTables()
{
    const QByteArray rtf = document(chain(1, 6, "x"));
    QTextDocument read;
    QVERIFY(plinder::rtf::ReadRtf(rtf, read));
    QTextCursor cursor = read.find(QStringLiteral("x6a"));
    QVERIFY(!cursor.isNull());
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral(" typed"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("added"));

    QStringList expected = skeleton(rtf);
    const qsizetype at = expected.indexOf(QStringLiteral("P6 x6a bold text"));
    QVERIFY(at >= 0);
    expected[at] += QStringLiteral(" typed");
    expected.insert(at + 1, QStringLiteral("P6 added"));
    QCOMPARE(skeleton(plinder::rtf::WriteRtf(read)), expected);
}

void tst_RtfDeepTables::deepParagraphMovedOutSavesAsItsOwn_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("into"); // the paragraph it is moved into
    const QByteArray deep = document("\\trowd\\cellx9000\n\\pard\\intbl one\\cell\\row\n" + chain(1, 5, "x"));
    QTest::newRow("into the body") << deep << QStringLiteral("after");
    QTest::newRow("into a cell of a table") << deep << QStringLiteral("one");
}

// A paragraph copied out of a deep cell brings that cell's mark along; where
// no shown table around it goes as deep, it is an ordinary paragraph of
// where it now is, and saving neither adds nor loses one.
void tst_RtfDeepTables::deepParagraphMovedOutSavesAsItsOwn()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, into);
    QTextDocument read;
    QVERIFY(plinder::rtf::ReadRtf(rtf, read));
    QTextCursor from = read.find(QStringLiteral("x5a"));
    QVERIFY(!from.isNull());
    from.select(QTextCursor::BlockUnderCursor);
    const QTextDocumentFragment moved = from.selection();
    QTextCursor to = read.find(into);
    QVERIFY(!to.isNull());
    to.movePosition(QTextCursor::EndOfBlock);
    to.insertFragment(moved);

    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtf(plinder::rtf::WriteRtf(read), back));
    QCOMPARE(back.toPlainText(), read.toPlainText());
    QCOMPARE(describeStructure(back), describeStructure(read));
}

QTEST_GUILESS_MAIN(tst_RtfDeepTables)
#include "tst_RtfDeepTables.moc"
