#include "rtf/writer/RtfKeptWriter.h"

#include "rtf/RtfKept.h"
#include "rtf/writer/RtfEmitter.h"

#include <QTextCharFormat>

namespace plinder::rtf {
namespace {

QByteArray madeLink(const QString &href)
{
    QByteArray target = href.toUtf8().toPercentEncoding("/:#?&=%@+;,~!$'()*[]");
    target.replace('\\', "\\\\").replace('"', "%22");
    return target.startsWith('#') ? "{\\*\\fldinst HYPERLINK \\\\l \"" + target.mid(1) + "\"}"
                                  : "{\\*\\fldinst HYPERLINK \"" + target + "\"}";
}

// Instructions are mostly shared by the runs of a field: the same bytes.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

} // namespace

// The target of a link instruction, parsed once for the runs that share it:
// an instruction may be long, and the fields in it many.
QString KeptWriter::linkTarget(const QByteArray &instruction)
{
    const auto known = m_targets.constFind(instruction.constData());
    if (known != m_targets.cend())
        return *known;
    return *m_targets.insert(instruction.constData(), HyperlinkTarget(instruction));
}

QByteArrayList KeptWriter::fieldsOf(const QTextCharFormat &f)
{
    QByteArrayList fields = f.property(OuterFields).value<QByteArrayList>();
    if (const QByteArray instruction = f.property(FieldInstruction).toByteArray(); !instruction.isEmpty())
        fields.append(instruction);
    const QString href = f.anchorHref();
    if (href.isEmpty())
        return fields;
    // The reader takes a run's target from the innermost link around it.
    for (auto it = fields.crbegin(); it != fields.crend(); ++it) {
        const QString target = linkTarget(*it);
        if (target == href)
            return fields;
        if (!target.isEmpty())
            break;
    }
    // A link made or changed here replaces the links it is in, around the
    // other fields.
    fields.removeIf([this](const QByteArray &field) { return !linkTarget(field).isEmpty(); });
    fields.prepend(madeLink(href));
    return fields;
}

qsizetype KeptWriter::sharedFields(const QByteArrayList &fields) const
{
    qsizetype same = 0;
    while (same < m_open.size() && same < fields.size() && sameBytes(m_open[same], fields[same]))
        ++same;
    return same;
}

void KeptWriter::openField(const QByteArray &instruction)
{
    m_out.raw("{\\field");
    m_out.raw(instruction);
    m_out.raw("{\\fldrslt ");
    m_open.append(instruction);
}

void KeptWriter::closeField()
{
    m_out.raw("}}");
    m_open.removeLast();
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
