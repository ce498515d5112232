#include "rtf/reader/RtfDocumentBuilder.h"

#include "rtf/CharAttributes.h"
#include "rtf/CodePage.h"
#include "rtf/DoubleByteFonts.h"
#include "rtf/FontNames.h"
#include "rtf/RtfKept.h"

#include <QFont>
#include <QTextFrame>
#include <QTextList>

namespace plinder::rtf {

std::size_t DocumentBuilder::FormatKeyHash::operator()(const FormatKey &k) const
{
    const std::uint64_t a = std::uint64_t(std::uint32_t(k.dense)) << 32 | k.fg;
    const std::uint64_t b = std::uint64_t(k.bg) << 24 | std::uint64_t(k.size) << 8 | k.flags
        | ((std::uint64_t(std::uint32_t(k.field)) << 40) ^ (std::uint64_t(std::uint32_t(k.words)) << 20));
    return std::hash<std::uint64_t>()(a * 0x9E3779B97F4A7C15ULL ^ b ^ k.looks.hash()
                                      ^ std::uint64_t(std::uint32_t(k.western)) << 48);
}

DocumentBuilder::DocumentBuilder(QTextDocument &document, bool keepFinalParagraph, qsizetype maxText,
                                 qsizetype maxBlocks)
    : m_document(document), m_cursor(&document), m_keepFinalParagraph(keepFinalParagraph), m_maxText(maxText),
      m_maxBlocks(maxBlocks)
{
    // Left is no alignment at all: the default every peer reads as left.
    for (const ParagraphAlignment a :
         {ParagraphAlignment::Right, ParagraphAlignment::Center, ParagraphAlignment::Justify})
        m_blockFormats[int(a)].setAlignment(QtAlignment(a));
    m_stack.reserve(64);
    m_stack.emplace_back();
    m_run.reserve(4096);
}

DocumentBuilder::~DocumentBuilder() = default;

void DocumentBuilder::build(Lexer &lexer)
{
    // One edit block for the whole build: the cursor then skips its
    // per-insert layout work, and the document reports one change.
    struct EditBlock {
        QTextCursor cursor; // a copy: m_cursor moves into tables being built
        explicit EditBlock(const QTextCursor &c) : cursor(c) { cursor.beginEditBlock(); }
        ~EditBlock() { cursor.endEditBlock(); }
    } editBlock(m_cursor);
    Token token;
    for (;;) {
        if (m_stack.back().dest == Dest::Skip)
            lexer.skipGroup();
        if (!lexer.next(token))
            break;
        m_position = token.end;
        switch (token.type) {
        case Token::Type::GroupOpen: openGroup(token.begin); break;
        case Token::Type::GroupClose: closeGroup(); break;
        case Token::Type::ControlWord: controlWord(token); break;
        case Token::Type::ControlSymbol:
            if (m_rootClosed)
                m_markupAfterRoot = true;
            controlSymbol(token.symbol);
            break;
        case Token::Type::HexByte: hexByte(token.value); break;
        case Token::Type::Binary: binary(); break;
        case Token::Type::PlainText: plainText(token.begin, token.end); break;
        case Token::Type::Byte: textByte(*token.begin); break;
        case Token::Type::End: break;
        }
    }
    finish();
}

// ---- tokens ------------------------------------------------------------

void DocumentBuilder::plainText(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        const State &st = m_stack.back();
        if (st.dest == Dest::Body && !st.chars.hidden && m_decoder.idle() && !afterRoot()
            && !lettersAreSymbols(st)) {
            m_lastWasOpen = false;
            m_starPending = false;
            prepareBody(st);
            reserveText(end - p);
            m_run.append(QLatin1StringView(reinterpret_cast<const char *>(p), end - p));
            return;
        }
        textByte(*p++);
    }
}

void DocumentBuilder::textByte(unsigned char c)
{
    if (c < 0x20 && c != '\t')
        return; // raw control bytes are not text
    m_lastWasOpen = false;
    m_starPending = false;
    if (m_decoder.skipFallback())
        return;
    if (c == '\t')
        character(u'\t');
    else
        byte(c);
}

