#include "rtf/reader/RtfReader.h"

#include "rtf/CodePage.h"
#include "rtf/reader/RtfDocumentBuilder.h"
#include "rtf/reader/RtfKeywords.h"
#include "rtf/RtfLexer.h"

#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>

#include <cstring>
#include <new>
#include <string_view>

namespace plinder::rtf {
namespace {

QString decodePlainText(QByteArrayView data)
{
    const auto starts = [&](const char *bom, qsizetype n) {
        return data.size() >= n && std::memcmp(data.data(), bom, std::size_t(n)) == 0;
    };
    if (starts("\xEF\xBB\xBF", 3))
        return QString::fromUtf8(data.sliced(3));
    if (starts("\xFF\xFE", 2))
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless).decode(data.sliced(2));
    if (starts("\xFE\xFF", 2))
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless).decode(data.sliced(2));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(data);
    if (!utf8.hasError())
        return text;
    // Not UTF-8: the Windows page these files come from (the system page of
    // the program's home), so that every byte shows as a character.
    const CodePage &cp = CodePage::get(1252);
    text = QString(data.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < data.size(); ++i)
        out[i] = QChar(cp.single((unsigned char)data[i]));
    return text;
}

// "{\rtf" with a byte-order mark or white space around the brace: the same
// bytes without them, so that the white space is not taken for text. A null
// array when the data starts right.
QByteArray withoutLeadingSpace(QByteArrayView data)
{
    qsizetype i = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const qsizetype start = i;
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < data.size() && isSpace(data[i]))
        ++i;
    if (i >= data.size() || data[i] != '{')
        return QByteArray();
    qsizetype j = i + 1;
    while (j < data.size() && isSpace(data[j]))
        ++j;
    if (start == 0 && i == 0 && j == 1)
        return QByteArray();
    return QByteArray("{") + data.sliced(j).toByteArray();
}

// Binary bytes after the last closing brace are not part of the document
// (some producers leave buffer garbage there); plain text there is kept,
// as is everything of a file cut short.
qsizetype withoutTrailingGarbage(QByteArrayView data)
{
    const qsizetype lastBrace = data.lastIndexOf('}');
    if (lastBrace < 0)
        return data.size();
    for (qsizetype i = lastBrace + 1; i < data.size(); ++i) {
        const auto c = (unsigned char)data[i];
        if (c == '\\' || c == '{')
            return data.size();
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n')
            return lastBrace + 1;
    }
    return data.size();
}

const QString TooLarge = QStringLiteral("file too large");
const QString TooManyBlocks = QStringLiteral("too many paragraphs and table cells");

// An empty string, or why the text cannot be read: longer than maxText, or
// more lines than maxBlocks.
QString readPlainText(QByteArrayView data, QTextDocument &document, qsizetype maxText, qsizetype maxBlocks)
{
    QString text = decodePlainText(data);
    if (text.size() > maxText)
        return TooLarge;
    // Frame marks would make frames in the document model; a lone surrogate
    // (UTF-16 files may hold them) cannot be saved, so it shows as what a
    // save keeps.
    const qsizetype n = text.size();
    QChar *chars = text.data();
    qsizetype lines = 1; // as QTextCursor::insertText breaks them: CR LF is one break
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = chars[i].unicode();
        if (c == u'\n' || c == 0x2029 || (c == u'\r' && (i + 1 == n || chars[i + 1] != u'\n')))
            ++lines;
        if (c == 0xFDD0 || c == 0xFDD1) {
            chars[i] = QChar(ReplacementCharacter);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && chars[i + 1].isLowSurrogate()) {
            ++i;
        } else if (QChar::isSurrogate(c)) {
            chars[i] = QChar(ReplacementCharacter);
        }
    }
    if (lines > maxBlocks)
        return TooManyBlocks;
    QTextCursor cursor(&document);
    cursor.insertText(text);
    return QString();
}

bool read(QByteArrayView data, QTextDocument &document, QString *error, bool keepFinalParagraph, qsizetype maxText,
          qsizetype maxBlocks, qint64 pictureBytesHeld)
{
    if (data.size() > MaxInputSize) {
        if (error)
            *error = TooLarge;
        return false;
    }
    const bool undo = document.isUndoRedoEnabled();
    const auto failed = [&](const QString &reason) {
        document.clear();
        document.setUndoRedoEnabled(undo);
        if (error)
            *error = reason;
        return false;
    };
    try {
        document.setUndoRedoEnabled(false);
        document.clear();
        if (LooksLikeRtf(data)) {
            const QByteArray normalized = withoutLeadingSpace(data);
            if (!normalized.isNull())
                data = normalized;
            Lexer lexer(data.data(), data.data() + withoutTrailingGarbage(data));
            DocumentBuilder builder(document, keepFinalParagraph, maxText, maxBlocks);
            builder.holdPictureBytes(pictureBytesHeld);
            builder.build(lexer);
        } else if (const QString reason = readPlainText(data, document, maxText, maxBlocks); !reason.isEmpty()) {
            return failed(reason);
        }
        document.setUndoRedoEnabled(undo);
        return true;
    } catch (const DocumentBuilder::TextTooLong &) {
        return failed(TooLarge);
    } catch (const DocumentBuilder::TooManyBlocks &) {
        return failed(TooManyBlocks);
    } catch (const std::bad_alloc &) {
        return failed(QStringLiteral("out of memory"));
    }
}

} // namespace

bool LooksLikeRtf(QByteArrayView data)
{
    qsizetype i = 0;
    const qsizetype n = data.size();
    const auto skipSpace = [&] {
        while (i < n && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
            ++i;
    };
    if (n >= 3 && std::memcmp(data.data(), "\xEF\xBB\xBF", 3) == 0)
        i = 3;
    skipSpace();
    if (i >= n || data[i] != '{')
        return false;
    ++i;
    skipSpace();
    if (i + 1 >= n || data[i] != '\\')
        return false;
    ++i;
    const qsizetype start = i;
    while (i < n && i - start <= 32 && IsRtfLetter((unsigned char)data[i]))
        ++i;
    const std::string_view word(data.data() + start, std::size_t(i - start));
    if (word == "rtf")
        return true;
    // A fragment such as "{\pard ...": only words that RTF writers put first.
    return word.size() > 1 && FindKeyword(word) != nullptr;
}

bool ReadRtf(QByteArrayView data, QTextDocument &document, QString *error, qsizetype maxText, qsizetype maxBlocks)
{
    return read(data, document, error, false, maxText, maxBlocks, 0);
}

bool ReadRtfFragment(QByteArrayView data, QTextDocument &document, QString *error, qint64 pictureBytesHeld)
{
    return read(data, document, error, true, MaxTextLength, MaxBlocks, pictureBytesHeld);
}

} // namespace plinder::rtf
