// Our writer and reader against LibreOffice Writer.
//
// One table of small documents runs both ways:
//  - we build each document, write it with WriteRtf, and LibreOffice turns
//    every file into flat ODF, whose text, alignment, bold, italic and
//    underline must be what we built;
//  - we describe the same documents as flat ODF, LibreOffice writes them as
//    RTF, and ReadRtf must give the same content back.
// LibreOffice starts slowly, so each direction converts the whole table in a
// single soffice call, in initTestCase.

#include "DocumentText.h"
#include "OdtContent.h"
#include "TestFiles.h"
#include "TestProcess.h"

#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QXmlStreamWriter>
#include <QtTest>

#include <optional>

using plinder::rtf::ReadRtf;
using plinder::rtf::WriteRtf;
using plinder::test::describe;

namespace {

// The order of the values matters: toFlatOdf uses int(p.align) both as the index into its aligns
// array and as the digit of the paragraph style name. For example, Right is 1, so it becomes style
// "P1" with text-align "end".
enum class Align { Left, Right, Center, Justify };

// One stretch of text with three flags. In toFlatOdf, b, i and u become bits 1, 2 and 4 of the
// text style number; in build they become weight, italic and underline.
struct Run {
    QString text;
    bool b = false;
    bool i = false;
    bool u = false;
};

// A paragraph may have no runs. build then leaves the block empty, and toFlatOdf writes a bare
// text:p.
struct Para {
    Align align = Align::Left;
    QList<Run> runs;
};

using Doc = QList<Para>;

// Shorthands for runs with at most one attribute, or all three. Cases with a mixed pair spell out
// Run{...} directly.
Run R(const QString &t) { return {t, false, false, false}; }
Run B(const QString &t) { return {t, true, false, false}; }
Run I(const QString &t) { return {t, false, true, false}; }
Run U(const QString &t) { return {t, false, false, true}; }
Run BIU(const QString &t) { return {t, true, true, true}; }
// The overload without an alignment gives a left-aligned paragraph.
Para P(Align a, QList<Run> runs) { return {a, std::move(runs)}; }
Para P(QList<Run> runs) { return {Align::Left, std::move(runs)}; }

// U+2028 is how QTextDocument and OdtRun hold a line break inside a block; toFlatOdf turns it into
// text:line-break.
const QChar kLineBreak(0x2028);

// The name serves as the test row tag and as the file base name in every work folder, so each name
// must be unique and usable as a file name.
struct Case {
    const char *name;
    Doc doc;
};

// The list is rebuilt on every call. Rows store only an index into it, so the order must be the
// same on each call.
QList<Case> cases()
{
    const QString lb(kLineBreak);
    // Each case aims at one risk: escaping of backslash and braces, attributes that must end
    // exactly at a run edge, empty paragraphs and runs (non_ascii has an empty trailing run), and
    // very long text.
    return {
        {"plain", {P({R(QStringLiteral("Just one plain paragraph."))})}},
        {"bold_italic_underline",
         {P({R(QStringLiteral("Plain, ")), B(QStringLiteral("bold")), R(QStringLiteral(", ")),
             I(QStringLiteral("italic")), R(QStringLiteral(", ")), U(QStringLiteral("underlined")),
             R(QStringLiteral(" and ")), BIU(QStringLiteral("all three")), R(QStringLiteral("."))}),
          P({Run{QStringLiteral("bold italic"), true, true, false},
             Run{QStringLiteral(" italic underlined"), false, true, true},
             Run{QStringLiteral(" bold underlined"), true, false, true}})}},
        {"attributes_switched_off",
         // Each attribute must end where the run ends, in the same paragraph
         // and across the paragraph break.
         {P({B(QStringLiteral("on")), R(QStringLiteral(" off ")), I(QStringLiteral("on")),
             R(QStringLiteral(" off ")), U(QStringLiteral("on")), R(QStringLiteral(" off"))}),
          P({BIU(QStringLiteral("whole paragraph"))}),
          P({R(QStringLiteral("next paragraph is plain"))})}},
        {"alignments",
         {P(Align::Left, {R(QStringLiteral("left"))}),
          P(Align::Center, {R(QStringLiteral("centred"))}),
          P(Align::Right, {R(QStringLiteral("right"))}),
          P(Align::Justify, {R(QStringLiteral("justified"))}),
          P(Align::Center, {B(QStringLiteral("centred and bold"))}),
          P(Align::Left, {R(QStringLiteral("left again"))})}},
        {"non_ascii",
         {P({R(QStringLiteral("caf\u00e9 \u20ac \u00df \u00fc")), R(QString())}),
          P(Align::Center, {B(QStringLiteral("\u0393\u03b5\u03b9\u03ac \u041f\u0440\u0438\u0432\u0435\u0442"))}),
          P({R(QStringLiteral("\u65e5\u672c\u8a9e \ud55c\uad6d\uc5b4 ")),
             I(QString::fromUtf8("\xf0\x9f\x98\x80 \xf0\x9d\x84\x9e"))})}},
        {"escapes_tabs_and_line_breaks",
         {P({R(QStringLiteral("back\\slash {braces} ")), B(QStringLiteral("{bold}"))}),
          P({R(QStringLiteral("name\tvalue\t")), U(QStringLiteral("tabbed"))}),
          P(Align::Right, {R(QStringLiteral("first line") + lb + QStringLiteral("second line") + lb),
                           B(QStringLiteral("third"))})}},
        {"empty_paragraphs",
         {P({R(QStringLiteral("before"))}), P({}), P(Align::Center, {}),
          P({R(QStringLiteral("after"))})}},
        {"long_paragraph",
         {P(Align::Justify,
            {R(QStringLiteral("A long paragraph that the writer must break into short lines "
                              "of output without changing a single character of it. ")
                   .repeated(20)),
             B(QStringLiteral("Bold tail.").repeated(30))})}},
    };
}

// Turns a table document into a QTextDocument. The first paragraph takes over the block an empty
// document already has; each later one is inserted with an empty character format, so no
// attributes carry over from the block before.
void build(const Doc &doc, QTextDocument &target)
{
    QTextCursor cursor(&target);
    bool first = true;
    for (const Para &p : doc) {
        QTextBlockFormat bf;
        switch (p.align) {
        case Align::Left: bf.setAlignment(Qt::AlignLeft); break;
        case Align::Right: bf.setAlignment(Qt::AlignRight); break;
        case Align::Center: bf.setAlignment(Qt::AlignHCenter); break;
        case Align::Justify: bf.setAlignment(Qt::AlignJustify); break;
        }
        // Calling insertBlock here would leave an extra empty paragraph at the start of the
        // document.
        if (first)
            cursor.setBlockFormat(bf);
        else
            cursor.insertBlock(bf, QTextCharFormat());
        first = false;
        for (const Run &r : p.runs) {
            QTextCharFormat cf;
            // All three properties are set even when they are off, so every run's format states
            // each attribute explicitly.
            cf.setFontWeight(r.b ? QFont::Bold : QFont::Normal);
            cf.setFontItalic(r.i);
            cf.setFontUnderline(r.u);
            cursor.insertText(r.text, cf);
        }
    }
}

// The document built from `doc` as the codec's tests describe documents.
QString described(const Doc &doc)
{
    // Both sides of every comparison go through this same build and describe, so only content
    // differences show up, not differences in how the document was built.
    QTextDocument document;
    build(doc, document);
    return describe(document);
}

// --- flat ODF ----------------------------------------------------------

const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
// These namespace URIs are the ones OpenDocument defines; the prefixes are bound to them in
// toFlatOdf.
const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");

// What LibreOffice read, in the table's terms.
Doc fromOdt(const QList<OdtParagraph> &paragraphs)
{
    // Maps LibreOffice's reading back into table terms so that it can be rebuilt and described
    // like the expected document.
    Doc doc;
    for (const OdtParagraph &p : paragraphs) {
        const Qt::Alignment a = p.alignment;
        // The flags are tested in order: Justify, then centre, then right. Anything else,
        // including AlignLeft or no flag at all, counts as Left. For example, AlignRight plus
        // AlignAbsolute gives Right.
        Para para{a & Qt::AlignJustify  ? Align::Justify
                  : a & Qt::AlignHCenter ? Align::Center
                  : a & Qt::AlignRight   ? Align::Right
                                         : Align::Left,
                  {}};
        // Runs are copied one for one, with their U+2028 breaks kept.
        for (const OdtRun &r : p.runs)
            para.runs.append({r.text, r.bold, r.italic, r.underline});
        doc.append(para);
    }
    return doc;
}

// Our table as flat ODF, for LibreOffice to turn into RTF.
QByteArray toFlatOdf(const Doc &doc)
{
    // Writes a minimal flat ODF document: automatic paragraph and text styles, then one text:p per
    // paragraph with one span per non-empty run.
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(kOffice, QStringLiteral("office"));
    w.writeNamespace(kStyle, QStringLiteral("style"));
    w.writeNamespace(kText, QStringLiteral("text"));
    w.writeNamespace(kFo, QStringLiteral("fo"));
    w.writeStartElement(kOffice, QStringLiteral("document"));
    w.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.3"));
    w.writeAttribute(kOffice, QStringLiteral("mimetype"), QStringLiteral("application/vnd.oasis.opendocument.text"));
    w.writeStartElement(kOffice, QStringLiteral("automatic-styles"));
    // The index matches int(Align): Left is "start", Right is "end", and so on.
    static const char *const aligns[] = {"start", "end", "center", "justify"};
    for (int a = 0; a < 4; ++a) {
        w.writeStartElement(kStyle, QStringLiteral("style"));
        w.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("P%1").arg(a));
        w.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("paragraph"));
        w.writeEmptyElement(kStyle, QStringLiteral("paragraph-properties"));
        w.writeAttribute(kFo, QStringLiteral("text-align"), QLatin1String(aligns[a]));
        w.writeEndElement();
    }
    // Eight text styles, T0 to T7, one for each combination of the three flags. For example, T5 is
    // bold and underlined but not italic.
    for (int f = 0; f < 8; ++f) {
        w.writeStartElement(kStyle, QStringLiteral("style"));
        w.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("T%1").arg(f));
        w.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("text"));
        w.writeEmptyElement(kStyle, QStringLiteral("text-properties"));
        // Writer keeps separate attributes for Asian and complex scripts
        // (CJK, emoji); ours apply to every character.
        const QLatin1String weight(f & 1 ? "bold" : "normal");
        const QLatin1String posture(f & 2 ? "italic" : "normal");
        w.writeAttribute(kFo, QStringLiteral("font-weight"), weight);
        w.writeAttribute(kFo, QStringLiteral("font-style"), posture);
        for (const char *script : {"asian", "complex"}) {
            w.writeAttribute(kStyle, QStringLiteral("font-weight-") + QLatin1String(script), weight);
            w.writeAttribute(kStyle, QStringLiteral("font-style-") + QLatin1String(script), posture);
        }
        w.writeAttribute(kStyle, QStringLiteral("text-underline-style"), QLatin1String(f & 4 ? "solid" : "none"));
        w.writeEndElement();
    }
    w.writeEndElement(); // automatic-styles
    w.writeStartElement(kOffice, QStringLiteral("body"));
    w.writeStartElement(kOffice, QStringLiteral("text"));
    for (const Para &p : doc) {
        w.writeStartElement(kText, QStringLiteral("p"));
        w.writeAttribute(kText, QStringLiteral("style-name"), QStringLiteral("P%1").arg(int(p.align)));
        for (const Run &r : p.runs) {
            // An empty run adds no span. A paragraph with only empty runs still gets its text:p,
            // so empty paragraphs survive.
            if (r.text.isEmpty())
                continue;
            w.writeStartElement(kText, QStringLiteral("span"));
            w.writeAttribute(kText, QStringLiteral("style-name"),
                             QStringLiteral("T%1").arg(int(r.b) | int(r.i) << 1 | int(r.u) << 2));
            QString chunk;
            // Plain characters are gathered in chunk and written in one go; every special element
            // flushes first so that the order is kept.
            auto flush = [&] {
                if (!chunk.isEmpty())
                    w.writeCharacters(chunk);
                chunk.clear();
            };
            // For example, "name\tvalue\t" is written as "name", a tab, "value", a tab. In " off
            // ", the leading space becomes text:s, while the trailing one stays in the text.
            for (qsizetype k = 0; k < r.text.size(); ++k) {
                const QChar c = r.text.at(k);
                if (c == QLatin1Char('\t')) {
                    flush();
                    w.writeEmptyElement(kText, QStringLiteral("tab"));
                } else if (c == kLineBreak) {
                    flush();
                    w.writeEmptyElement(kText, QStringLiteral("line-break"));
                } else if (c == QLatin1Char(' ') && (k == 0 || r.text.at(k - 1) == QLatin1Char(' '))) {
                    // ODF collapses spaces; a run-leading or repeated one is spelt out.
                    flush();
                    // In "a  b", the first space stays in the chunk and the second becomes text:s,
                    // so ODF's collapsing still yields two spaces.
                    w.writeEmptyElement(kText, QStringLiteral("s"));
                } else {
                    chunk += c;
                }
            }
            // Writes whatever text follows the last special character.
            flush();
            w.writeEndElement(); // span
        }
        w.writeEndElement(); // p
    }
    // writeEndDocument closes every element still open: text, body and document.
    w.writeEndDocument();
    return out;
}

} // namespace