void DocumentBuilder::controlWord(const Token &token)
{
    if (m_rootClosed)
        m_markupAfterRoot = true;
    const bool star = m_starPending;
    const bool starAtOpen = m_starAtOpen;
    m_starPending = false;
    m_lastWasOpen = false;
    if (!(star && starAtOpen) && tableLookWord(token))
        return;
    const Keyword *keyword = token.word.size() <= 32 ? FindKeyword(token.word) : nullptr;
    if (!keyword || keyword->kind != KeywordKind::Paragraph)
        m_borderOpen = false; // the border words after a paragraph's border are over
    if (!keyword) {
        // The \* rule: an unknown destination is skipped whole.
        if (star && starAtOpen) {
            const Dest before = beginDestination();
            State &st = m_stack.back();
            if (st.dest == Dest::Body && canKeep(st))
                st.keep = Keep::Place;
            st.dest = Dest::Skip;
            endDestination(before);
        } else if (!star) {
            keepWord(token);
        }
        return;
    }
    knownWord(*keyword);
    switch (keyword->kind) {
    case KeywordKind::Flag: flag(Flag(keyword->id), !token.hasParam || token.param != 0); break;
    case KeywordKind::Value: value(Value(keyword->id), token.hasParam, token.param); break;
    case KeywordKind::Destination: {
        const Dest before = beginDestination();
        destination(Destination(keyword->id));
        endDestination(before);
        break;
    }
    case KeywordKind::Symbol: symbol(Symbol(keyword->id), keyword->character); break;
    case KeywordKind::Section: section(SectionWord(keyword->id), token); break;
    case KeywordKind::Paragraph: paragraphWord(ParagraphWord(keyword->id), token); break;
    case KeywordKind::CharLook: charLook(CharLook(keyword->id), token.hasParam, token.param); break;
    case KeywordKind::Ignored: break;
    }
}

void DocumentBuilder::hexByte(int value)
{
    if (m_rootClosed)
        m_markupAfterRoot = true;
    m_starPending = false;
    m_lastWasOpen = false;
    if (m_decoder.skipFallback())
        return;
    if (value >= 0)
        byte((unsigned char)value);
}

// \binN data counts as one character, as a \uN fallback too.
void DocumentBuilder::binary()
{
    if (m_rootClosed)
        m_markupAfterRoot = true;
    m_starPending = false;
    m_lastWasOpen = false;
    m_decoder.skipFallback();
}

// ---- groups ------------------------------------------------------------

void DocumentBuilder::openGroup(const unsigned char *brace)
{
    m_decoder.endFallbacks();
    if (m_rootClosed)
        m_markupAfterRoot = true;
    if (m_stack.size() >= MaxDepth) {
        ++m_overflow;
        m_lastWasOpen = true;
        return;
    }
    State &parent = m_stack.back();
    const bool skipChild = parent.uprPending;
    parent.uprPending = false;
    m_stack.push_back(m_stack.back());
    State &child = m_stack.back();
    child.keep = Keep::None;
    child.isField = false;
    child.ownDest = false;
    child.openMark = builtText();
    child.hiddenMark = m_hidden.size();
    child.markCount = m_marks;
    child.groupStart = brace;
    child.chars.charClass = CharClass::None; // a group starts with no class of its own
    if (skipChild)
        child.dest = Dest::Skip; // \upr: the ANSI twin of the \ud group
    m_lastWasOpen = true;
    m_starPending = false;
}

void DocumentBuilder::closeGroup()
{
    m_decoder.endFallbacks();
    m_starPending = false;
    m_lastWasOpen = false;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.size() > 1) {
        if (m_stack.back().ownDest)
            endOwnDestination();
        if (m_stack.back().dest == Dest::FontTable)
            commitFont();
        const State closing = m_stack.back();
        m_stack.pop_back();
        if (m_stack.size() == 1 && !m_rootClosed)
            m_finalPara = closing.para;
        if (closing.keep != Keep::None || closing.isField)
            keepGroup(closing);
        if (m_stack.size() > 1)
            return;
    }
    // The root group has closed, or one brace too many: keep reading as
    // word processors do, but take bare text after it for garbage.
    m_decoder.flush();
    m_rootClosed = true;
    m_markupAfterRoot = false;
}

