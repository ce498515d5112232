// The reader's keyword tables: a word listed in two of them would be read
// by whichever table happens to come first.
#include "rtf/reader/RtfKeywords.h"

#include <QHash>
#include <QTest>

using plinder::rtf::KeywordEntry;
using plinder::rtf::KeywordTables;

class tst_RtfKeywords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyWordIsInOneTableOnce();
};

void tst_RtfKeywords::everyWordIsInOneTableOnce()
{
    QHash<QByteArray, qsizetype> tableOf;
    QStringList twice;
    const auto tables = KeywordTables();
    for (std::size_t t = 0; t < tables.size(); ++t) {
        for (const KeywordEntry &entry : tables[t]) {
            const QByteArray word(entry.word.data(), qsizetype(entry.word.size()));
            if (tableOf.contains(word))
                twice.append(QStringLiteral("%1 (tables %2 and %3)").arg(QLatin1String(word)).arg(tableOf[word]).arg(t));
            else
                tableOf.insert(word, qsizetype(t));
        }
    }
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(u", ")));
    QVERIFY(tableOf.size() > 300); // all the tables were there to compare
}

QTEST_GUILESS_MAIN(tst_RtfKeywords)
#include "tst_RtfKeywords.moc"
