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

struct Style {
    QString parent;
    QString listStyle;
    bool hidden = false;
};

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
        const QString name = attr(kStyle, "name");
        s.parent = attr(kStyle, "parent-style-name");
        s.listStyle = attr(kStyle, "list-style-name");
        while (m_xml.readNextStartElement()) {
            if (is(kStyle, "text-properties") && attr(kText, "display") == QLatin1String("none"))
                s.hidden = true;
            m_xml.skipCurrentElement();
        }
        if (!name.isEmpty())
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
    QString paragraphsOf(QStringList *sink)
    {
        QStringList *outer = m_sink;
        QStringList paragraphs;
        m_sink = &paragraphs;
        children();
        m_sink = outer;
        if (sink)
            *sink += paragraphs;
        return paragraphs.join(QLatin1Char(' '));
    }

    QString children()
    {
        QString text;
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement)
                text += element();
            else if (token == QXmlStreamReader::Characters)
                text += m_xml.text();
            else if (token == QXmlStreamReader::EndElement)
                break;
        }
        return text;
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
        const QString text = children();
        if (hidden) {
            add(OdtContent::Hidden, text);
            return;
        }
        if (listItem) {
            const QString kind = m_listStyles.value(m_listStyle).value(m_listLevel, QStringLiteral("number"));
            add(OdtContent::Lists, QStringLiteral("L%1 %2: %3").arg(m_listLevel).arg(kind, text.simplified()));
        }
        if (m_sink)
            m_sink->append(text);
    }

    // Reads the current element to its end; returns its text as part of a paragraph.
    QString element()
    {
        if (is(kStyle, "style") || is(kStyle, "default-style")) {
            readStyle();
        } else if (is(kText, "list-style")) {
            readListStyle();
        } else if (is(kOffice, "text")) {
            QStringList body;
            paragraphsOf(&body);
            for (const QString &p : std::as_const(body))
                add(OdtContent::Body, p);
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
            const bool hidden = styleHidden(attr(kText, "style-name"));
            const QString text = children();
            if (!hidden)
                return text;
            add(OdtContent::Hidden, text);
        } else if (is(kText, "s")) {
            m_xml.skipCurrentElement();
            return QString(qMax(1, attr(kText, "c").toInt()), QLatin1Char(' '));
        } else if (is(kText, "tab")) {
            m_xml.skipCurrentElement();
            return QStringLiteral("\t");
        } else if (is(kText, "line-break")) {
            m_xml.skipCurrentElement();
            return QStringLiteral("\n");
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
    QHash<QString, QHash<int, QString>> m_listStyles;
    QStringList *m_sink = nullptr;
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
