// What the document cannot show, kept as RTF where it was read.

#include "rtf/reader/RtfDocumentBuilder.h"

#include "rtf/PageSetup.h"
#include "rtf/RtfKept.h"
#include "rtf/reader/RtfPicture.h"

#include <QTextFrame>
#include <QTextFrameFormat>
#include <QTextImageFormat>
#include <QUrl>

namespace plinder::rtf {
namespace {

// Appends bytes, 8-bit ones as hex escapes.
void appendSevenBit(QByteArray &out, const unsigned char *begin, const unsigned char *end)
{
    for (const unsigned char *p = begin; p < end; ++p) {
        if (*p >= 0x80) {
            const char esc[4] = {'\\', '\'', HexDigits[*p >> 4], HexDigits[*p & 15]};
            out.append(esc, 4);
        } else {
            out.append(char(*p));
        }
    }
}

// Kept bytes as 7-bit RTF: 8-bit bytes as hex escapes, \bin data as hex
// digits (the form pictures and objects also take).
QByteArray sevenBit(QByteArrayView raw)
{
    QByteArray out;
    out.reserve(raw.size());
    const auto *const end = reinterpret_cast<const unsigned char *>(raw.data() + raw.size());
    auto copied = reinterpret_cast<const unsigned char *>(raw.data());
    Lexer lexer(raw);
    Token token;
    qsizetype wordEnd = -1; // where the last control word written ends without its space
    while (lexer.next(token)) {
        appendSevenBit(out, copied, token.begin); // line ends between tokens
        copied = token.end;
        if (token.type == Token::Type::ControlSymbol && token.symbol >= 0x80)
            continue; // a backslash before an 8-bit byte stands for nothing
        if (token.type != Token::Type::Binary || token.param < 0) {
            appendSevenBit(out, token.begin, token.end);
            if (token.type == Token::Type::ControlWord && token.end[-1] != ' ')
                wordEnd = out.size();
            continue;
        }
        // Data in a group of its own, {\bin...}, loses the group: hex digits
        // there would be read as text.
        if (out.endsWith('{') && token.end < end && *token.end == '}') {
            out.chop(1);
            Token brace;
            lexer.next(brace);
            copied = brace.end;
        }
        // Hex digits right after a control word would read as its parameter.
        if (out.size() == wordEnd)
            out.append(' ');
        for (const unsigned char *p = token.end - token.value; p < token.end; ++p)
            out.append(HexDigits[*p >> 4]).append(HexDigits[*p & 15]);
    }
    appendSevenBit(out, copied, end); // a backslash at the very end
    return out;
}

// Kept bytes without what would set the document's own tables and code page
// again when the copy is read: the reader has taken those into the tables
// that the writer puts at the head, and a second setting in the middle of
// the copy would make the text after it read back in other fonts.
QByteArray withoutDocumentSettings(QByteArrayView raw)
{
    QByteArray out;
    out.reserve(raw.size());
    const char *const begin = raw.data();
    Lexer lexer(begin, begin + raw.size());
    Token token;
    auto kept = reinterpret_cast<const unsigned char *>(begin); // copied up to here
    auto drop = [&] { kept = lexer.position(); };
    // Where the last copied control word ended with no delimiter: a word
    // dropped right after it must leave a space, or the two words around it
    // would join into another word (\ht\ansi0mltag).
    const unsigned char *bareWordEnd = nullptr;
    // Whether the last token kept opened a group: the brace before a word
    // may be an escaped one (\{\colortbl).
    bool afterGroupOpen = false;
    while (lexer.next(token)) {
        if (token.type == Token::Type::ControlWord) {
            const std::string_view &word = token.word;
            const bool opensGroup =
                afterGroupOpen && (token.begin > kept ? token.begin[-1] == '{' : out.endsWith('{'));
            if ((word == "fonttbl" || word == "colortbl") && opensGroup) {
                // The whole table group goes, its opening brace too.
                out.append(reinterpret_cast<const char *>(kept), token.begin - kept);
                out.chop(1);
                if (bareWordEnd == token.begin - 1)
                    out.append(' ');
                lexer.skipGroup();
                lexer.next(token); // its closing brace
                drop();
                afterGroupOpen = false;
                continue;
            }
            if (word == "deff" || word == "ansicpg" || word == "ansi" || word == "mac" || word == "pc"
                || word == "pca") {
                out.append(reinterpret_cast<const char *>(kept), token.begin - kept);
                if (bareWordEnd == token.begin)
                    out.append(' ');
                drop();
                continue;
            }
        }
        afterGroupOpen = token.type == Token::Type::GroupOpen;
        if (token.type == Token::Type::ControlWord)
            bareWordEnd = lexer.position()[-1] != ' ' ? lexer.position() : nullptr;
        else if (token.type != Token::Type::GroupOpen) // a table's brace is dropped with it
            bareWordEnd = nullptr;
    }
    out.append(reinterpret_cast<const char *>(kept), begin + raw.size() - reinterpret_cast<const char *>(kept));
    return out;
}

// The name a bookmark group gives: what follows its word, braces and the
// spaces around it dropped.
QString bookmarkName(const QByteArray &rtf)
{
    Lexer lexer(rtf);
    Token token;
    if (!lexer.nextWord(token, "bkmkstart"))
        return QString();
    const char *name = token.word.data() + token.word.size();
    return QString::fromLatin1(name, rtf.constData() + rtf.size() - name).remove(u'}').trimmed();
}

} // namespace

// A group can be kept whole when it is not the root and nothing of it went
// into the text yet, shown or hidden.
bool DocumentBuilder::canKeep(const State &st) const
{
    return st.groupStart && m_stack.size() > 2 && m_overflow == 0 && st.openMark == builtText()
        && st.hiddenMark == m_hidden.size() && st.markCount == m_marks;
}

// A kept group has closed (m_position is past its brace): its bytes go where
// they belong.
void DocumentBuilder::keepGroup(const State &closing)
{
    if (!closing.groupStart)
        return;
    const QByteArrayView bytes(closing.groupStart, m_position - closing.groupStart);
    State &parent = m_stack.back();
    switch (closing.keep) {
    case Keep::Place:
        if (parent.dest == Dest::Body) {
            QByteArray rtf = sevenBit(withoutDocumentSettings(bytes));
            if (keptWithParagraph(rtf))
                keepParagraphGroup(rtf);
            else
                insertKept(std::move(rtf));
        }
        break;
    case Keep::Document:
        m_documentGroups += sevenBit(bytes);
        m_listDefinitions.read(bytes);
        break;
    case Keep::FieldInstruction:
        if (parent.isField) {
            m_fieldInstructions.push_back(sevenBit(bytes));
            // Found once here: a walk out at each run would be quadratic in
            // how deep fields nest.
            const std::int32_t own = std::int32_t(m_fieldInstructions.size() - 1);
            const std::int32_t outer = parent.field;
            QString target = HyperlinkTarget(m_fieldInstructions.back());
            m_links.push_back(!target.isEmpty() ? own : outer >= 0 ? m_links[std::size_t(outer)] : -1);
            m_linkTargets.push_back(std::move(target));
            m_fieldParents.push_back(outer);
            m_fieldDepths.push_back(outer >= 0 ? std::uint8_t(m_fieldDepths[std::size_t(outer)] + 1) : 0);
            parent.field = own;
        }
        break;
    case Keep::LegacyNumbering:
        parent.para.legacy = std::int8_t(LegacyNumberKind(bytes));
        parent.para.list = -1;
        break;
    case Keep::None: break;
    }
    // A field that showed nothing (no result, or an empty one) is kept whole;
    // one whose result ended a paragraph or cell showed that mark.
    if (closing.isField && closing.openMark == builtText() && closing.markCount == m_marks
        && parent.dest == Dest::Body) {
        // Its hidden result goes with it, not beside it.
        if (m_hidden.size() > closing.hiddenMark)
            m_hidden.truncate(closing.hiddenMark);
        insertKept(sevenBit(withoutDocumentSettings(bytes)));
    }
}

// Hidden text so far, as a group of its own.
void DocumentBuilder::flushHidden()
{
    QByteArray rtf("{\\v ");
    for (QChar c : std::as_const(m_hidden)) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            rtf.append('\\').append(char(u));
        } else if (u >= 0x20 && u < 0x7F) {
            rtf.append(char(u));
        } else if (u == u'\t') {
            rtf.append("\\tab ");
        } else {
            rtf.append("\\u").append(QByteArray::number(std::int16_t(u))).append('?');
        }
    }
    rtf.append('}');
    m_hidden.clear();
    insertKept(rtf, false);
}

