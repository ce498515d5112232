#include "OdtContent.h"

#include <QHash>
#include <QImage>
#include <QXmlStreamReader>

namespace {

const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kDraw = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");
const QString kXlink = QStringLiteral("http://www.w3.org/1999/xlink");
const QString kFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");

// What a style sets; what it leaves unset comes from its parent.
struct Style {
    QString parent;
    QString listStyle;
    bool hidden = false;
    std::optional<Qt::Alignment> alignment;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
};

// The attributes in force where text stands.
struct Format {
    Qt::Alignment alignment = Qt::AlignLeft;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

using Runs = QList<OdtRun>;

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
    explicit Walker(QXmlStreamReader &xml) : m_xml(xml) {}

    bool run(OdtContent &out)
    {
        m_out = &out;
        while (!m_xml.atEnd()) {
            if (m_xml.readNext() == QXmlStreamReader::StartElement)
                element();
        }
        return !m_xml.hasError();
    }

private:
    QString attr(const QString &ns, const char *name) const
    {
        return m_xml.attributes().value(ns, QLatin1String(name)).toString();
    }
    bool is(const QString &ns, const char *name) const
    {
        return m_xml.namespaceUri() == ns && m_xml.name() == QLatin1String(name);
    }
    void add(int kind, const QString &text)
    {
        const QString t = text.simplified();
        if (!t.isEmpty())
            m_out->kinds[kind].append(t);
    }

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
        if (!it->parent.isEmpty())
            applyStyle(it->parent, format, depth + 1);
        apply(*it, format);
    }
    static void apply(const Style &style, Format &format)
    {
        format.alignment = style.alignment.value_or(format.alignment);
        format.bold = style.bold.value_or(format.bold);
        format.italic = style.italic.value_or(format.italic);
        format.underline = style.underline.value_or(format.underline);
    }
    Runs run(const QString &text) const
    {
        return {OdtRun{text, m_format.bold, m_format.italic, m_format.underline}};
    }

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
        const bool isDefault = m_xml.name() == QLatin1String("default-style");
        const QString name = attr(kStyle, "name");
        const QString family = attr(kStyle, "family");
        s.parent = attr(kStyle, "parent-style-name");
        s.listStyle = attr(kStyle, "list-style-name");
        while (m_xml.readNextStartElement()) {
            if (is(kStyle, "paragraph-properties")) {
                const QString align = attr(kFo, "text-align");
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
                    s.bold = weight == QLatin1String("bold") || weight.toInt() >= 600;
                }
                if (a.hasAttribute(kFo, QStringLiteral("font-style")))
                    s.italic = attr(kFo, "font-style") != QLatin1String("normal");
                if (a.hasAttribute(kStyle, QStringLiteral("text-underline-style")))
                    s.underline = attr(kStyle, "text-underline-style") != QLatin1String("none");
            }
            m_xml.skipCurrentElement();
        }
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
        m_listStyles.insert(name, levels);
    }

    // The paragraphs inside the current element, one string.
    QString paragraphsOf(QList<OdtParagraph> *sink)
    {
        QList<OdtParagraph> *outer = m_sink;
        QList<OdtParagraph> paragraphs;
        m_sink = &paragraphs;
        children();
        m_sink = outer;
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
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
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
                what = image.isNull() ? QStringLiteral("image") : QStringLiteral("image %1x%2").arg(image.width()).arg(image.height());
            } else if (is(kDraw, "text-box")) {
                what = QStringLiteral("text-box");
                paragraphsOf(m_sink);
            } else {
                what = m_xml.name().toString();
                m_xml.skipCurrentElement();
            }
        }
        add(OdtContent::Pictures, what.isEmpty() ? QStringLiteral("frame") : what);
    }

    void table()
    {
        QStringList rows;
        while (m_xml.readNextStartElement()) {
            if (is(kTable, "table-row") || is(kTable, "table-header-rows") || is(kTable, "table-rows")) {
                rowsOf(rows);
            } else {
                m_xml.skipCurrentElement();
            }
        }
        add(OdtContent::Tables, rows.join(QLatin1String(" / ")));
    }

    void rowsOf(QStringList &rows)
    {
        if (!is(kTable, "table-row")) {
            while (m_xml.readNextStartElement())
                rowsOf(rows);
            return;
        }
        QStringList cells;
        while (m_xml.readNextStartElement()) {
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
        if (m_listStyle.isEmpty() && m_listLevel > 0)
            m_listStyle = styleList(style);
        const bool listItem = m_listItemOpen;
        m_listItemOpen = false;
        const Format outer = m_format;
        m_format = Format();
        apply(m_paragraphDefault, m_format);
        applyStyle(style, m_format);
        const OdtParagraph paragraph{m_format.alignment, children()};
        m_format = outer;
        const QString text = textOf(paragraph.runs);
        if (hidden) {
            add(OdtContent::Hidden, text);
            return;
        }
        if (listItem) {
            const QString kind = m_listStyles.value(m_listStyle).value(m_listLevel, QStringLiteral("number"));
            add(OdtContent::Lists, QStringLiteral("L%1 %2: %3").arg(m_listLevel).arg(kind, text.simplified()));
        }
        if (m_sink)
            m_sink->append(paragraph);
    }

    // Reads the current element to its end; returns its text as part of a paragraph.
    Runs element()
    {
        if (is(kStyle, "style") || is(kStyle, "default-style")) {
            readStyle();
        } else if (is(kText, "list-style")) {
            readListStyle();
        } else if (is(kOffice, "text")) {
            QList<OdtParagraph> body;
            paragraphsOf(&body);
            for (const OdtParagraph &p : std::as_const(body))
                add(OdtContent::Body, textOf(p.runs));
            m_out->paragraphs += body;
        } else if (is(kStyle, "header") || is(kStyle, "footer") || is(kStyle, "header-left")
                   || is(kStyle, "footer-left") || is(kStyle, "header-first") || is(kStyle, "footer-first")) {
            const QString name = m_xml.name().toString();
            const QString text = paragraphsOf(nullptr).simplified();
            if (!text.isEmpty())
                add(OdtContent::HeadersFooters, name + QStringLiteral(": ") + text);
        } else if (is(kText, "p") || is(kText, "h")) {
            paragraph();
        } else if (is(kText, "list")) {
            const QString outerStyle = m_listStyle;
            const QString own = attr(kText, "style-name");
            if (!own.isEmpty())
                m_listStyle = own;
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
            add(OdtContent::Notes, cls + QStringLiteral(": ") + text.simplified());
        } else if (is(kOffice, "annotation")) {
            QString text;
            while (m_xml.readNextStartElement()) {
                if (is(kText, "p"))
                    text += m_xml.readElementText(QXmlStreamReader::IncludeChildElements) + QLatin1Char(' ');
                else
                    m_xml.skipCurrentElement();
            }
            add(OdtContent::Comments, text);
        } else if (is(kOffice, "annotation-end")) {
            m_xml.skipCurrentElement();
        } else if (is(kDraw, "frame")) {
            picture();
        } else if (m_xml.namespaceUri() == kDraw && m_xml.name() != QLatin1String("a")) {
            add(OdtContent::Pictures, m_xml.name().toString());
            m_xml.skipCurrentElement();
        } else if (is(kText, "a")) {
            add(OdtContent::Links, attr(kXlink, "href"));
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
            if (!styleHidden(style))
                return runs;
            add(OdtContent::Hidden, textOf(runs));
        } else if (is(kText, "s")) {
            const int count = qMax(1, attr(kText, "c").toInt());
            m_xml.skipCurrentElement();
            return run(QString(count, QLatin1Char(' ')));
        } else if (is(kText, "tab")) {
            m_xml.skipCurrentElement();
            return run(QStringLiteral("\t"));
        } else if (is(kText, "line-break")) {
            m_xml.skipCurrentElement();
            return run(QString(QChar::LineSeparator));
        } else if (is(kOffice, "binary-data") || is(kText, "sequence-decls") || is(kText, "tracked-changes")) {
            m_xml.skipCurrentElement();
        } else {
            return children();
        }
        return {};
    }

    QXmlStreamReader &m_xml;
    OdtContent *m_out = nullptr;
    QHash<QString, Style> m_styles;
    Style m_paragraphDefault;
    QHash<QString, QHash<int, QString>> m_listStyles;
    QList<OdtParagraph> *m_sink = nullptr;
    Format m_format;
    QString m_listStyle;
    int m_listLevel = 0;
    bool m_listItemOpen = false;
};

const char *const kKindNames[] = {"body",     "tables",   "lists",    "pictures",        "links",
                                  "bookmarks", "notes",   "comments", "headers-footers", "hidden"};
static_assert(std::size(kKindNames) == OdtContent::KindCount);

} // namespace

const char *OdtContent::kindName(int kind)
{
    return kKindNames[kind];
}

int OdtContent::kindFromName(const QString &name)
{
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
    if (!Walker(xml).run(content)) {
        *error = xml.errorString();
        return std::nullopt;
    }
    return content;
}
