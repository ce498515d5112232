#include "rtf/writer/RtfHeadWriter.h"

#include "rtf/CharLooks.h"
#include "rtf/CodePage.h"
#include "rtf/DoubleByteFonts.h"
#include "rtf/PageSetup.h"
#include "rtf/RtfKept.h"
#include "rtf/RtfLexer.h"
#include "rtf/RtfParagraphLook.h"
#include "rtf/writer/RtfEmitter.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <cmath>

namespace plinder::rtf {
namespace {

QString familyOf(const QTextCharFormat &f)
{
    const QVariant families = f.property(QTextFormat::FontFamilies);
    if (families.isValid()) {
        const QStringList list = families.toStringList();
        if (!list.isEmpty() && !list.first().isEmpty())
            return list.first();
    }
    return f.stringProperty(QTextFormat::FontFamily);
}

SymbolFont symbolFont(const QString &name, int charset)
{
    return SymbolFontOf(reinterpret_cast<const char16_t *>(name.constData()), int(name.size()), charset);
}

// Whether the style sheet among `groups` aligns its default style (\s0, or
// the style that names no number) other than left: readers give that style
// to every paragraph that names none.
bool defaultStyleAlignedIn(const QByteArray &groups)
{
    Lexer lexer(groups);
    Token token;
    int depth = 0;
    int sheet = -1; // the depth of the style sheet's group, once in it
    bool isDefault = true, aligned = false;
    while (lexer.next(token)) {
        switch (token.type) {
        case Token::Type::GroupOpen:
            ++depth;
            if (depth == sheet + 1)
                isDefault = true, aligned = false;
            break;
        case Token::Type::GroupClose:
            if (sheet >= 0 && depth == sheet + 1 && isDefault)
                return aligned;
            if (depth-- == sheet)
                return false;
            break;
        case Token::Type::ControlWord:
            if (sheet < 0) {
                if (token.word == "stylesheet")
                    sheet = depth;
            } else if (depth == sheet + 1) {
                const std::string_view w = token.word;
                if (w == "s" || w == "cs" || w == "ds" || w == "ts")
                    isDefault = isDefault && w == "s" && token.param == 0;
                else if (w == "qc" || w == "qr" || w == "qj" || w == "qd" || w.starts_with("qk"))
                    aligned = true;
            }
            break;
        default: break;
        }
    }
    return false;
}

} // namespace

DocumentHead::DocumentHead(const QTextDocument &document)
{
    const QTextFrameFormat root = document.rootFrame()->frameFormat();
    for (const QString &entry : root.property(DocumentFonts).toStringList()) {
        const int number = entry.section(u' ', 0, 0).toInt();
        const int charset = entry.section(u' ', 1, 1).toInt();
        const QString name = entry.section(u' ', 2);
        m_fonts.push_back({number, charset, name, symbolFont(name, charset)});
        m_fontNumbers.take(number);
        if (!m_numberIndex.contains(number))
            m_numberIndex.insert(number, int(m_fonts.size() - 1));
        // \f-1 is no font to the reader: text is never in it.
        if (number >= 0 && !m_fontIndex.contains(name))
            m_fontIndex.insert(name, int(m_fonts.size() - 1));
    }
    const QStringList colors = root.property(DocumentColors).toStringList();
    for (qsizetype i = 1; i < colors.size(); ++i) {
        const QColor c = QColor::fromString(colors[i]);
        const QRgb rgb = c.isValid() ? c.rgb() | 0xFF000000u : 0;
        m_colors.append(rgb);
        if (rgb && !m_colorIndex.contains(rgb))
            m_colorIndex.insert(rgb, int(m_colors.size()));
    }
    m_documentGroups = root.property(DocumentGroups).toByteArray();
    m_defaultStyleAligned = defaultStyleAlignedIn(m_documentGroups);
    m_sectionFormat = root.property(SectionFormat).toByteArray();
    m_pageFormat = root.property(DocumentPageFormat).toByteArray();
    const int codePage = root.property(DocumentCodePage).toInt();
    if (codePage > 0 && codePage != 1252 && codePage != CodePage::Utf8 && CodePage::isKnown(codePage)) {
        // Kept groups hold bytes of that page.
        m_codePage = codePage;
        m_codePageBytes = false;
    }
    // A font table entry with no name reads as a font named by its number:
    // RTF's fallback font is written as no entry at all, as it was read.
    const QFont font = document.defaultFont();
    const QString family = font.family();
    if (root.boolProperty(DefaultFontUnnamed) && family == FallbackFontFamily())
        m_defaultFont = m_fontNumbers.next();
    else
        m_defaultFont = fontNumber(family.isEmpty() ? FallbackFontFamily() : family);
    const double points = font.pointSizeF();
    if (points > 0 && std::lround(points * 2) != 24)
        m_defaultHalfPoints = int(std::clamp<long>(std::lround(points * 2), 1, 3276));
    m_defaultTab = root.intProperty(DefaultTabTwips);
}

int DocumentHead::fontOf(const QTextCharFormat &format)
{
    const QString family = familyOf(format);
    if (family.isEmpty())
        return -1;
    return fontNumber(family);
}

int DocumentHead::westernFontOf(const QTextCharFormat &format)
{
    if (!format.boolProperty(DoubleByteRun))
        return -1;
    const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    if (families.size() != 2 || families[1].isEmpty())
        return -1; // the run's font was chosen again since
    return fontNumber(families[1]);
}

int DocumentHead::fontNumber(const QString &family)
{
    const auto it = m_fontIndex.constFind(family);
    if (it != m_fontIndex.cend())
        return m_fonts[std::size_t(*it)].number;
    const int number = m_fontNumbers.next();
    m_fonts.push_back({number, 0, family, symbolFont(family, 0)});
    m_fontIndex.insert(family, int(m_fonts.size() - 1));
    m_numberIndex.insert(number, int(m_fonts.size() - 1));
    return number;
}

const FontEntry *DocumentHead::font(int number) const
{
    if (number < 0)
        number = m_defaultFont;
    const auto it = m_numberIndex.constFind(number);
    return it == m_numberIndex.cend() ? nullptr : &m_fonts[std::size_t(*it)];
}

int DocumentHead::colorOf(const QTextCharFormat &format, QTextFormat::Property property)
{
    if (!format.hasProperty(property))
        return 0;
    const QBrush brush = format.brushProperty(property);
    if (brush.style() == Qt::NoBrush)
        return 0;
    const QRgb rgb = brush.color().rgb() | 0xFF000000u;
    const auto it = m_colorIndex.constFind(rgb);
    if (it != m_colorIndex.cend())
        return *it;
    m_colors.append(rgb);
    const int index = int(m_colors.size()); // 0 is the automatic colour
    m_colorIndex.insert(rgb, index);
    return index;
}

void DocumentHead::writeFonts(Emitter &out) const
{
    out.openGroup();
    out.word("\\fonttbl");
    for (const FontEntry &font : m_fonts) {
        out.openGroup();
        out.word("\\f", font.number);
        out.word("\\fnil");
        out.word("\\fcharset", font.charset);
        out.delimit();
        // Names are plain text: a symbol font's name is not in its symbols.
        QString name = font.name;
        name.remove(u';');
        out.unbrokenText(name, {SymbolFont::None, font.charset > 1 || !m_codePageBytes});
        out.raw(";}");
    }
    out.closeGroup();
    out.newline();
}

// A table to a line.
QByteArray DocumentHead::write() const
{
    Emitter out(Emitter::Lines::AsWritten);
    out.openGroup();
    out.word("\\rtf", 1);
    out.word("\\ansi");
    out.word("\\ansicpg", m_codePage);
    out.word("\\deff", m_defaultFont);
    out.word("\\uc", 1);
    if (m_defaultTab > 0)
        out.word("\\deftab", m_defaultTab);
    out.raw("\n");
    // No table at all when no font is named: an empty one makes readers
    // name the default font by its number.
    if (!m_fonts.empty())
        writeFonts(out);
    out.openGroup();
    out.word("\\colortbl");
    out.raw(";");
    for (QRgb rgb : m_colors) {
        if (rgb) {
            out.word("\\red", qRed(rgb));
            out.word("\\green", qGreen(rgb));
            out.word("\\blue", qBlue(rgb));
        }
        out.raw(";");
    }
    out.closeGroup();
    out.newline();
    if (!m_documentGroups.isEmpty()) {
        out.raw(m_documentGroups);
        out.newline();
    }
    // The page before the section: the section's own words win over it.
    if (!m_pageFormat.isEmpty()) {
        out.raw(m_pageFormat);
        out.newline();
    }
    if (!m_sectionFormat.isEmpty()) {
        out.word("\\sectd");
        out.raw(m_sectionFormat);
        out.newline();
    }
    return out.take();
}

} // namespace plinder::rtf