// Half-decoded text (a lone surrogate, a lead byte) belongs to the
// destination it was read in: a group with a destination of its own sets
// aside what the text around it left half-decoded, and what it leaves
// half-decoded itself ends with it, in its own destination. Otherwise a
// surrogate in a kept field would turn up in the text after the field, once
// more on each save.
DocumentBuilder::Dest DocumentBuilder::beginDestination()
{
    State &st = m_stack.back();
    if (st.ownDest)
        m_decoder.flush();
    return st.dest;
}

void DocumentBuilder::endDestination(Dest before)
{
    State &st = m_stack.back();
    if (st.dest == before || st.ownDest)
        return;
    st.ownDest = true;
    if (!m_decoder.nothingPending())
        m_suspended.emplace_back(m_stack.size(), m_decoder.suspend());
}

void DocumentBuilder::endOwnDestination()
{
    m_decoder.flush();
    if (!m_suspended.empty() && m_suspended.back().first == m_stack.size()) {
        m_decoder.resume(m_suspended.back().second);
        m_suspended.pop_back();
    }
}

// ---- text --------------------------------------------------------------

void DocumentBuilder::byte(unsigned char b)
{
    const State &st = m_stack.back();
    if (st.dest == Dest::Skip || st.dest == Dest::Container)
        return;
    const int codePage = codePageFor(st);
    SymbolFont symbol = SymbolFont::None;
    if (st.dest == Dest::Body) {
        if (const Font *font = currentFont(st))
            symbol = font->symbol;
    }
    m_decoder.byte(b, codePage, symbol);
}

// One UTF-16 unit of text for the current destination.
void DocumentBuilder::put(char16_t ch)
{
    State &st = m_stack.back();
    switch (st.dest) {
    case Dest::Body:
        if (afterRoot())
            return;
        if (st.chars.hidden) {
            // Hidden text is kept, as one group, where it stands.
            if (ch != u'\r' && ch != u'\n' && ch != 0x2029) {
                reserveText(m_hidden.size() + 1);
                m_hidden.append(QChar(ch));
            }
            return;
        }
        // U+0000 stays: it comes only from \'00 or \u0 (raw control bytes
        // are dropped before), and a plain-text file may hold it.
        if (ch == u'\r' || ch == u'\n')
            return;
        if (ch == 0x2029) {
            paragraph();
            return;
        }
        if (ch == 0xFDD0 || ch == 0xFDD1)
            ch = ReplacementCharacter; // frame marks of the document model
        prepareBody(st);
        m_run.append(QChar(ch));
        break;
    case Dest::FontTable:
        if (ch == u';')
            commitFont();
        else if (m_fontDef.open)
            m_fontDef.name.append(QChar(ch));
        break;
    case Dest::ColorTable:
        if (ch == u';')
            commitColor();
        break;
    default: break;
    }
}

void DocumentBuilder::setDocumentCodePage(int number)
{
    m_documentCodePage = number;
    ++m_fontGeneration;
}

void DocumentBuilder::commitFont()
{
    if (!m_fontDef.open)
        return;
    m_fontDef.open = false;
    Font font;
    font.family = m_fontDef.name.trimmed();
    if (m_fontDef.cpg > 0 && CodePage::isKnown(m_fontDef.cpg))
        font.codePage = m_fontDef.cpg;
    else if (m_fontDef.charset >= 0)
        font.codePage = CodePage::forCharset(m_fontDef.charset);
    font.symbol = SymbolFontOf(reinterpret_cast<const char16_t *>(font.family.constData()),
                               int(font.family.size()), m_fontDef.charset);
    font.charset = m_fontDef.charset < 0 ? 0 : m_fontDef.charset;
    const auto existing = m_fonts.constFind(m_fontDef.number);
    if (existing != m_fonts.cend() && existing->family == font.family) {
        font.dense = existing->dense;
    } else {
        font.dense = int(m_families.size());
        m_families.push_back(font.family);
        m_shownFamilies.push_back(ShownFontFamilies(font.family));
    }
    m_fonts.insert(m_fontDef.number, font);
    m_fontDef.name.clear();
    ++m_fontGeneration;
}

