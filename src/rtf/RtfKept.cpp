#include "rtf/RtfKept.h"

#include <QTextCharFormat>

namespace plinder::rtf {
namespace {

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The text of an instruction group: escapes decoded, control words dropped
// but for \l, which some writers leave unescaped.
QString instructionText(QByteArrayView rtf)
{
    QString text;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{' || c == '}' || c == '\r' || c == '\n')
            continue;
        if (c != '\\') {
            text += QChar(uchar(c));
            continue;
        }
        if (++i >= rtf.size())
            break;
        const char d = rtf[i];
        if (d == '\'' && i + 2 < rtf.size()) {
            text += QChar(QByteArray(rtf.data() + i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else if (isAlpha(d)) {
            const qsizetype start = i;
            while (i < rtf.size() && isAlpha(rtf[i]))
                ++i;
            const QByteArrayView word = rtf.sliced(start, i - start);
            while (i < rtf.size() && ((rtf[i] >= '0' && rtf[i] <= '9') || rtf[i] == '-'))
                ++i;
            if (i >= rtf.size() || rtf[i] != ' ')
                --i;
            if (word == "l")
                text += QLatin1String("\\l ");
        } else if (d == '\\' || d == '{' || d == '}') {
            text += QChar(uchar(d));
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

QByteArray KeptRtfOf(const QTextCharFormat &format)
{
    return format.property(KeptRtf).toByteArray();
}

QString KeptKind(const QByteArray &rtf)
{
    qsizetype i = 0;
    while (i < rtf.size()) {
        if (rtf[i] == '\\' && i + 1 < rtf.size() && isAlpha(rtf[i + 1])) {
            qsizetype j = i + 1;
            while (j < rtf.size() && isAlpha(rtf[j]))
                ++j;
            return QString::fromLatin1(rtf.sliced(i + 1, j - i - 1));
        }
        ++i;
    }
    return QString();
}

QString HyperlinkTarget(QByteArrayView instruction)
{
    const QStringList tokens = instructionTokens(instructionText(instruction));
    qsizetype i = 0;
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
    if (!anchor.isEmpty())
        url += u'#' + anchor;
    return url;
}

} // namespace plinder::rtf
