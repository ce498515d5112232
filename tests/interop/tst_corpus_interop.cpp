// Open and Save must keep what a file holds. LibreOffice reads each corpus
// file as it is and as we saved it, and must find the same content in both,
// kind by kind (body text, tables, lists, pictures, links, bookmarks, notes,
// comments, headers and footers, hidden text).
//
// Both batches go through one soffice call in initTestCase. Files LibreOffice
// cannot read are skipped. Losses not mended yet are listed in
// corpus_known_losses.txt; a listed loss that is gone fails too, so that the
// list stays true.

#include "OdtContent.h"
#include "TestFiles.h"

#include "documents/DocumentFile.h"
#include "platform/AppError.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

QString corpusDir()
{
    return qEnvironmentVariable("PLINDER_CORPUS_DIR") + QStringLiteral("/rtf");
}

// "file.rtf kind kind ..." per line; # starts a comment.
QHash<QString, QSet<int>> knownLosses()
{
    QHash<QString, QSet<int>> known;
    const QByteArray list = plinder::test::readFile(qEnvironmentVariable("PLINDER_SOURCE_DIR")
                                                    + QStringLiteral("/tests/interop/corpus_known_losses.txt"));
    for (const QByteArray &bytes : list.split('\n')) {
        const QString line = QString::fromUtf8(bytes).section(QLatin1Char('#'), 0, 0).simplified();
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < words.size(); ++i)
            known[words[0]].insert(OdtContent::kindFromName(words[i]));
    }
    return known;
}

// The entries of `original` that `copy` lacks, as many times as they are missing.
QStringList missing(const QStringList &original, const QStringList &copy)
{
    QHash<QString, int> have;
    for (const QString &s : copy)
        ++have[s];
    QStringList lost;
    for (const QString &s : original) {
        if (have.value(s) > 0)
            --have[s];
        else
            lost.append(s);
    }
    return lost;
}

} // namespace

class CorpusInterop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void openAndSaveKeepsContent_data();
    void openAndSaveKeepsContent();
    void cleanupTestCase();

private:
    QTemporaryDir m_dir;
    QString m_log;
    QHash<QString, QString> m_saveErrors;
    QHash<QString, QSet<int>> m_known;
    // Per kind: files that hold it, files that lose some of it.
    int m_holding[OdtContent::KindCount] = {};
    int m_losing[OdtContent::KindCount] = {};
    int m_read = 0;
};

void CorpusInterop::initTestCase()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("soffice is not installed (Debian package libreoffice-writer-nogui)");
    const QDir corpus(corpusDir());
    if (!corpus.exists())
        QSKIP("no corpus beside the project");
    QVERIFY(m_dir.isValid());
    if (qEnvironmentVariableIsSet("PLINDER_INTEROP_KEEP")) {
        m_dir.setAutoRemove(false);
        qInfo("keeping the converted files in %s", qPrintable(m_dir.path()));
    }
    m_known = knownLosses();

    QDir root(m_dir.path());
    QVERIFY(root.mkpath(QStringLiteral("saved")) && root.mkpath(QStringLiteral("odf")));
    QStringList inputs;
    for (const QFileInfo &info : corpus.entryInfoList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name)) {
        inputs.append(info.absoluteFilePath());
        // Our copy gets its own name, so that one call converts both.
        const QString saved = root.filePath(QStringLiteral("saved/") + info.completeBaseName()
                                            + QStringLiteral(".saved.rtf"));
        try {
            const std::unique_ptr<QTextDocument> document = plinder::LoadDocument(info.absoluteFilePath());
            plinder::SaveDocument(*document, saved);
            inputs.append(saved);
        } catch (const plinder::AppError &e) {
            m_saveErrors.insert(info.fileName(), e.description());
        }
    }

    const QString profile = QUrl::fromLocalFile(root.filePath(QStringLiteral("profile"))).toString();
    QStringList args{QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                     QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                     QStringLiteral("--convert-to"), QStringLiteral("fodt"),
                     QStringLiteral("--outdir"), root.filePath(QStringLiteral("odf"))};
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(soffice, args + inputs);
    QVERIFY2(process.waitForStarted(30000), qPrintable(process.errorString()));
    if (!process.waitForFinished(1500000)) {
        process.kill();
        process.waitForFinished(5000);
        QFAIL("soffice did not finish in time");
    }
    m_log = QString::fromLocal8Bit(process.readAll());
}