// One object character carrying `rtf`, in the format of the text around it.
// A group kept where text is hidden is hidden when read again.
void DocumentBuilder::insertKept(QByteArray rtf, bool hiddenToo)
{
    if (afterRoot())
        return;
    State &st = m_stack.back();
    if (hiddenToo && st.chars.hidden)
        rtf = "{\\v " + rtf + '}';
    const bool hidden = st.chars.hidden;
    st.chars.hidden = false;
    prepareBody(st);
    st.chars.hidden = hidden;
    flushRun();
    reserveText(1);
    QTextCharFormat f = format(m_runKey);
    const QString kind = KeptKind(rtf);
    Picture picture;
    if (kind == QLatin1String("pict") || kind == QLatin1String("shppict"))
        picture = ReadPicture(rtf, m_pictures);
    if (!picture.image.isNull()) {
        QTextImageFormat imageFormat;
        imageFormat.merge(f);
        const QString name = QStringLiteral("rtf-image:%1").arg(++m_images);
        m_document.addResource(QTextDocument::ImageResource, QUrl(name), picture.image);
        imageFormat.setName(name);
        imageFormat.setWidth(picture.size.width());
        imageFormat.setHeight(picture.size.height());
        f = imageFormat;
    } else if (picture.pixels.isValid()) {
        f.setObjectType(PictureNotShownType);
        f.setProperty(QTextFormat::ImageWidth, picture.size.width());
        f.setProperty(QTextFormat::ImageHeight, picture.size.height());
        f.setProperty(PicturePixels, picture.pixels);
    } else {
        f.setObjectType(KeptObjectType);
    }
    f.setProperty(KeptRtf, rtf);
    if (kind == QLatin1String("bkmkstart")) {
        f.setAnchor(true);
        f.setAnchorNames({bookmarkName(rtf)});
    }
    SetContentDigest(f);
    m_cursor.insertText(QString(QChar(0xFFFC)), f);
    ++m_built;
    m_runKey = FormatKey();
}

