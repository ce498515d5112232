/*
 * Reads a flat ODF XML document in one streaming pass and sorts what it finds into OdtContent:
 * text per kind (body, tables, lists, pictures, links, bookmarks, notes, comments, headers and
 * footers, hidden), the body's paragraphs as formatted runs, and a layout summary of page, tables
 * and paragraphs. Walker::element() dispatches on each start element and reads it to its end, so
 * nesting in the XML becomes recursion through children(). Style, list-style, page-layout and
 * master-page definitions are stored in hashes as they pass, and later paragraphs and spans
 * resolve formatting by walking parent chains. The current format, list style and level, and
 * paragraph sink are member state, saved and restored around the elements that change them.
 */
#include "OdtContent.h"

#include <QHash>
#include <QImage>
#include <QXmlStreamReader>

namespace {

// Matched against the element's namespace URI in is(), so whatever prefixes the file binds do not
// matter.
const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kDraw = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");
const QString kXlink = QStringLiteral("http://www.w3.org/1999/xlink");
const QString kFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");

// What a style sets; what it leaves unset comes from its parent.
struct Style {
    // Name of the style whose settings fill in what this one leaves unset; chain walks stop past a
    // depth of 32, which also ends a cycle.
    QString parent;
    QString listStyle;
    bool hidden = false;
    // Optional so that "not set here" differs from "set to left" or "set to false"; apply() takes
    // the inherited value only when empty.
    std::optional<Qt::Alignment> alignment;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    // Keys such as "margin-left", "font-size" or "column-width"; lengths are already normalised by
    // points().
    QMap<QString, QString> look; // OdtLook's names
    // The style's master-page-name; styleMaster() follows the parent chain to the first one set.
    QString masterPage;
};

// The attributes in force where text stands.
struct Format {
    // Defaults in force when no style in the chain sets a value.
    Qt::Alignment alignment = Qt::AlignLeft;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QMap<QString, QString> look;
};

// A length in points, one decimal, so that two units compare; anything else as it is.
QString points(const QString &length)
{
    // Factor from each two-letter unit to points.
    static const struct {
        const char *unit;
        double points;
    } units[] = {{"in", 72}, {"cm", 72 / 2.54}, {"mm", 72 / 25.4}, {"pt", 1}, {"pc", 12}, {"px", 0.75}};
    for (const auto &u : units) {
        if (length.endsWith(QLatin1String(u.unit))) {
            bool ok = false;
            // chopped(2) works because every unit in the table has two letters: "2.54cm" gives
            // 2.54 * 72 / 2.54 = 72, returned as "72.0pt". Adding 0.0 turns an exact negative zero
            // product into positive zero.
            const double value = length.chopped(2).toDouble(&ok);
            if (ok)
                return QString::number(value * u.points + 0.0, 'f', 1) + QStringLiteral("pt");
        }
    }
    // An unknown unit or a number that does not parse, such as "10%" or "auto", is returned
    // unchanged.
    return length;
}

QString alignmentName(Qt::Alignment a)
{
    // Any other value, including combined flags, is named "left".
    return a == Qt::AlignHCenter ? QStringLiteral("center")
           : a == Qt::AlignRight ? QStringLiteral("right")
           : a == Qt::AlignJustify ? QStringLiteral("justify")
                                   : QStringLiteral("left");
}

// "a*2,b*1" for a, a, b.
void appendRunLength(QString &coded, const QString &value, qsizetype count)
{
    // Zero or negative counts add nothing, so a run without letters leaves no entry.
    if (count <= 0)
        return;
    // Start of the last "value*count" pair; 0 when there is no comma yet.
    const qsizetype last = coded.lastIndexOf(u',') + 1;
    const qsizetype star = coded.lastIndexOf(u'*');
    // Merges with the last pair when its value matches: "a*2" plus ("a", 3) gives last 0, star 1,
    // slice "a", so the result is "a*5".
    if (!coded.isEmpty() && star >= last && QStringView(coded).sliced(last, star - last) == value) {
        const qsizetype before = QStringView(coded).sliced(star + 1).toLongLong();
        coded.truncate(star + 1);
        coded += QString::number(before + count);
        return;
    }
    // Otherwise a new pair: "a*2" plus ("b", 1) gives "a*2,b*1".
    if (!coded.isEmpty())
        coded += u',';
    coded += value + u'*' + QString::number(count);
}

// Character properties recorded on each run by run() and coded per paragraph by addLook().
const char *const kCharacterLook[] = {"font-size", "font-name", "bold", "italic", "underline"};

using Runs = QList<OdtRun>;

// Joins the runs' text with no separator.
QString textOf(const Runs &runs)
{
    QString text;
    for (const OdtRun &run : runs)
        text += run.text;
    return text;
}

// Walks the document once: styles come before the master pages and the body
// in flat ODF, so every style is known where it is used.
class Walker
{
public:
    // Holds the reader by reference; it must outlive the walker.
    explicit Walker(QXmlStreamReader &xml) : m_xml(xml) {}

