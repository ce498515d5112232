#include "rtf/writer/RtfKeptWriter.h"

#include "rtf/RtfKept.h"
#include "rtf/writer/RtfEmitter.h"

#include <QTextCharFormat>

namespace plinder::rtf {

QByteArray KeptWriter::fieldOf(const QTextCharFormat &f, bool &nested)
{
    QByteArray instruction = f.property(FieldInstruction).toByteArray();
    const QString href = f.anchorHref();
    nested = false;
    if (href.isEmpty() || (!instruction.isEmpty() && HyperlinkTarget(instruction) == href))
        return instruction;
    QByteArray target = href.toUtf8().toPercentEncoding("/:#?&=%@+;,~!$'()*[]");
    target.replace('\\', "\\\\").replace('"', "%22");
    const qsizetype hash = target.indexOf('#');
    QByteArray link = hash == 0 ? "{\\*\\fldinst HYPERLINK \\\\l \"" + target.mid(1) + "\"}"
                                : "{\\*\\fldinst HYPERLINK \"" + target + "\"}";
    if (instruction.isEmpty() || !HyperlinkTarget(instruction).isEmpty())
        return link;
    // A field that is not a link, in a link, goes inside the link's result.
    nested = true;
    return link + "{\\fldrslt {\\field" + instruction;
}

// The formatting inside a field ends with it.
void KeptWriter::openField(const QByteArray &instruction, bool nested)
{
    m_out.raw("{\\field");
    m_out.raw(instruction);
    m_out.raw("{\\fldrslt ");
    m_field = instruction;
    m_fieldNested = nested;
}

bool KeptWriter::closeField()
{
    if (m_field.isEmpty())
        return false;
    m_out.raw(m_fieldNested ? "}}}}" : "}}");
    m_field.clear();
    return true;
}

void KeptWriter::objectText(const char16_t *chars, int from, int to, int available, const QByteArray &kept,
                            TextEncoding encoding)
{
    for (int i = from; i < to; ++i) {
        if (chars[i] == 0xFFFC)
            m_out.rawInText(kept);
        else
            m_out.text(chars, i, i + 1, available, encoding);
    }
}

} // namespace plinder::rtf
