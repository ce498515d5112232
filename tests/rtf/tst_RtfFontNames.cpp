// A font table's name with a script word appended ("Times New Roman CYR")
// shows in the installed font the bare name stands for, and is saved as read.
#include "rtf/FontNames.h"
#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QFontInfo>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace plinder::rtf;

namespace {

QString installed(const QString &family)
{
    QFont font;
    font.setFamilies({family});
    return QFontInfo(font).family();
}

} // namespace

class tst_RtfFontNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shownInTheBareNamesFont_data();
    void shownInTheBareNamesFont();
};

void tst_RtfFontNames::shownInTheBareNamesFont_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("bare"); // the font it shows in; empty: no other than its own
    QTest::newRow("Cyrillic") << "Times New Roman CYR" << "Times New Roman";
    QTest::newRow("Central European, other case") << "Arial Ce" << "Arial";
    QTest::newRow("in brackets") << "Courier New (Hebrew)" << "Courier New";
    QTest::newRow("a plain name") << "Times New Roman" << "";
    QTest::newRow("nothing but the word") << "CYR" << "";
    QTest::newRow("the word inside the name") << "CYR Serif" << "";
}

// The text's font and the document's default font (\deff) alike; the
// writer's font table names the font as the file did.
void tst_RtfFontNames::shownInTheBareNamesFont()
{
    QFETCH(QString, name);
    QFETCH(QString, bare);
    const QByteArray table = "{\\fonttbl{\\f0\\froman " + name.toUtf8() + ";}{\\f1\\fswiss Other;}}";
    QTextDocument document;
    QVERIFY(ReadRtf("{\\rtf1\\ansi\\deff0" + table + "\\f1 a\\f0 b\\par}", document));
    QTextCursor cursor(&document);
    cursor.setPosition(2);
    const QStringList families = cursor.charFormat().fontFamilies().toStringList();
    QCOMPARE(families.value(0), name);
    QCOMPARE(document.defaultFont().families().value(0), name);
    if (bare.isEmpty()) {
        QCOMPARE(families.size(), 1);
    } else {
        QCOMPARE(families.size(), 2);
        QCOMPARE(QFontInfo(cursor.charFormat().font()).family(), installed(bare));
        QCOMPARE(QFontInfo(document.defaultFont()).family(), installed(bare));
    }
    QVERIFY2(WriteRtf(document).contains(" " + name.toUtf8() + ";}"), WriteRtf(document).constData());
}

QTEST_MAIN(tst_RtfFontNames)
#include "tst_RtfFontNames.moc"