// Each case is run in two directions, both against the files that initTestCase converted in bulk.
class LibreOfficeInterop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void libreOfficeReadsOurRtf_data();
    void libreOfficeReadsOurRtf();
    void weReadLibreOfficeRtf_data();
    void weReadLibreOfficeRtf();

private:
    // Shared by both data functions, so both tests get the same rows in the same order.
    void addRows();
    // Runs one soffice call that converts all inputs into outDir, each keeping its base name with
    // the new suffix. It appends the output to m_conversionLog.
    bool convert(const QString &format, const QStringList &inputs, const QString &outDir);
    // What LibreOffice wrote for one case; empty when it wrote nothing.
    QByteArray converted(const char *folder, const char *name, const char *suffix) const;

    // Holds the private profile and the four work folders. With PLINDER_INTEROP_KEEP set, it
    // outlives the run.
    QTemporaryDir m_dir;
    QString m_soffice;
    // Collects the output of both conversions, so a failure message shows everything soffice said.
    QString m_conversionLog;
};

// The result only says whether the process succeeded. A file that soffice skipped shows up later
// as an empty read in converted.
bool LibreOfficeInterop::convert(const QString &format, const QStringList &inputs,
                                 const QString &outDir)
{
    // A private profile: no clash with a running instance or another test.
    const QString profile = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("profile"))).toString();
    QStringList args{QStringLiteral("-env:UserInstallation=") + profile,
                     QStringLiteral("--headless"),
                     QStringLiteral("--norestore"),
                     QStringLiteral("--nolockcheck"),
                     QStringLiteral("--convert-to"),
                     format,
                     QStringLiteral("--outdir"),
                     outDir};
    args += inputs;
    plinder::test::ProcessOptions options;
    options.timeoutMs = 270000; // starting alone can take half a minute on a busy machine
    options.mergeChannels = true;
    const plinder::test::ProcessResult soffice = plinder::test::runProcess(m_soffice, args, options);
    // The failure text is appended after the output, for a timeout or a process that would not
    // start.
    m_conversionLog += QString::fromLocal8Bit(soffice.out) + soffice.failure;
    return soffice.succeeded();
}