    bool run(OdtContent &out)
    {
        m_out = &out;
        // Only top-level start elements are dispatched here; element() consumes each one, children
        // included, to its end.
        while (!m_xml.atEnd()) {
            if (m_xml.readNext() == QXmlStreamReader::StartElement)
                element();
        }
        // The page comes from the master page named by the body's first paragraph, else
        // "Standard"; an unknown master or layout yields an empty map.
        const QString master = m_firstMaster.isEmpty() ? QStringLiteral("Standard") : m_firstMaster;
        out.look.page = m_pageLayouts.value(m_masterLayouts.value(master));
        // False when the reader stopped on malformed XML; read() then drops whatever was filled
        // in.
        return !m_xml.hasError();
    }

private:
    // Empty when the attribute is absent, so callers that must tell absent from empty check
    // hasAttribute(), as readStyle() does.
    QString attr(const QString &ns, const char *name) const
    {
        return m_xml.attributes().value(ns, QLatin1String(name)).toString();
    }
    bool is(const QString &ns, const char *name) const
    {
        return m_xml.namespaceUri() == ns && m_xml.name() == QLatin1String(name);
    }
    // Whitespace is collapsed first; text that is blank after that, such as "  \n", adds no entry.
    void add(int kind, const QString &text)
    {
        const QString t = text.simplified();
        if (!t.isEmpty())
            m_out->kinds[kind].append(t);
    }

    // Hidden when the style or any ancestor sets display none; an unknown name, or a chain deeper
    // than 32, counts as not hidden.
    bool styleHidden(const QString &name, int depth = 0) const
    {
        const auto it = m_styles.constFind(name);
        if (it == m_styles.cend() || depth > 32)
            return false;
        return it->hidden || (!it->parent.isEmpty() && styleHidden(it->parent, depth + 1));
    }
    // The style and its parents, the farthest first, laid over `format`.
    void applyStyle(const QString &name, Format &format, int depth = 0) const
    {
        const auto it = m_styles.constFind(name);
        if (it == m_styles.cend() || depth > 32)
            return;
        // Recursing before apply() lets nearer styles overwrite what farther ones set.
        if (!it->parent.isEmpty())
            applyStyle(it->parent, format, depth + 1);
        apply(*it, format);
    }
    static void apply(const Style &style, Format &format)
    {
        // value_or keeps the incoming value where this style sets nothing.
        format.alignment = style.alignment.value_or(format.alignment);
        format.bold = style.bold.value_or(format.bold);
        format.italic = style.italic.value_or(format.italic);
        format.underline = style.underline.value_or(format.underline);
        // Look entries merge key by key: a child's font-size replaces the parent's while other
        // keys stay.
        for (auto it = style.look.cbegin(); it != style.look.cend(); ++it)
            format.look.insert(it.key(), it.value());
    }
    Runs run(const QString &text) const
    {
        // Each run copies the format in force when its text was read.
        OdtRun r{text, m_format.bold, m_format.italic, m_format.underline, {}};
        // Every character key gets an entry, empty when no style set it; the three flags are then
        // overwritten with "yes" or "no", so they are never empty.
        for (const char *name : kCharacterLook)
            r.look.insert(QLatin1String(name), m_format.look.value(QLatin1String(name)));
        r.look.insert(QStringLiteral("bold"), r.bold ? QStringLiteral("yes") : QStringLiteral("no"));
        r.look.insert(QStringLiteral("italic"), r.italic ? QStringLiteral("yes") : QStringLiteral("no"));
        r.look.insert(QStringLiteral("underline"), r.underline ? QStringLiteral("yes") : QStringLiteral("no"));
        // A one-element list, so callers can append it with += like any other Runs.
        return {r};
    }

