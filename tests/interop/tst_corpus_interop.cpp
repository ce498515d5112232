// Open and Save must keep what a file holds. LibreOffice reads each corpus
// file as it is and as we saved it, and must find the same content in both,
// kind by kind (body text, tables, lists, pictures, links, bookmarks, notes,
// comments, headers and footers, hidden text).
//
// Both batches go through one soffice call in initTestCase. Files LibreOffice
// cannot read are skipped. Losses not mended yet are listed in
// corpus_known_losses.txt; a listed loss that is gone fails too, so that the
// list stays true.
//
// The look is held to the same: paragraph, character, table and page
// properties as LibreOffice lays them out (OdtLook), paragraphs paired by
// their text, with the losses not mended yet in corpus_known_look_losses.txt.
// To write today's losses in that list's form, run
//   PLINDER_LOOK_LOSSES_OUT=/tmp/look.txt ctest --preset release -R tst_corpus_interop
// and copy the file over the list (the reasons are the first difference seen).

#include "OdtContent.h"
#include "TestFiles.h"

#include "documents/DocumentFile.h"
#include "platform/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <algorithm>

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

QString sourceFile(const char *name)
{
    return qEnvironmentVariable("PLINDER_SOURCE_DIR") + QStringLiteral("/tests/interop/") + QLatin1String(name);
}

// "file.rtf property # reason" per line.
QHash<QString, QSet<QString>> knownLookLosses()
{
    QHash<QString, QSet<QString>> known;
    const QByteArray list = plinder::test::readFile(sourceFile("corpus_known_look_losses.txt"));
    for (const QByteArray &bytes : list.split('\n')) {
        const QString line = QString::fromUtf8(bytes).section(QLatin1Char('#'), 0, 0).simplified();
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < words.size(); ++i)
            known[words[0]].insert(words[i]);
    }
    return known;
}