void DocumentBuilder::commitColor()
{
    m_colors.push_back(m_colorSet ? m_color : QColor());
    m_color = QColor(0, 0, 0);
    m_colorSet = false;
}

void DocumentBuilder::lookUpFont(int number)
{
    m_cachedFontNumber = number;
    m_cachedGeneration = m_fontGeneration;
    const auto it = m_fonts.constFind(number);
    m_cachedFont = it == m_fonts.cend() ? nullptr : &*it;
    m_cachedCodePage = m_cachedFont && m_cachedFont->codePage ? m_cachedFont->codePage : m_documentCodePage;
}

// The font a run shows in: mostly the one that decodes it.
const DocumentBuilder::Font *DocumentBuilder::shownFont(const State &st, std::int32_t number)
{
    if (number == st.chars.font)
        return currentFont(st);
    const auto it = m_fonts.constFind(number);
    return it == m_fonts.cend() ? nullptr : &*it;
}

// In Symbol and Wingdings even plain letters are other characters.
bool DocumentBuilder::lettersAreSymbols(const State &st)
{
    const Font *font = currentFont(st);
    return font && (font->symbol == SymbolFont::Symbol || font->symbol == SymbolFont::Wingdings);
}

int DocumentBuilder::codePageFor(const State &st)
{
    if (st.dest == Dest::FontTable) {
        if (m_fontDef.cpg > 0 && CodePage::isKnown(m_fontDef.cpg))
            return m_fontDef.cpg;
        const int cp = m_fontDef.charset >= 0 ? CodePage::forCharset(m_fontDef.charset) : 0;
        return cp ? cp : m_documentCodePage;
    }
    currentFont(st);
    return m_cachedCodePage;
}

// ---- paragraphs and runs -------------------------------------------------

DocumentBuilder::FormatKey DocumentBuilder::formatKey(const State &st)
{
    // Text in no chosen font shows in the document's default font, which
    // finish() sets to the \deff font.
    const std::int32_t shown = st.chars.shownFont();
    const Font *font = shown < 0 ? nullptr : shownFont(st, shown);
    // Double-byte text in its East Asian font keeps the Latin font beside it.
    std::int32_t western = -1;
    if (font && st.chars.charClass == CharClass::DoubleByte && st.chars.asian != CharProps::NoFont
        && st.chars.western >= 0) {
        if (const Font *latin = shownFont(st, st.chars.western); latin && latin->dense != font->dense)
            western = latin->dense;
    }
    return FormatKey{font ? font->dense : -1, st.chars.fg, st.chars.bg, st.chars.size,
                     std::uint8_t(st.chars.bold | st.chars.italic << 1 | st.chars.underline << 2), st.field,
                     st.chars.looks, st.chars.words, western};
}

