/*
 * Helpers over the RTF kept on formats. SetContentDigest hashes the kept byte-array and
 * string-list properties into one int. KeptKind reads the first control word of a kept group.
 * HyperlinkTarget turns a field instruction into text with instructionText, splits that into
 * tokens with instructionTokens, and picks the URL and \l anchor after HYPERLINK.
 */
#include "rtf/RtfKept.h"

#include "rtf/RtfLexer.h"

#include <QHash>
#include <QTextCharFormat>
#include <QVariant>

namespace plinder::rtf {
namespace {

// The text of an instruction group: escapes decoded, control words dropped
// but for \l, which some writers leave unescaped.
QString instructionText(QByteArrayView rtf)
{
    QString text;
    Lexer lexer(rtf);
    Token token;
    while (lexer.next(token)) {
        switch (token.type) {
        case Token::Type::PlainText:
        case Token::Type::Byte:
            // Each byte becomes one Latin-1 character.
            text += QLatin1StringView(reinterpret_cast<const char *>(token.begin), token.end - token.begin);
            break;
        case Token::Type::HexByte:
            // A malformed escape (-1) is dropped; \'e9 becomes U+00E9.
            if (token.value >= 0)
                text += QChar(token.value);
            break;
        case Token::Type::ControlSymbol:
            // Only the escaped specials are kept; other symbols such as \~ are dropped.
            if (token.symbol == '\\' || token.symbol == '{' || token.symbol == '}')
                text += QChar(token.symbol);
            break;
        case Token::Type::ControlWord:
            // The lexer swallows the space after \l, so one is added back: `\l "top"` then
            // tokenizes as "\l" and "top".
            if (token.word == "l")
                text += QLatin1String("\\l ");
            break;
        default: break;
        }
    }
    return text;
}

QStringList instructionTokens(const QString &text)
{
    QStringList tokens;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        // Quotes are removed and spaces inside kept; an unclosed quote runs to the end of the
        // text.
        if (text[i] == u'"') {
            const qsizetype end = text.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? text.size() : end;
            tokens.append(text.mid(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && !text[i].isSpace())
            ++i;
        tokens.append(text.mid(start, i - start));
    }
    return tokens;
}

} // namespace

void SetContentDigest(QTextFormat &format)
{
    std::size_t digest = 0;
    bool any = false;
    // Each value is hashed with its property id in a fixed order, so equal bytes under different
    // properties digest differently.
    for (const int property : {int(KeptRtf), int(FieldInstruction), int(QTextFormat::FontFamilies),
                               int(QTextFormat::AnchorName), int(OuterFields), int(KeptWords),
                               int(KeptParagraphWords), int(ParagraphGroups)}) {
        const QVariant value = format.property(property);
        // Unset values and values of other types are skipped and do not count towards `any`.
        if (value.userType() == QMetaType::QByteArray)
            digest = qHashMulti(digest, property, value.toByteArray());
        else if (value.userType() == QMetaType::QStringList)
            digest = qHashMulti(digest, property, value.toStringList());
        else if (value.userType() == QMetaType::fromType<QByteArrayList>().id())
            digest = qHashMulti(digest, property, value.value<QByteArrayList>());
        else
            continue;
        any = true;
    }
    // Formats without any of these properties carry no digest at all.
    if (any)
        format.setProperty(ContentDigest, int(digest ^ (digest >> 32)));
    else
        format.clearProperty(ContentDigest);
}

QByteArray KeptRtfOf(const QTextCharFormat &format)
{
    return format.property(KeptRtf).toByteArray();
}

QString KeptKind(const QByteArray &rtf)
{
    Lexer lexer(rtf);
    Token token;
    // Braces and \* are passed over: "{\*\header ...}" gives "header".
    if (!lexer.nextWord(token))
        return QString();
    return QString::fromLatin1(token.word.data(), qsizetype(token.word.size()));
}

QString HyperlinkTarget(QByteArrayView instruction)
{
    const QStringList tokens = instructionTokens(instructionText(instruction));
    qsizetype i = 0;
    // Tokens before HYPERLINK are skipped, matched case-insensitively.
    while (i < tokens.size() && tokens[i].compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive) != 0)
        ++i;
    if (i == tokens.size())
        return QString();
    QString url;
    QString anchor;
    for (++i; i < tokens.size(); ++i) {
        if (tokens[i] == QLatin1String("\\l") && i + 1 < tokens.size()) {
            anchor = tokens[++i];
        } else if (tokens[i].startsWith(u'\\') && tokens[i].size() == 2) {
            if (tokens[i] != QLatin1String("\\m") && tokens[i] != QLatin1String("\\n") && i + 1 < tokens.size())
                ++i; // a switch with an argument: \o tip, \t frame
        } else if (url.isEmpty()) {
            url = tokens[i];
        }
    }
    // HYPERLINK "x" \l "y" gives "x#y"; with only \l it is "#y".
    if (!anchor.isEmpty())
        url += u'#' + anchor;
    return url;
}

} // namespace plinder::rtf