    // The nearest master-page-name up the parent chain; empty when none is set.
    QString styleMaster(const QString &name, int depth = 0) const
    {
        const auto it = m_styles.constFind(name);
        if (it == m_styles.cend() || depth > 32)
            return {};
        if (!it->masterPage.isEmpty())
            return it->masterPage;
        return it->parent.isEmpty() ? QString() : styleMaster(it->parent, depth + 1);
    }

    // A page layout's size and margins.
    void readPageLayout()
    {
        const QString name = attr(kStyle, "name");
        QMap<QString, QString> page;
        // Only the properties element is read; every child is then skipped, so nothing nested is
        // walked.
        while (m_xml.readNextStartElement()) {
            if (is(kStyle, "page-layout-properties")) {
                for (const char *property : {"page-width", "page-height", "margin-left", "margin-right",
                                             "margin-top", "margin-bottom"}) {
                    const QString value = attr(kFo, property);
                    if (!value.isEmpty())
                        page.insert(QLatin1String(property).startsWith(QLatin1String("page"))
                                        ? QString(QLatin1String(property))
                                        : QStringLiteral("page-") + QLatin1String(property),
                                    points(value));
                }
            }
            m_xml.skipCurrentElement();
        }
        // A later layout with the same name replaces the earlier one.
        m_pageLayouts.insert(name, page);
    }

    // The nearest list-style-name up the parent chain; empty when none is set.
    QString styleList(const QString &name, int depth = 0) const
    {
        const auto it = m_styles.constFind(name);
        if (it == m_styles.cend() || depth > 32)
            return {};
        if (!it->listStyle.isEmpty())
            return it->listStyle;
        return it->parent.isEmpty() ? QString() : styleList(it->parent, depth + 1);
    }

    void readStyle()
    {
        Style s;
        // The caller has already matched the namespace; only the local name tells default-style
        // from style.
        const bool isDefault = m_xml.name() == QLatin1String("default-style");
        const QString name = attr(kStyle, "name");
        const QString family = attr(kStyle, "family");
        s.parent = attr(kStyle, "parent-style-name");
        s.listStyle = attr(kStyle, "list-style-name");
        s.masterPage = attr(kStyle, "master-page-name");
        while (m_xml.readNextStartElement()) {
            if (is(kStyle, "paragraph-properties")) {
                for (const char *property : {"margin-left", "margin-right", "text-indent", "margin-top", "margin-bottom"}) {
                    const QString value = attr(kFo, property);
                    if (!value.isEmpty())
                        s.look.insert(QLatin1String(property), points(value));
                }
                const QString align = attr(kFo, "text-align");
                // "end" and "right" both map to right; "start", "left" or any other non-empty
                // value map to left; an absent attribute leaves the style unset.
                if (align == QLatin1String("center"))
                    s.alignment = Qt::AlignHCenter;
                else if (align == QLatin1String("end") || align == QLatin1String("right"))
                    s.alignment = Qt::AlignRight;
                else if (align == QLatin1String("justify"))
                    s.alignment = Qt::AlignJustify;
                else if (!align.isEmpty())
                    s.alignment = Qt::AlignLeft;
            } else if (is(kStyle, "text-properties")) {
                if (attr(kText, "display") == QLatin1String("none"))
                    s.hidden = true;
                const QXmlStreamAttributes a = m_xml.attributes();
                if (a.hasAttribute(kFo, QStringLiteral("font-weight"))) {
                    const QString weight = attr(kFo, "font-weight");
                    // "bold" or a numeric weight of 600 or more is bold; "normal" converts to 0
                    // and is not.
                    s.bold = weight == QLatin1String("bold") || weight.toInt() >= 600;
                }
                if (a.hasAttribute(kFo, QStringLiteral("font-style")))
                    s.italic = attr(kFo, "font-style") != QLatin1String("normal");
                if (a.hasAttribute(kStyle, QStringLiteral("text-underline-style")))
                    s.underline = attr(kStyle, "text-underline-style") != QLatin1String("none");
                if (a.hasAttribute(kFo, QStringLiteral("font-size")))
                    s.look.insert(QStringLiteral("font-size"), points(attr(kFo, "font-size")));
                if (a.hasAttribute(kStyle, QStringLiteral("font-name")))
                    s.look.insert(QStringLiteral("font-name"), attr(kStyle, "font-name"));
            } else if (is(kStyle, "table-column-properties")) {
                if (m_xml.attributes().hasAttribute(kStyle, QStringLiteral("column-width")))
                    s.look.insert(QStringLiteral("column-width"), points(attr(kStyle, "column-width")));
            }
            m_xml.skipCurrentElement();
        }
        // Of the default styles, only the paragraph family's is kept; nameless ordinary styles are
        // dropped; a repeated name replaces the earlier style.
        if (isDefault && family == QLatin1String("paragraph"))
            m_paragraphDefault = s;
        else if (!name.isEmpty())
            m_styles.insert(name, s);
    }