const QTextCharFormat &DocumentBuilder::format(const FormatKey &key)
{
    if (key == m_lastKey)
        return *m_lastFormat;
    auto it = m_formats.find(key);
    if (it == m_formats.end()) {
        QTextCharFormat f;
        const std::size_t dense = std::size_t(key.dense);
        if (key.dense >= 0 && dense < m_families.size() && !m_families[dense].isEmpty()) {
            const std::size_t western = std::size_t(key.western);
            if (key.western >= 0 && western < m_families.size() && !m_families[western].isEmpty()) {
                f.setFontFamilies(QStringList{m_families[dense], m_families[western]});
                f.setProperty(DoubleByteRun, true);
            } else {
                f.setFontFamilies(m_shownFamilies[dense]);
            }
        }
        if (key.size > 0)
            f.setFontPointSize(key.size / 2.0);
        if (key.fg > 0 && key.fg < m_colors.size() && m_colors[key.fg].isValid())
            f.setForeground(m_colors[key.fg]);
        if (key.bg > 0 && key.bg < m_colors.size() && m_colors[key.bg].isValid())
            f.setBackground(m_colors[key.bg]);
        if (key.flags & 1)
            f.setFontWeight(QFont::Bold);
        if (key.flags & 2)
            f.setFontItalic(true);
        ApplyCharLooks(f, key.looks);
        if (key.flags & 4) {
            f.setFontUnderline(true);
            f.clearProperty(RevisionUnderline);
        }
        if (key.field >= 0 && std::size_t(key.field) < m_fieldInstructions.size()) {
            const QByteArray &instruction = m_fieldInstructions[std::size_t(key.field)];
            f.setProperty(FieldInstruction, instruction);
            if (std::int32_t outer = m_fieldParents[std::size_t(key.field)]; outer >= 0) {
                QByteArrayList fields;
                for (; outer >= 0; outer = m_fieldParents[std::size_t(outer)])
                    fields.prepend(m_fieldInstructions[std::size_t(outer)]);
                f.setProperty(OuterFields, QVariant::fromValue(fields));
            }
            // A field in a link's result is part of the link.
            const std::int32_t link = m_links[std::size_t(key.field)];
            const QString &target = link < 0 ? QString() : m_linkTargets[std::size_t(link)];
            if (!target.isEmpty()) {
                f.setAnchor(true);
                f.setAnchorHref(target);
            }
        }
        if (key.words >= 0) {
            if (const QByteArray &words = wordsText(key.words); !words.isEmpty())
                f.setProperty(KeptWords, words);
        }
        SetContentDigest(f);
        it = m_formats.emplace(key, f).first;
    }
    m_lastKey = key;
    m_lastFormat = &it->second;
    return it->second;
}

// The format text typed next to a run takes: that of the run, outside any
// field it is the result of.
QTextCharFormat DocumentBuilder::typingFormat(FormatKey key)
{
    key.field = -1;
    return format(key);
}

void DocumentBuilder::flushRun()
{
    if (!m_run.isEmpty()) {
        // Text typed at the start of a paragraph takes its block's format:
        // that of the paragraph's first run.
        if (m_cursor.atBlockStart()) {
            const QTextCharFormat typing = typingFormat(m_runKey);
            if (m_cursor.blockCharFormat() != typing)
                m_cursor.setBlockCharFormat(typing);
        }
        m_cursor.insertText(m_run, format(m_runKey));
        m_built += m_run.size();
        m_run.resize(0);
    }
}

void DocumentBuilder::newBlock(const State &st)
{
    flushRun();
    reserveText(1);
    reserveBlocks(1);
    m_cursor.insertBlock(m_blockFormats[st.para.align], typingFormat(formatKey(st)));
    ++m_built;
    if (m_table)
        ++m_table->block;
    m_blockAlign = st.para.align;
    m_blockLook = 0;
    m_blockHasText = false;
    m_needBlock = false;
    m_textParaWords = -1;
}

// Before body text: the paragraph it opens, its format, and the tabs of the
// table cells before it.
void DocumentBuilder::prepareBody(const State &st)
{
    if (!m_hidden.isEmpty())
        flushHidden();
    if (const int depth = tableDepth(st); depth != openTables())
        syncTables(depth, false, false);
    if (m_needBlock)
        newBlock(st);
    reserveText(1);
    const FormatKey key = formatKey(st);
    if (key != m_runKey) {
        flushRun();
        m_runKey = key;
    }
    m_lastAlign = st.para.align;
    if (st.para.lookSerial != m_lastPara.lookSerial) {
        m_lastPara.look = st.para.look;
        m_lastPara.lookSerial = st.para.lookSerial;
    }
    if (!m_blockHasText)
        m_textParaWords = st.para.words;
    m_blockHasText = true;
}

