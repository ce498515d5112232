#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A stretch of a paragraph with one set of character attributes.
struct OdtRun {
    QString text; // line breaks as U+2028, as in a QTextDocument
    bool bold = false;
    bool italic = false;
    bool underline = false;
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

    static const char *kindName(int kind);
    static int kindFromName(const QString &name); // -1 when unknown
    static std::optional<OdtContent> read(const QByteArray &flatOdf, QString *error);
};