    void readListStyle()
    {
        const QString name = attr(kStyle, "name");
        QHash<int, QString> levels;
        while (m_xml.readNextStartElement()) {
            // A missing level converts to 0.
            const int level = attr(kText, "level").toInt();
            if (m_xml.name() == QLatin1String("list-level-style-bullet"))
                levels.insert(level, QStringLiteral("bullet"));
            else if (m_xml.name() == QLatin1String("list-level-style-image"))
                levels.insert(level, QStringLiteral("bullet"));
            else if (m_xml.name() == QLatin1String("list-level-style-number"))
                levels.insert(level, attr(kStyle, "num-format").isEmpty() ? QStringLiteral("none")
                                                                            : QStringLiteral("number"));
            m_xml.skipCurrentElement();
        }
        // Level to kind ("bullet", "number" or "none"), looked up by paragraph() for list items.
        m_listStyles.insert(name, levels);
    }

    // The paragraphs inside the current element, one string.
    QString paragraphsOf(QList<OdtParagraph> *sink)
    {
        // m_sink is redirected to a local list while children() runs, so paragraphs read inside
        // land here, and the outer sink is restored after.
        QList<OdtParagraph> *outer = m_sink;
        QList<OdtParagraph> paragraphs;
        m_sink = &paragraphs;
        children();
        m_sink = outer;
        // Table cells, notes and headers pass nullptr so their paragraphs stay out of the body
        // list; a text box passes the current sink to join it.
        if (sink)
            *sink += paragraphs;
        QStringList texts;
        for (const OdtParagraph &p : std::as_const(paragraphs))
            texts.append(textOf(p.runs));
        return texts.join(QLatin1Char(' '));
    }

    Runs children()
    {
        Runs runs;
        // Element() consumes nested elements fully, so the first end element seen here belongs to
        // the current element and ends the loop.
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            // Character data becomes runs in the current format; other tokens such as comments are
            // ignored.
            if (token == QXmlStreamReader::StartElement)
                runs += element();
            else if (token == QXmlStreamReader::Characters)
                runs += run(m_xml.text().toString());
            else if (token == QXmlStreamReader::EndElement)
                break;
        }
        return runs;
    }

    void picture()
    {
        // The frame's first drawing child says what it holds.
        QString what;
        while (m_xml.readNextStartElement()) {
            // Once the first child has decided, the frame's remaining children are skipped unread.
            if (!what.isEmpty()) {
                m_xml.skipCurrentElement();
                continue;
            }
            if (is(kDraw, "image")) {
                QImage image;
                while (m_xml.readNextStartElement()) {
                    if (is(kOffice, "binary-data"))
                        image = QImage::fromData(QByteArray::fromBase64(m_xml.readElementText().toLatin1()));
                    else
                        m_xml.skipCurrentElement();
                }
                // Dimensions are given only when the embedded base64 data decodes; a linked image
                // without binary data is just "image".
                what = image.isNull() ? QStringLiteral("image") : QStringLiteral("image %1x%2").arg(image.width()).arg(image.height());
            } else if (is(kDraw, "text-box")) {
                what = QStringLiteral("text-box");
                paragraphsOf(m_sink);
            } else {
                // Any other child is named by its local name, such as "object".
                what = m_xml.name().toString();
                m_xml.skipCurrentElement();
            }
        }
        // A frame with no children is recorded as "frame".
        add(OdtContent::Pictures, what.isEmpty() ? QStringLiteral("frame") : what);
    }

