#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// A stretch of a paragraph with one set of character attributes.
struct OdtRun {
    QString text; // line breaks as U+2028, as in a QTextDocument
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QMap<QString, QString> look; // character properties, as OdtLook names them
};

// How LibreOffice lays the document out: properties by name, their values
// resolved through the styles (lengths in points, one decimal).
//   paragraph: margin-left margin-right text-indent margin-top margin-bottom align
//   character: font-size font-name bold italic underline, each as the value
//              of every character run-length coded ("12pt*5,14pt*3")
//   table:     column-width ("72pt,144pt")
//   page:      page-width page-height page-margin-left page-margin-right
//              page-margin-top page-margin-bottom (of the first page)
struct OdtLook {
    struct Paragraph {
        QString text; // whitespace-normalised
        QMap<QString, QString> properties;
    };
    QList<Paragraph> paragraphs; // every shown one, in document order, cells and notes too
    QList<QMap<QString, QString>> tables;
    QMap<QString, QString> page;
};

struct OdtParagraph {
    Qt::Alignment alignment = Qt::AlignLeft;
    QList<OdtRun> runs;
};

// What LibreOffice found in a document, read from its flat ODF, kind by kind.
// Each entry is whitespace-normalised text, so that two readings of the same
// content compare equal however LibreOffice laid them out.
struct OdtContent {
    enum Kind { Body, Tables, Lists, Pictures, Links, Bookmarks, Notes, Comments, HeadersFooters, Hidden, KindCount };

    QStringList kinds[KindCount];
    // The paragraphs behind Body, as they are: empty ones too, with their
    // alignment and bold, italic and underlined runs.
    QList<OdtParagraph> paragraphs;
    OdtLook look;

    static const char *kindName(int kind);
    static int kindFromName(const QString &name); // -1 when unknown
    static std::optional<OdtContent> read(const QByteArray &flatOdf, QString *error);
};
