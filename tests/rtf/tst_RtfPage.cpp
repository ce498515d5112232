// The page a file names: read with the document, written back as read, and
// resolved against defaults as printing lays it out.
#include "rtf/PageSetup.h"
#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QTest>
#include <QTextDocument>

using plinder::rtf::PageTwips;

// Lets PageTwips serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(PageTwips)

namespace {

QByteArray write(const QTextDocument &document)
{
    return plinder::rtf::WriteRtf(document);
}

// On failure QVERIFY2 records the reader's error and returns from this helper only; the calling
// test goes on.
void read(const QByteArray &rtf, QTextDocument &document)
{
    QString error;
    QVERIFY2(plinder::rtf::ReadRtf(rtf, document, &error), qPrintable(error));
}

// Opens the document group and font table without closing the document; each test appends its page
// words, its text and the final brace.
const QByteArray kHead = R"({\rtf1\ansi{\fonttbl{\f0 Times New Roman;}})";

} // namespace

class tst_RtfPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pageSurvivesOpenAndSave_data()
    {
        QTest::addColumn<QByteArray>("words"); // between the head and the text
        // Fields are ordered width, height, then left, right, top and bottom margins, in twips.
        QTest::addColumn<PageTwips>("page");   // with LibreOffice's defaults
        QTest::newRow("none: US Letter, 1 inch")
            << QByteArray() << PageTwips{12240, 15840, 1440, 1440, 1440, 1440};
        QTest::newRow("A4 with its own margins")
            << QByteArray(R"(\paperw11906\paperh16838\margl1134\margr850\margt1417\margb1134)")
            << PageTwips{11906, 16838, 1134, 850, 1417, 1134};
        QTest::newRow("each value on its own") << QByteArray(R"(\margr720)")
                                               << PageTwips{12240, 15840, 1440, 720, 1440, 1440};
        QTest::newRow("the first section's page wins")
            << QByteArray(R"(\paperw12240\paperh15840\margl1440\sectd\pgwsxn11906\pghsxn16838\marglsxn2000\margtsxn500)")
            << PageTwips{11906, 16838, 2000, 1440, 500, 1440};
        QTest::newRow("landscape: the size says which way")
            << QByteArray(R"(\paperw15840\paperh12240\landscape\margl1000)")
            << PageTwips{15840, 12240, 1000, 1440, 1440, 1440};
        QTest::newRow("section landscape") << QByteArray(R"(\sectd\lndscpsxn\pgwsxn16838\pghsxn11906)")
                                           << PageTwips{16838, 11906, 1440, 1440, 1440, 1440};
        QTest::newRow("the gutter joins the left margin") << QByteArray(R"(\margl1440\gutter720)")
                                                          << PageTwips{12240, 15840, 2160, 1440, 1440, 1440};
        QTest::newRow("negative top margin: its distance") << QByteArray(R"(\margt-1000)")
                                                           << PageTwips{12240, 15840, 1440, 1440, 1000, 1440};
        QTest::newRow("out of bounds: the default")
            << QByteArray(R"(\paperw-5\paperh0\margl99999999)") << PageTwips{12240, 15840, 1440, 1440, 1440, 1440};
        QTest::newRow("margins wider than the page shrink")
            << QByteArray(R"(\paperw5000\margl3000\margr3000)") << PageTwips{5000, 15840, 2428, 2428, 1440, 1440};
    }

    // Read, the page is the file's; written and read again, the same page
    // and the same page words; saved once more, the same bytes.
    void pageSurvivesOpenAndSave()
    {
        QFETCH(QByteArray, words);
        QFETCH(PageTwips, page);
        QTextDocument document;
        read(kHead + words + " Text\\par}", document);
        QCOMPARE(plinder::rtf::PageOf(document), page);

        const QByteArray saved = write(document);
        QTextDocument again;
        read(saved, again);
        QCOMPARE(plinder::rtf::PageOf(again), page);
        // Splitting at the backslashes gives words such as "margr720", and each must come back
        // verbatim, out-of-range values included, so the file's words are saved as read rather
        // than as resolved.
        for (const QByteArray &word : words.split('\\')) {
            if (!word.isEmpty() && word != "sectd")
                QVERIFY2(saved.contains('\\' + word), word.constData());
        }
        QCOMPARE(write(again), saved);
        QCOMPARE(again.toPlainText(), document.toPlainText());
    }

    // The page words are the document's; a later section's do not count, and
    // those in a group that is no body text are not page words at all.
    void onlyTheDocumentsWordsCount()
    {
        QTextDocument document;
        // \margl5 sits in the info group, and \marglsxn and \pgwsxn belong to the section after
        // \sect, so only \margl2000 counts.
        read(kHead + R"({\info{\margl5}}\margl2000 One\sect\sectd\marglsxn3000\pgwsxn5000 Two\par})", document);
        QCOMPARE(plinder::rtf::PageOf(document), (PageTwips{12240, 15840, 2000, 1440, 1440, 1440}));
        // The last of a word counts.
        read(kHead + R"(\margl2000\margl2500 One\par})", document);
        QCOMPARE(plinder::rtf::PageOf(document).left, 2500);
    }

    void defaultsFillWhatTheFileLeavesOut()
    {
        const PageTwips defaults{11906, 16838, 1000, 1100, 1200, 1300};
        QTextDocument document;
        read(kHead + R"(\margl720 Text\par})", document);
        // Only the left margin comes from the file; the size and the other three margins come from
        // the given defaults.
        QCOMPARE(plinder::rtf::PageOf(document, defaults), (PageTwips{11906, 16838, 720, 1100, 1200, 1300}));
    }

    void parsesPageDefaults_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The text has to be six comma-separated numbers; zero margins pass, but a zero width, a
        // negative margin or a width of 999999 do not.
        QTest::newRow("Letter") << QStringLiteral("12240,15840,1440,1440,1440,1440") << true;
        QTest::newRow("no margins") << QStringLiteral("11906,16838,0,0,0,0") << true;
        QTest::newRow("five values") << QStringLiteral("12240,15840,1440,1440,1440") << false;
        QTest::newRow("not a number") << QStringLiteral("12240,x,1440,1440,1440,1440") << false;
        QTest::newRow("no width") << QStringLiteral("0,15840,1440,1440,1440,1440") << false;
        QTest::newRow("negative margin") << QStringLiteral("12240,15840,-1,1440,1440,1440") << false;
        QTest::newRow("too wide") << QStringLiteral("999999,15840,1440,1440,1440,1440") << false;
    }

    void parsesPageDefaults()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(plinder::rtf::ParsePageTwips(text).has_value(), valid);
    }
};

QTEST_MAIN(tst_RtfPage)
#include "tst_RtfPage.moc"