    void table()
    {
        QStringList rows;
        QStringList widths;
        // Tables in cells come after the one they are in.
        const qsizetype index = m_out->look.tables.size();
        // The slot is reserved before the rows are read.
        m_out->look.tables.append(QMap<QString, QString>());
        while (m_xml.readNextStartElement()) {
            if (is(kTable, "table-row") || is(kTable, "table-header-rows") || is(kTable, "table-rows")) {
                rowsOf(rows);
            } else if (is(kTable, "table-column") || is(kTable, "table-columns")
                       || is(kTable, "table-header-columns")) {
                columnsOf(widths);
            } else {
                m_xml.skipCurrentElement();
            }
        }
        // One entry per column, empty for a column whose style has no width, e.g.
        // "72.0pt,,36.0pt".
        m_out->look.tables[index].insert(QStringLiteral("column-width"), widths.join(u','));
        // Rows are joined with " / " and cells with " | ", giving "a | b / c | d" for a 2x2 table.
        add(OdtContent::Tables, rows.join(QLatin1String(" / ")));
    }

    void columnsOf(QStringList &widths)
    {
        // Column group elements recurse until a table-column is reached.
        if (!is(kTable, "table-column")) {
            while (m_xml.readNextStartElement())
                columnsOf(widths);
            return;
        }
        // An unknown or missing style name yields an empty width.
        const QString width = m_styles.value(attr(kTable, "style-name")).look.value(QStringLiteral("column-width"));
        // At most a table's worth: a repeat count is the file's to choose.
        const int repeated = qBound(1, attr(kTable, "number-columns-repeated").toInt(), 1024);
        for (int i = 0; i < repeated; ++i)
            widths.append(width);
        m_xml.skipCurrentElement();
    }

    void rowsOf(QStringList &rows)
    {
        // Row group elements recurse until a table-row is reached.
        if (!is(kTable, "table-row")) {
            while (m_xml.readNextStartElement())
                rowsOf(rows);
            return;
        }
        QStringList cells;
        while (m_xml.readNextStartElement()) {
            // Only table-cell is read; covered cells under a span are skipped and leave no entry.
            // A nested table inside a cell adds its own entry through table().
            if (is(kTable, "table-cell"))
                cells.append(paragraphsOf(nullptr).simplified());
            else
                m_xml.skipCurrentElement();
        }
        rows.append(cells.join(QLatin1String(" | ")));
    }

    void paragraph()
    {
        const QString style = attr(kText, "style-name");
        const bool hidden = styleHidden(style);
        // The paragraph's style supplies the list style only when no enclosing list named one; it
        // then holds until that list element ends.
        if (m_listStyle.isEmpty() && m_listLevel > 0)
            m_listStyle = styleList(style);
        const bool listItem = m_listItemOpen;
        // Consuming the flag makes only the first paragraph of a list item count as the item.
        m_listItemOpen = false;
        const Format outer = m_format;
        // The format is rebuilt from the paragraph default and the paragraph's style, not
        // inherited from where the paragraph stands.
        m_format = Format();
        apply(m_paragraphDefault, m_format);
        applyStyle(style, m_format);
        // Set by the first body paragraph whose style chain names a master page; paragraphs
        // without one leave it empty for the next to try.
        if (m_inBody && m_firstMaster.isEmpty())
            m_firstMaster = styleMaster(style);
        // The paragraph-level look, taken before spans lay their character formats over m_format.
        const QMap<QString, QString> paragraphLook = m_format.look;
        const OdtParagraph paragraph{m_format.alignment, children()};
        m_format = outer;
        const QString text = textOf(paragraph.runs);
        // A hidden paragraph goes only to Hidden: no look, list entry or sink entry.
        if (hidden) {
            add(OdtContent::Hidden, text);
            return;
        }
        addLook(paragraph, paragraphLook);
        if (listItem) {
            // An unknown list style or level counts as "number", giving entries like "L1 bullet:
            // First item".
            const QString kind = m_listStyles.value(m_listStyle).value(m_listLevel, QStringLiteral("number"));
            add(OdtContent::Lists, QStringLiteral("L%1 %2: %3").arg(m_listLevel).arg(kind, text.simplified()));
        }
        // Null outside any paragraphsOf() call, where the paragraph is not collected.
        if (m_sink)
            m_sink->append(paragraph);
    }

