#include "rtf/writer/RtfParagraphWriter.h"

#include "rtf/CharAttributes.h"
#include "rtf/RtfKept.h"
#include "rtf/RtfLexer.h"
#include "rtf/RtfParagraphLook.h"
#include "rtf/writer/RtfCharLooksWriter.h"
#include "rtf/writer/RtfEmitter.h"
#include "rtf/writer/RtfHeadWriter.h"
#include "rtf/writer/RtfKeptWriter.h"
#include "rtf/writer/RtfListWriter.h"
#include "rtf/writer/RtfTableWriter.h"

#include <QTextBlock>
#include <QTextCharFormat>

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>

namespace plinder::rtf {
namespace {

using namespace std::string_view_literals;

// RTF sizes are whole half points from half a point to 1638 points; NaN
// reads as the smallest.
int halfPoints(double points)
{
    const double v = points * 2;
    if (!(v >= 1))
        return 1;
    return v > 3276 ? 3276 : int(v + 0.5);
}

} // namespace

ParagraphWriter::ParagraphWriter(Emitter &out, DocumentHead &head, TableWriter &tables, ListWriter &lists,
                                 KeptWriter &kept, int start, int end)
    : m_out(out), m_head(head), m_tables(tables), m_lists(lists), m_kept(kept), m_start(start), m_end(end)
{
}

bool ParagraphWriter::begin(const QTextBlock &block, int position)
{
    end();
    m_tables.at(block, position);
    if (m_tables.skipParagraph())
        return false;
    m_inParagraph = true;
    m_paragraphStart = true;
    m_depth = m_tables.depth();
    m_out.word("\\pard");
    if (m_depth > 0)
        m_out.word("\\intbl");
    if (m_depth > 1)
        m_out.word("\\itap", m_depth);
    static constexpr std::string_view align[] = {{}, "\\qr", "\\qc", "\\qj"};
    const ParagraphState &format = paragraphFor(block);
    if (!format.words.isEmpty())
        m_out.word(std::string_view(format.words.constData(), std::size_t(format.words.size())));
    m_out.raw(format.groups);
    if (format.align)
        m_out.word(align[format.align]);
    else if (m_head.defaultStyleAligned())
        m_out.word("\\ql");
    // The number or bullet goes in the font of the text before it.
    if (format.list)
        m_lists.item(*format.list, {m_state.symbol, m_state.unicodeOnly});
    // After the list: readers give a list item its level's indents when
    // they meet \ls, over those before it.
    if (!format.look.isEmpty())
        writeLook(format.look);
    // The paragraph mark: only when it lies inside the range.
    const int mark = position + block.length() - 1;
    m_pendingPar = mark >= m_start && mark < m_end;
    return true;
}

void ParagraphWriter::end()
{
    closeFields(0);
    if (!m_inParagraph)
        return;
    m_inParagraph = false;
    if (m_pendingPar) {
        // A raised or lowered paragraph mark makes LibreOffice drop the
        // paragraph's text: the mark goes on the baseline.
        CharLooks onBaseline = m_state.looks;
        onBaseline.set(CharLooks::Super, false);
        onBaseline.set(CharLooks::Sub, false);
        onBaseline.offset = 0;
        WriteCharLooks(m_out, m_state.looks, onBaseline);
        m_state.looks = onBaseline;
        if (m_tables.emptyLastInCell())
            m_out.word("\\par");
        m_out.word(!m_tables.endsCell() ? "\\par"sv : m_depth > 1 ? "\\nestcell"sv : "\\cell"sv);
        m_out.newline();
        m_tables.afterMark();
    }
}

bool ParagraphWriter::bare(const QTextBlock &block)
{
    const ParagraphState &s = paragraphFor(block);
    return !s.align && !s.list && s.look.isEmpty() && s.words.isEmpty() && s.groups.isEmpty();
}

// The paragraph state of a block's format, worked out once per format.
const ParagraphWriter::ParagraphState &ParagraphWriter::paragraphFor(const QTextBlock &block)
{
    const int index = block.blockFormatIndex();
    if (const ParagraphState *known = m_paragraphs.find(index))
        return *known;
    const QTextBlockFormat format = block.blockFormat();
    ParagraphState s;
    s.align = int(AlignmentOf(format.alignment()));
    s.look = ParagraphLookWords(format);
    if (format.objectIndex() >= 0)
        s.list = block.textList();
    s.words = format.property(KeptParagraphWords).toByteArray();
    s.groups = format.property(ParagraphGroups).toByteArray();
    return m_paragraphs.store(index, s);
}

// The words of a paragraph's look, each through the emitter, which ends
// the last one before the text.
void ParagraphWriter::writeLook(const QByteArray &words)
{
    Lexer lexer(words);
    Token token;
    std::string word;
    while (lexer.next(token)) {
        if (token.type != Token::Type::ControlWord)
            continue;
        word.assign(1, '\\');
        word += token.word;
        if (token.hasParam)
            m_out.word(word, int(std::clamp<std::int64_t>(token.param, INT_MIN, INT_MAX)));
        else
            m_out.word(word);
    }
}

// The character state of a format, worked out once per format: fonts
// and colours get their table numbers on first sight.
const ParagraphWriter::RunFormat &ParagraphWriter::formatFor(const QTextFragment &fragment)
{
    const int index = fragment.charFormatIndex();
    if (const RunFormat *known = m_formats.find(index))
        return *known;
    const QTextCharFormat f = fragment.charFormat();
    RunFormat run;
    CharState &s = run.state;
    s.font = m_head.fontOf(f);
    if (s.font >= 0)
        s.western = m_head.westernFontOf(f);
    s.halfPoints =
        f.hasProperty(QTextFormat::FontPointSize) ? halfPoints(f.fontPointSize()) : m_head.defaultHalfPoints();
    s.fg = m_head.colorOf(f, QTextFormat::ForegroundBrush);
    s.bg = m_head.colorOf(f, QTextFormat::BackgroundBrush);
    s.bold = IsBold(f);
    s.italic = IsItalic(f);
    s.underline = IsUnderlined(f);
    s.looks = CharLooksOf(f);
    s.object = f.isImageFormat() || f.objectType() != QTextFormat::NoObject;
    const FontEntry *font = m_head.font(s.font);
    // Fonts of a character set other than ANSI take no code-page bytes.
    s.unicodeOnly = !m_head.codePageBytes() || (font && font->charset > 1);
    s.symbol = font ? font->symbol : SymbolFont::None;
    s.words = f.property(KeptWords).toByteArray();
    if (s.object)
        run.kept = KeptRtfOf(f);
    run.fields = m_kept.fieldsOf(f);
    if (index < 0) {
        m_scratch = std::move(run);
        return m_scratch;
    }
    return m_formats.store(index, std::move(run));
}

// The formatting inside a field ends with it.
void ParagraphWriter::closeFields(qsizetype keep)
{
    while (m_kept.openFields() > keep) {
        m_kept.closeField();
        m_state = m_outsideFields.back();
        m_outsideFields.pop_back();
    }
}

namespace {

// Whether `now` is `before` with words added: `\\ab` does not add to `\\a`.
bool ExtendsWords(const QByteArray &now, const QByteArray &before)
{
    return now.startsWith(before)
        && (before.isEmpty() || now.size() == before.size() || now.at(before.size()) == '\\');
}

} // namespace

void ParagraphWriter::run(const QTextFragment &fragment, const QString &paragraphText, int offset, int length,
                          int position)
{
    const RunFormat &format = formatFor(fragment);
    if (!format.fields.isEmpty() || m_kept.openFields() > 0) {
        const qsizetype same = m_kept.sharedFields(format.fields);
        closeFields(same);
        for (qsizetype i = same; i < format.fields.size(); ++i) {
            m_outsideFields.push_back(m_state);
            m_kept.openField(format.fields[i]);
        }
    }
    const CharState &s = format.state;
    // Unknown words can only be ended all at once.
    // So does a double-byte run's character class, which its fonts set.
    if ((s.font < 0 && m_state.font >= 0) || (s.halfPoints == 0 && m_state.halfPoints != 0)
        || !ExtendsWords(s.words, m_state.words) || (m_state.western >= 0 && s.western != m_state.western)) {
        m_out.word("\\plain");
        m_state = CharState();
    }
    if (s.western >= 0 && (s.font != m_state.font || s.western != m_state.western)) {
        m_out.word("\\loch");
        m_out.word("\\f", s.western);
        m_out.word("\\dbch");
        m_out.word("\\f", s.font);
    } else if (s.font != m_state.font) {
        m_out.word("\\f", s.font);
    }
    if (s.halfPoints != m_state.halfPoints)
        m_out.word("\\fs", s.halfPoints);
    if (s.fg != m_state.fg)
        m_out.word("\\cf", s.fg);
    if (s.bg != m_state.bg)
        m_out.word("\\highlight", s.bg);
    if (s.bold != m_state.bold)
        m_out.word(s.bold ? "\\b"sv : "\\b0"sv);
    if (s.italic != m_state.italic)
        m_out.word(s.italic ? "\\i"sv : "\\i0"sv);
    if (s.underline != m_state.underline)
        m_out.word(s.underline ? "\\ul"sv : "\\ulnone"sv);
    WriteCharLooks(m_out, m_state.looks, s.looks);
    if (s.words.size() > m_state.words.size()) {
        // A reader takes unknown words right after \pard for the paragraph's:
        // a run's come after one of its own formatting words.
        const bool formatted = s.font != m_state.font || s.halfPoints != m_state.halfPoints || s.fg != m_state.fg
            || s.bg != m_state.bg || s.bold != m_state.bold || s.italic != m_state.italic
            || s.underline != m_state.underline;
        if (m_paragraphStart && !formatted)
            m_out.word(s.bold ? "\\b"sv : "\\b0"sv);
        m_out.word(std::string_view(s.words.constData() + m_state.words.size(),
                                    std::size_t(s.words.size() - m_state.words.size())));
    }
    m_paragraphStart = false;
    m_state = s;

    const int from = std::max(position, m_start) - position;
    const int to = std::min(position + length, m_end) - position;
    // The paragraph's text from the fragment on, which the emitter may read.
    const char16_t *chars = reinterpret_cast<const char16_t *>(paragraphText.constData()) + offset;
    const int available = int(paragraphText.size()) - offset;
    const TextEncoding encoding{s.symbol, s.unicodeOnly};
    if (s.object)
        m_kept.objectText(chars, from, to, available, format.kept, encoding);
    else
        m_out.text(chars, from, to, available, encoding);
}

} // namespace plinder::rtf