// What the kept groups refer to by number goes with the document, so that
// the writer gives them the same numbers.
void DocumentBuilder::keepDocumentTables()
{
    if (m_keepFinalParagraph)
        return; // a pasted fragment brings its text only
    QTextFrameFormat root = m_document.rootFrame()->frameFormat();
    QStringList fonts;
    for (auto it = m_fonts.cbegin(); it != m_fonts.cend(); ++it)
        fonts.append(QStringLiteral("%1 %2 %3").arg(it.key()).arg(it->charset).arg(it->family));
    fonts.sort();
    QStringList colors;
    for (const QColor &c : m_colors)
        colors.append(c.isValid() ? c.name() : QString());
    root.setProperty(DocumentFonts, fonts);
    root.setProperty(DocumentColors, colors);
    root.setProperty(DocumentCodePage, m_documentCodePage);
    if (!m_documentGroups.isEmpty())
        root.setProperty(DocumentGroups, m_documentGroups);
    QByteArray section;
    for (const auto &[word, rtf] : m_sectionFormat)
        section += rtf;
    if (!section.isEmpty())
        root.setProperty(SectionFormat, section);
    QByteArray page;
    for (const auto &[word, rtf] : m_pageFormat)
        page += rtf;
    if (!page.isEmpty())
        root.setProperty(DocumentPageFormat, page);
    m_document.rootFrame()->setFrameFormat(root);
}

} // namespace plinder::rtf