    void addLook(const OdtParagraph &paragraph, const QMap<QString, QString> &format)
    {
        OdtLook::Paragraph look{textOf(paragraph.runs).simplified(), {}};
        for (const char *name : {"margin-left", "margin-right", "text-indent", "margin-top", "margin-bottom"})
            look.properties.insert(QLatin1String(name), format.value(QLatin1String(name), QStringLiteral("0.0pt")));
        look.properties.insert(QStringLiteral("align"), alignmentName(paragraph.alignment));
        // Blanks are laid out with the text around them: only letters count.
        for (const char *name : kCharacterLook) {
            QString coded;
            for (const OdtRun &r : paragraph.runs) {
                // A run " a b " counts 2; runs of only blanks add nothing, and equal neighbours
                // merge across runs into codes such as "12.0pt*5,14.0pt*3".
                const QString letters = r.text.simplified().remove(u' ');
                appendRunLength(coded, r.look.value(QLatin1String(name)), letters.size());
            }
            look.properties.insert(QLatin1String(name), coded);
        }
        m_out->look.paragraphs.append(look);
    }

    // Reads the current element to its end; returns its text as part of a paragraph.
    Runs element()
    {
        if (is(kStyle, "style") || is(kStyle, "default-style")) {
            readStyle();
        } else if (is(kText, "list-style")) {
            readListStyle();
        } else if (is(kStyle, "page-layout")) {
            readPageLayout();
        } else if (is(kStyle, "master-page")) {
            // Records the master's page layout; its children are walked so its headers and footers
            // are recorded.
            m_masterLayouts.insert(attr(kStyle, "name"), attr(kStyle, "page-layout-name"));
            children();
        } else if (is(kOffice, "text")) {
            QList<OdtParagraph> body;
            // Lets paragraph() record the first master page while body paragraphs, including those
            // nested in lists or tables, are read.
            m_inBody = true;
            paragraphsOf(&body);
            m_inBody = false;
            // Each body paragraph goes both to the Body text and to the output's paragraph list.
            for (const OdtParagraph &p : std::as_const(body))
                add(OdtContent::Body, textOf(p.runs));
            m_out->paragraphs += body;
        } else if (is(kStyle, "header") || is(kStyle, "footer") || is(kStyle, "header-left")
                   || is(kStyle, "footer-left") || is(kStyle, "header-first") || is(kStyle, "footer-first")) {
            // The local name prefixes the text, as in "footer-left: Page 3".
            const QString name = m_xml.name().toString();
            const QString text = paragraphsOf(nullptr).simplified();
            if (!text.isEmpty())
                add(OdtContent::HeadersFooters, name + QStringLiteral(": ") + text);
        } else if (is(kText, "p") || is(kText, "h")) {
            paragraph();
        } else if (is(kText, "list")) {
            const QString outerStyle = m_listStyle;
            const QString own = attr(kText, "style-name");
            // A list's own style overrides the outer one; a list without one keeps it.
            if (!own.isEmpty())
                m_listStyle = own;
            // A list inside a list item raises the level, so its items are reported as L2.
            ++m_listLevel;
            children();
            --m_listLevel;
            m_listStyle = outerStyle;
        } else if (is(kText, "list-item")) {
            m_listItemOpen = true;
            children();
            m_listItemOpen = false;
        } else if (is(kTable, "table")) {
            table();
        } else if (is(kText, "note")) {
            const QString cls = attr(kText, "note-class");
            QString text;
            while (m_xml.readNextStartElement()) {
                if (is(kText, "note-body"))
                    text = paragraphsOf(nullptr);
                else
                    m_xml.skipCurrentElement();
            }
            // The note class prefixes the body text, as in "footnote: see above".
            add(OdtContent::Notes, cls + QStringLiteral(": ") + text.simplified());
        } else if (is(kOffice, "annotation")) {
            QString text;
            while (m_xml.readNextStartElement()) {
                // Only direct paragraphs are read, each with nested elements' text; other children
                // such as author and date are skipped.
                if (is(kText, "p"))
                    text += m_xml.readElementText(QXmlStreamReader::IncludeChildElements) + QLatin1Char(' ');
                else
                    m_xml.skipCurrentElement();
            }
            add(OdtContent::Comments, text);
        } else if (is(kOffice, "annotation-end")) {
            // Carries no text, so it is skipped.
            m_xml.skipCurrentElement();
        } else if (is(kDraw, "frame")) {
            picture();
        } else if (m_xml.namespaceUri() == kDraw && m_xml.name() != QLatin1String("a")) {
            add(OdtContent::Pictures, m_xml.name().toString());
            m_xml.skipCurrentElement();
        } else if (is(kText, "a")) {
            add(OdtContent::Links, attr(kXlink, "href"));
            // The target is recorded, and the link's text stays part of the paragraph.
            return children();
        } else if (is(kText, "bookmark") || is(kText, "bookmark-start")) {
            add(OdtContent::Bookmarks, attr(kText, "name"));
            m_xml.skipCurrentElement();
        } else if (is(kText, "span")) {
            const QString style = attr(kText, "style-name");
            const Format outer = m_format;
            applyStyle(style, m_format);
            const Runs runs = children();
            m_format = outer;
            // A hidden span's text goes to Hidden and nothing returns to the paragraph.
            if (!styleHidden(style))
                return runs;
            add(OdtContent::Hidden, textOf(runs));
        } else if (is(kText, "s")) {
            // A missing or zero count is one space; c="3" gives three.
            const int count = qMax(1, attr(kText, "c").toInt());
            m_xml.skipCurrentElement();
            return run(QString(count, QLatin1Char(' ')));
        } else if (is(kText, "tab")) {
            m_xml.skipCurrentElement();
            return run(QStringLiteral("\t"));
        } else if (is(kText, "line-break")) {
            m_xml.skipCurrentElement();
            // A line break stays inside the paragraph as U+2028.
            return run(QString(QChar::LineSeparator));
        } else if (is(kOffice, "binary-data") || is(kText, "sequence-decls") || is(kText, "tracked-changes")) {
            // Skipped whole, so their content never reaches any kind.
            m_xml.skipCurrentElement();
        } else {
            // Unknown elements are transparent: their children's text joins the paragraph.
            return children();
        }
        return {};
    }

