#pragma once

#include "rtf/SymbolFonts.h"
#include "rtf/writer/FreeNumbers.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRgb>
#include <QString>
#include <QTextFormat>

#include <vector>

class QTextCharFormat;
class QTextDocument;

namespace plinder::rtf {

class Emitter;

// One entry of the font table written.
struct FontEntry {
    int number;
    int charset;
    QString name;
    SymbolFont symbol;
};

// The head of the file: the font and colour tables, which the body adds to
// as it finds fonts and colours, and the groups of the whole document kept
// from the file it was read from (style sheet, list tables, document info).
class DocumentHead {
public:
    // The tables of the file the document was read from keep their numbers:
    // kept groups refer to them.
    explicit DocumentHead(const QTextDocument &document);

    // A format's font in the font table, -1 when it names none.
    int fontOf(const QTextCharFormat &format);
    // The Latin font of a double-byte run that has its own; -1: none.
    int westernFontOf(const QTextCharFormat &format);
    // -1 stands for the default font.
    const FontEntry *font(int number) const;
    // A format's colour in the colour table, 0 for none.
    int colorOf(const QTextCharFormat &format, QTextFormat::Property property);
    // The size of text with none of its own, when it is not RTF's 12
    // points; else 0.
    int defaultHalfPoints() const { return m_defaultHalfPoints; }
    // False when the text is not in Windows-1252: then our own text goes as \u.
    bool codePageBytes() const { return m_codePageBytes; }
    // The kept groups of the whole document, in their order.
    QByteArray &documentGroups() { return m_documentGroups; }
    // Whether the kept style sheet aligns paragraphs that name no style:
    // a left-aligned one then says so.
    bool defaultStyleAligned() const { return m_defaultStyleAligned; }

    QByteArray write() const;

private:
    int fontNumber(const QString &family);
    void writeFonts(Emitter &out) const;

    std::vector<FontEntry> m_fonts;
    QHash<QString, int> m_fontIndex; // family: its entry in m_fonts
    QHash<int, int> m_numberIndex;   // number: its first entry in m_fonts
    FreeNumbers m_fontNumbers{0};
    int m_defaultFont = 0;
    int m_defaultHalfPoints = 0;
    QList<QRgb> m_colors; // 0: automatic
    QHash<QRgb, int> m_colorIndex;
    QByteArray m_documentGroups;
    bool m_defaultStyleAligned = false;
    QByteArray m_sectionFormat;
    QByteArray m_pageFormat; // the document's page words, as read
    int m_defaultTab = 0; // \deftab as read; 0: none
    int m_codePage = 1252;
    bool m_codePageBytes = true; // characters of Windows-1252 may go as \'hh
};

} // namespace plinder::rtf