// The properties `copy` shows otherwise than `original`, each with the first
// place it does. Paragraphs are paired by their text, in order; those with
// no partner are the content check's to report.
QMap<QString, QString> lookLosses(const OdtLook &original, const OdtLook &copy)
{
    QMap<QString, QString> lost;
    const auto differ = [&](const QString &where, const QMap<QString, QString> &a, const QMap<QString, QString> &b) {
        for (auto it = a.cbegin(); it != a.cend(); ++it) {
            const QString theirs = b.value(it.key());
            if (theirs != it.value() && !lost.contains(it.key()))
                lost.insert(it.key(), where + QStringLiteral(": ") + it.value().left(60) + QStringLiteral(" -> ")
                                          + theirs.left(60));
        }
    };
    QHash<QString, QList<qsizetype>> byText;
    for (qsizetype i = copy.paragraphs.size() - 1; i >= 0; --i)
        byText[copy.paragraphs[i].text].append(i);
    for (const OdtLook::Paragraph &p : original.paragraphs) {
        QList<qsizetype> &partners = byText[p.text];
        if (partners.isEmpty())
            continue;
        differ(QLatin1Char('"') + p.text.left(30) + QLatin1Char('"'), p.properties,
               copy.paragraphs[partners.takeLast()].properties);
    }
    for (qsizetype t = 0; t < std::min(original.tables.size(), copy.tables.size()); ++t)
        differ(QStringLiteral("table %1").arg(t + 1), original.tables[t], copy.tables[t]);
    differ(QStringLiteral("page"), original.page, copy.page);
    return lost;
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
    void openAndSaveKeepsLook_data() { openAndSaveKeepsContent_data(); }
    void openAndSaveKeepsLook();
    void cleanupTestCase();

private:
    std::optional<OdtContent> readOdf(const QString &file) const;

    QTemporaryDir m_dir;
    QString m_log;
    QHash<QString, QString> m_saveErrors;
    QHash<QString, QSet<int>> m_known;
    QHash<QString, QSet<QString>> m_knownLook;
    QMap<QString, QMap<QString, QString>> m_lookLosses; // file: property: where
    QMap<QString, int> m_lookLosing;                     // property: files that lose it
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
    m_knownLook = knownLookLosses();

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

std::optional<OdtContent> CorpusInterop::readOdf(const QString &file) const
{
    QString error;
    const QByteArray odf = plinder::test::readFile(m_dir.filePath(QStringLiteral("odf/") + file), &error);
    if (!error.isEmpty())
        return std::nullopt;
    std::optional<OdtContent> content = OdtContent::read(odf, &error);
    if (!content)
        qWarning("%s: %s", qPrintable(file), qPrintable(error));
    return content;
}

void CorpusInterop::openAndSaveKeepsContent()
{
    QFETCH(QString, name);
    const QString base = QFileInfo(name).completeBaseName();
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

void CorpusInterop::openAndSaveKeepsLook()
{
    QFETCH(QString, name);
    const QString base = QFileInfo(name).completeBaseName();
    const std::optional<OdtContent> original = readOdf(base + QStringLiteral(".fodt"));
    if (!original)
        QSKIP("LibreOffice cannot read this file");
    // LibreOffice takes a file for RTF only when it starts so; otherwise it
    // shows the words as plain text on its own default page, which no RTF
    // copy can match (the content check lists those files).
    if (!plinder::test::readFile(QDir(corpusDir()).absoluteFilePath(name)).startsWith("{\\rtf"))
        QSKIP("LibreOffice shows the original as plain text");
    const std::optional<OdtContent> copy = readOdf(base + QStringLiteral(".saved.fodt"));
    QVERIFY2(copy, "LibreOffice cannot read our copy");
    const QMap<QString, QString> lost = lookLosses(original->look, copy->look);
    if (!lost.isEmpty())
        m_lookLosses.insert(name, lost);
    const QSet<QString> known = m_knownLook.value(name);
    QStringList unexpected;
    for (auto it = lost.cbegin(); it != lost.cend(); ++it) {
        ++m_lookLosing[it.key()];
        if (!known.contains(it.key()))
            unexpected.append(it.key() + QStringLiteral(" at ") + it.value());
    }
    QStringList mended;
    for (const QString &property : known) {
        if (!lost.contains(property))
            mended.append(property);
    }
    mended.sort();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
    QVERIFY2(mended.isEmpty(), qPrintable(QStringLiteral("now kept, take off corpus_known_look_losses.txt: ")
                                          + mended.join(QLatin1Char(' '))));
}

void CorpusInterop::cleanupTestCase()
{
    if (m_read == 0)
        return;
    qInfo("%d files read by LibreOffice; per kind: files holding it, files whose copy differs", m_read);
    for (int k = 0; k < OdtContent::KindCount; ++k)
        qInfo("  %-16s %3d %3d", OdtContent::kindName(k), m_holding[k], m_losing[k]);
    qInfo("%d files whose copy LibreOffice lays out otherwise; per property, the files:", int(m_lookLosses.size()));
    for (auto it = m_lookLosing.cbegin(); it != m_lookLosing.cend(); ++it)
        qInfo("  %-18s %3d", qPrintable(it.key()), it.value());
    const QString out = qEnvironmentVariable("PLINDER_LOOK_LOSSES_OUT");
    if (out.isEmpty())
        return;
    QByteArray list("# Corpus files whose saved copy LibreOffice lays out otherwise than the\n"
                    "# original, and in which property (see tst_corpus_interop.cpp), with the\n"
                    "# first difference seen. The goal is an empty list.\n");
    for (auto file = m_lookLosses.cbegin(); file != m_lookLosses.cend(); ++file) {
        for (auto it = file->cbegin(); it != file->cend(); ++it) {
            QString reason = it.value();
            reason.replace(u'\n', u' ');
            list += (file.key() + u' ' + it.key() + QStringLiteral("  # ") + reason).toUtf8() + '\n';
        }
    }
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(list) != list.size())
        qWarning("cannot write %s: %s", qPrintable(out), qPrintable(file.errorString()));
}

QTEST_MAIN(CorpusInterop)
#include "tst_corpus_interop.moc"