    QXmlStreamReader &m_xml;
    OdtContent *m_out = nullptr;
    QHash<QString, Style> m_styles;
    Style m_paragraphDefault;
    QHash<QString, QHash<int, QString>> m_listStyles;
    // Where paragraph() appends; set only while paragraphsOf() runs.
    QList<OdtParagraph> *m_sink = nullptr;
    Format m_format;
    // The list style in force for the innermost open list.
    QString m_listStyle;
    int m_listLevel = 0;
    // Set by a list item, cleared by the first paragraph inside it.
    bool m_listItemOpen = false;
    bool m_inBody = false;
    QString m_firstMaster; // the master page of the body's first paragraph
    QHash<QString, QMap<QString, QString>> m_pageLayouts;
    QHash<QString, QString> m_masterLayouts; // master page: its page layout
};

// Indexed by kind; the assertion checks only that the count matches.
const char *const kKindNames[] = {"body",     "tables",   "lists",    "pictures",        "links",
                                  "bookmarks", "notes",   "comments", "headers-footers", "hidden"};
static_assert(std::size(kKindNames) == OdtContent::KindCount);

} // namespace

const char *OdtContent::kindName(int kind)
{
    // Expects kind in 0 to KindCount - 1.
    return kKindNames[kind];
}

int OdtContent::kindFromName(const QString &name)
{
    // Case-sensitive exact match; -1 when no kind has the name.
    for (int k = 0; k < KindCount; ++k) {
        if (name == QLatin1String(kKindNames[k]))
            return k;
    }
    return -1;
}

std::optional<OdtContent> OdtContent::read(const QByteArray &flatOdf, QString *error)
{
    QXmlStreamReader xml(flatOdf);
    OdtContent content;
    // On malformed XML the partial content is dropped and error gets the reader's message.
    if (!Walker(xml).run(content)) {
        *error = xml.errorString();
        return std::nullopt;
    }
    return content;
}
