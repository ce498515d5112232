// rtfdump, the command-line view of the reader and writer.
#include "TestFiles.h"
#include "TestProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

using plinder::test::writeFile;
using Result = plinder::test::ProcessResult;

Result rtfdump(const QStringList &args)
{
    return plinder::test::runProcess(qEnvironmentVariable("PLINDER_RTFDUMP"), args);
}

} // namespace

class tst_Rtfdump : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariable("PLINDER_RTFDUMP").isEmpty())
            QSKIP("PLINDER_RTFDUMP is not set");
        QVERIFY(m_dir.isValid());
    }

    void printsParagraphsAndMergedRuns()
    {
        const QString path = m_dir.filePath(QStringLiteral("in.rtf"));
        QVERIFY(writeFile(path, R"({\rtf1\qc a{\b b}\b c\i d\par\pard\qr "q"\line\u233?\tab\par)"
                                R"(\qj\b0\i0\ul u\par\pard\par})"));
        const Result r = rtfdump({path});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(QString::fromUtf8(r.out),
                 QString::fromUtf8(
                     "{\"paragraphs\": [\n"
                     "  {\"text\": \"abcd\", \"align\": \"center\", \"runs\": ["
                     "{\"text\": \"a\", \"b\": false, \"i\": false, \"u\": false}, "
                     "{\"text\": \"bc\", \"b\": true, \"i\": false, \"u\": false}, "
                     "{\"text\": \"d\", \"b\": true, \"i\": true, \"u\": false}]},\n"
                     "  {\"text\": \"\\\"q\\\"\u2028é\\t\", \"align\": \"right\", \"runs\": ["
                     "{\"text\": \"\\\"q\\\"\u2028é\\t\", \"b\": true, \"i\": true, \"u\": false}]},\n"
                     "  {\"text\": \"u\", \"align\": \"justify\", \"runs\": ["
                     "{\"text\": \"u\", \"b\": false, \"i\": false, \"u\": true}]},\n"
                     "  {\"text\": \"\", \"align\": \"left\", \"runs\": []}\n"
                     "]}\n"));
        // It is JSON.
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(r.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(json.object().value(QStringLiteral("paragraphs")).toArray().size(), 4);
    }

    void printsTablesListsLinksAndKeptGroups()
    {
        const QString path = m_dir.filePath(QStringLiteral("structure.rtf"));
        QVERIFY(writeFile(path, R"({\rtf1{\stylesheet{\s0 Normal;}})"
                                R"({\*\listtable{\list{\listlevel\levelnfc23}{\listlevel\levelnfc0}\listid3}})"
                                R"({\*\listoverridetable{\listoverride\listid3\ls1}})"
                                R"({\header H}\ls1\ilvl1 item\par\pard)"
                                R"({\field{\*\fldinst HYPERLINK "http://x.org/"}{\fldrslt link}}\par)"
                                R"(\trowd\cellx100\cellx200\intbl A\cell B\cell\row\pard end\par})"));
        const Result r = rtfdump({path});
        QCOMPARE(r.exitCode, 0);
        QJsonParseError error;
        const QJsonObject json = QJsonDocument::fromJson(r.out, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray paragraphs = json.value(QStringLiteral("paragraphs")).toArray();
        const auto object = [](const QJsonValue &v) { return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact); };
        const QByteArray list = R"({"kind":"number","level":1})";
        const QByteArray link = R"({"href":"http://x.org/","text":"link"})";
        const QByteArray cell = R"({"column":1,"row":0})";
        QCOMPARE(object(paragraphs[0].toObject().value(QStringLiteral("list"))), list);
        QCOMPARE(paragraphs[0].toObject().value(QStringLiteral("kept")).toArray().first().toString(), QStringLiteral("header"));
        QCOMPARE(object(paragraphs[1].toObject().value(QStringLiteral("links")).toArray().first()), link);
        QCOMPARE(object(paragraphs[3].toObject().value(QStringLiteral("table"))), cell);
        QCOMPARE(paragraphs[3].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("B"));
        QCOMPARE(json.value(QStringLiteral("documentGroups")).toArray().toVariantList(),
                 (QVariantList{QStringLiteral("stylesheet"), QStringLiteral("listtable"),
                               QStringLiteral("listoverridetable")}));
    }

    // A cell of a table in a cell names the cells around it, the outermost first.
    void printsTheCellsAroundNestedCells()
    {
        const QString path = m_dir.filePath(QStringLiteral("nested.rtf"));
        QVERIFY(writeFile(path, R"({\rtf1\intbl A\cell\pard\intbl\itap2 x\par\pard\intbl\itap3 y\nestcell z\nestcell)"
                                R"({\*\nesttableprops\nestrow}\pard\intbl\itap2\nestcell{\*\nesttableprops\nestrow})"
                                R"(\pard\intbl\cell\row})"));
        const Result r = rtfdump({path});
        QCOMPARE(r.exitCode, 0);
        const QJsonArray paragraphs =
            QJsonDocument::fromJson(r.out).object().value(QStringLiteral("paragraphs")).toArray();
        QMap<QString, QByteArray> cells;
        for (const QJsonValue &p : paragraphs) {
            const QJsonObject o = p.toObject();
            if (!o.value(QStringLiteral("text")).toString().isEmpty())
                cells.insert(o.value(QStringLiteral("text")).toString(),
                             QJsonDocument(o.value(QStringLiteral("table")).toObject()).toJson(QJsonDocument::Compact));
        }
        QCOMPARE(cells.value(QStringLiteral("A")), QByteArray(R"({"column":0,"row":0})"));
        QCOMPARE(cells.value(QStringLiteral("x")), QByteArray(R"({"column":0,"outer":[{"column":1,"row":0}],"row":0})"));
        // Too deep to show: a paragraph of the deepest cell shown.
        QCOMPARE(cells.value(QStringLiteral("z")), cells.value(QStringLiteral("x")));
    }

    void convertWritesRtfThatReadsTheSame()
    {
        const QString in = m_dir.filePath(QStringLiteral("c.rtf"));
        QVERIFY(writeFile(in, R"({\rtf1\ansicpg1251\qc \'c0{\b\ul x}\par\pard\qr\i\u20013?\par})"));
        const QString out = m_dir.filePath(QStringLiteral("c.out.rtf"));
        const Result convert = rtfdump({QStringLiteral("--convert"), in, out});
        QCOMPARE(convert.exitCode, 0);
        QVERIFY(convert.err.isEmpty());
        QCOMPARE(rtfdump({out}).out, rtfdump({in}).out);
    }

    void failuresGoToStandardError_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("missing") << QStringList{QStringLiteral("/nonexistent/x.rtf")}
                                 << "rtfdump: /nonexistent/x.rtf: not found\n" << 1;
        QTest::newRow("folder") << QStringList{QStringLiteral("/")} << "rtfdump: /: is a folder\n" << 1;
        QTest::newRow("device as input")
            << QStringList{QStringLiteral("--convert"), QStringLiteral("/dev/null"), QStringLiteral("/")}
            << "rtfdump: /dev/null: is not a file\n" << 1;
        QTest::newRow("no arguments") << QStringList{} << "usage: rtfdump FILE\n       rtfdump --convert IN OUT\n"
                                      << 2;
    }

    void failuresGoToStandardError()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QFETCH(int, exitCode);
        const Result r = rtfdump(args);
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(QString::fromUtf8(r.err), message);
        QVERIFY(r.out.isEmpty());
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(tst_Rtfdump)
#include "tst_Rtfdump.moc"