// Writes each case both as our RTF and as flat ODF, then converts each batch in one call. Starting
// LibreOffice once per direction keeps the test time down.
void LibreOfficeInterop::initTestCase()
{
    m_soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (m_soffice.isEmpty())
        QSKIP("soffice is not installed (Debian package libreoffice-writer-nogui)");
    QVERIFY(m_dir.isValid());
    if (qEnvironmentVariableIsSet("PLINDER_INTEROP_KEEP")) {
        // For a look at what each side wrote when a row fails.
        m_dir.setAutoRemove(false);
        qInfo("keeping the converted files in %s", qPrintable(m_dir.path()));
    }

    QDir root(m_dir.path());
    // These folders hold, in turn: our RTF, LibreOffice's ODF of it, our ODF, and LibreOffice's
    // RTF of that.
    for (const char *sub : {"ours", "ours-as-odf", "odf", "odf-as-rtf"})
        QVERIFY(root.mkpath(QLatin1String(sub)));

    QStringList ourRtf;
    QStringList odf;
    for (const Case &c : cases()) {
        QTextDocument document;
        build(c.doc, document);
        ourRtf.append(root.filePath(QStringLiteral("ours/%1.rtf").arg(QLatin1String(c.name))));
        // WriteRtf's output is written as it is; if a write fails, the whole test case stops here.
        QVERIFY(plinder::test::writeFile(ourRtf.last(), WriteRtf(document)));
        odf.append(root.filePath(QStringLiteral("odf/%1.fodt").arg(QLatin1String(c.name))));
        QVERIFY(plinder::test::writeFile(odf.last(), toFlatOdf(c.doc)));
    }

    // The ODF direction runs first; if it fails, the RTF direction is not attempted.
    QVERIFY2(convert(QStringLiteral("fodt"), ourRtf, root.filePath(QStringLiteral("ours-as-odf"))),
             qPrintable(m_conversionLog));
    QVERIFY2(convert(QStringLiteral("rtf"), odf, root.filePath(QStringLiteral("odf-as-rtf"))),
             qPrintable(m_conversionLog));
}