void DocumentBuilder::paragraph()
{
    State &st = m_stack.back();
    if (st.dest != Dest::Body)
        return;
    ++m_marks;
    m_decoder.flush();
    if (afterRoot())
        return;
    if (!m_hidden.isEmpty())
        flushHidden();
    // Cells not marked as in a table belong to it until their row ends. An
    // empty paragraph opens a table in a cell, or once a row's cells are
    // defined, as the first paragraph of its first cell; a stray \intbl
    // alone makes no table.
    if (const int depth = tableDepth(st);
        depth < openTables() || (depth > openTables() && (m_table || !m_cellRights.empty())))
        syncTables(depth, false, false);
    if (m_needBlock)
        newBlock(st);
    flushRun();
    // An empty paragraph takes the format of its mark, for text typed there.
    if (m_cursor.block().length() == 1)
        m_cursor.setBlockCharFormat(typingFormat(formatKey(st)));
    alignBlock(st);
    endParagraphWords(st.para.align, st.para.words);
    joinList(st.para);
    markDeepCells(tableDepth(st), false);
    m_needBlock = true;
}

void DocumentBuilder::alignBlock(const State &st)
{
    setBlockLook(st.para.align, st.para);
}

// The paragraph being ended joins its list.
void DocumentBuilder::joinList(const ParaProps &para)
{
    if (para.list < 0 && para.legacy < 0)
        return;
    // A table's cells are built in a document of their own: lists there are
    // its own too.
    auto &lists = m_table ? m_table->lists : m_lists;
    // Old-style items of one kind make one list, apart from the \ls lists.
    const auto key = para.legacy >= 0 ? std::make_pair(-1 - para.legacy, 0)
                                      : std::make_pair(para.list, int(para.listLevel));
    if (const auto it = lists.find(key); it != lists.end()) {
        if (QTextList *list = it->second) {
            if (m_cursor.currentList() != list)
                list->add(m_cursor.block());
            return;
        }
        lists.erase(it);
    }
    QTextListFormat format;
    if (para.legacy >= 0) {
        format.setIndent(1);
        format.setStyle(ListStyle(para.legacy, 0));
    } else {
        // An \ls that the override table does not define is no list.
        const int nfc = m_listDefinitions.numberKind(para.list, para.listLevel);
        if (nfc < 0)
            return;
        format.setIndent(para.listLevel + 1);
        placeListItem(format, para.listLevel);
        format.setProperty(ListNumber, para.list);
        format.setStyle(ListStyle(nfc, para.listLevel));
    }
    lists.emplace(key, m_cursor.createList(format));
}

void DocumentBuilder::finish()
{
    // Text in no chosen font or size shows in the \deff font at 12 points,
    // RTF's defaults; with no such font, in the serif that readers fall
    // back to. Text typed where none is set takes the same.
    QFont font = m_document.defaultFont();
    const auto deff = m_fonts.constFind(m_defaultFont);
    if (deff != m_fonts.cend() && !deff->family.isEmpty()) {
        font.setFamilies(ShownFontFamilies(deff->family));
    } else {
        font.setFamilies({FallbackFontFamily()});
        font.setStyleHint(QFont::Serif);
    }
    font.setPointSizeF(DefaultPointSize);
    m_document.setDefaultFont(font);
    const bool unnamed = deff == m_fonts.cend() || deff->family.isEmpty();
    m_decoder.flush();
    if (!m_hidden.isEmpty())
        flushHidden();
    flushRun();
    while (m_table)
        exitTable();
    keepDocumentTables();
    if (unnamed) {
        QTextFrameFormat root = m_document.rootFrame()->frameFormat();
        root.setProperty(DefaultFontUnnamed, true);
        m_document.rootFrame()->setFrameFormat(root);
    }
    if (m_needBlock) {
        if (m_keepFinalParagraph)
            newBlock(m_stack.back());
    } else if (m_blockHasText) {
        // A last paragraph without a mark is an item too, also in a file
        // cut short before its closing brace.
        ParaProps last = m_rootClosed ? m_finalPara : m_stack.back().para;
        last.look = m_lastPara.look;
        last.lookSerial = m_lastPara.lookSerial;
        setBlockLook(m_lastAlign, last);
        endParagraphWords(m_lastAlign, last.words);
        joinList(last);
    }
    keepDefaultTab();
    if (!m_paragraphGroups.isEmpty())
        ++m_droppedWords; // after the last paragraph: nothing to keep them with
    if (m_droppedWords > 0)
        m_document.setProperty(DroppedWordsProperty, m_droppedWords);
}

} // namespace plinder::rtf