void CorpusInterop::openAndSaveKeepsContent_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : QDir(corpusDir()).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << name;
}

void CorpusInterop::openAndSaveKeepsContent()
{
    QFETCH(QString, name);
    const QString base = QFileInfo(name).completeBaseName();
    const auto readOdf = [&](const QString &file) -> std::optional<OdtContent> {
        QString error;
        const QByteArray odf = plinder::test::readFile(m_dir.filePath(QStringLiteral("odf/") + file), &error);
        if (!error.isEmpty())
            return std::nullopt;
        std::optional<OdtContent> content = OdtContent::read(odf, &error);
        if (!content)
            qWarning("%s: %s", qPrintable(file), qPrintable(error));
        return content;
    };
    std::optional<OdtContent> original = readOdf(base + QStringLiteral(".fodt"));
    if (!original)
        QSKIP("LibreOffice cannot read this file");
    ++m_read;
    QVERIFY2(!m_saveErrors.contains(name), qPrintable(m_saveErrors.value(name)));
    std::optional<OdtContent> copy = readOdf(base + QStringLiteral(".saved.fodt"));
    QVERIFY2(copy, "LibreOffice cannot read our copy");
    // File-name fields show where each copy lies.
    const QString savedPath = m_dir.filePath(QStringLiteral("saved/") + base + QStringLiteral(".saved.rtf"));
    const QString originalPath = QDir(corpusDir()).absoluteFilePath(name);
    for (QStringList &entries : copy->kinds) {
        for (QString &entry : entries)
            entry.replace(savedPath, originalPath).replace(base + QStringLiteral(".saved.rtf"), name);
    }
    // Links to files are relative to where LibreOffice wrote its output:
    // both are made relative to their own document.
    const auto ownFolder = [&](QStringList &links, const QString &folder) {
        for (QString &link : links) {
            if (link.contains(QLatin1String("://")) || link.startsWith(u'#'))
                continue;
            const QString file = QDir::cleanPath(m_dir.filePath(QStringLiteral("odf/") + link));
            if (file.startsWith(folder + u'/'))
                link = QStringLiteral("./") + file.mid(folder.size() + 1);
        }
    };
    ownFolder(original->kinds[OdtContent::Links], QDir::cleanPath(QDir(corpusDir()).absolutePath()));
    ownFolder(copy->kinds[OdtContent::Links], m_dir.filePath(QStringLiteral("saved")));

    const QSet<int> known = m_known.value(name);
    QStringList unexpected;
    QStringList mended;
    for (int k = 0; k < OdtContent::KindCount; ++k) {
        const QStringList lost = missing(original->kinds[k], copy->kinds[k]);
        // Order and extra entries count as well: the copy must hold the same.
        const bool same = lost.isEmpty() && original->kinds[k] == copy->kinds[k];
        if (!original->kinds[k].isEmpty())
            ++m_holding[k];
        if (!same)
            ++m_losing[k];
        const QString kind = QLatin1String(OdtContent::kindName(k));
        if (!same && !known.contains(k)) {
            const auto sample = [](const QStringList &entries) {
                QStringList shown;
                for (const QString &e : entries.mid(0, 3))
                    shown.append(e.left(200));
                return shown.join(QLatin1String(" || "));
            };
            unexpected.append(kind + QStringLiteral(": lost ") + sample(lost) + QStringLiteral(" ; copy has ")
                              + sample(missing(copy->kinds[k], original->kinds[k])));
        } else if (same && known.contains(k)) {
            mended.append(kind);
        }
    }
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
    QVERIFY2(mended.isEmpty(), qPrintable(QStringLiteral("now kept, take off corpus_known_losses.txt: ")
                                          + mended.join(QLatin1Char(' '))));
}

void CorpusInterop::cleanupTestCase()
{
    if (m_read == 0)
        return;
    qInfo("%d files read by LibreOffice; per kind: files holding it, files whose copy differs", m_read);
    for (int k = 0; k < OdtContent::KindCount; ++k)
        qInfo("  %-16s %3d %3d", OdtContent::kindName(k), m_holding[k], m_losing[k]);
}

QTEST_MAIN(CorpusInterop)
#include "tst_corpus_interop.moc"