// Each row carries only its index into cases(), with the case name as the row tag.
void LibreOfficeInterop::addRows()
{
    QTest::addColumn<int>("index");
    const QList<Case> all = cases();
    for (int k = 0; k < all.size(); ++k)
        QTest::newRow(all[k].name) << k;
}

void LibreOfficeInterop::libreOfficeReadsOurRtf_data() { addRows(); }

// The path is folder/name.suffix, matching the names soffice gives its output.
QByteArray LibreOfficeInterop::converted(const char *folder, const char *name, const char *suffix) const
{
    return plinder::test::readFile(m_dir.filePath(
        QStringLiteral("%1/%2.%3").arg(QLatin1String(folder), QLatin1String(name), QLatin1String(suffix))));
}

// Checks that LibreOffice reads our RTF as the document we built.
void LibreOfficeInterop::libreOfficeReadsOurRtf()
{
    QFETCH(int, index);
    const Case c = cases().at(index);
    const QByteArray fodt = converted("ours-as-odf", c.name, "fodt");
    QVERIFY2(!fodt.isEmpty(), qPrintable(QStringLiteral("LibreOffice made no ODF of our RTF: ") + m_conversionLog));
    QString error;
    const std::optional<OdtContent> seen = OdtContent::read(fodt, &error);
    QVERIFY2(seen, qPrintable(error));
    // LibreOffice's paragraphs are rebuilt through fromOdt and build, so text, alignment and the
    // three attributes are compared in one textual form.
    QCOMPARE(described(fromOdt(seen->paragraphs)), described(c.doc));
}

void LibreOfficeInterop::weReadLibreOfficeRtf_data() { addRows(); }

// Checks that ReadRtf recovers each case from the RTF that LibreOffice wrote out of our flat ODF.
void LibreOfficeInterop::weReadLibreOfficeRtf()
{
    QFETCH(int, index);
    const Case c = cases().at(index);
    const QByteArray rtf = converted("odf-as-rtf", c.name, "rtf");
    QVERIFY2(!rtf.isEmpty(), qPrintable(QStringLiteral("LibreOffice made no RTF: ") + m_conversionLog));
    QTextDocument document;
    QString error;
    // If ReadRtf fails, its error text becomes the failure message.
    QVERIFY2(ReadRtf(rtf, document, &error), qPrintable(error));
    // The expected side is built from the table, not from a document read by us, so a fault in
    // ReadRtf cannot hide on both sides.
    QCOMPARE(describe(document), described(c.doc));
}

// The generated moc file is included below, as a test class declared in a .cpp file needs.
QTEST_MAIN(LibreOfficeInterop)
#include "tst_libreoffice_interop.moc"
