#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What LibreOffice found in a document, read from its flat ODF, kind by kind.
// Each entry is whitespace-normalised text, so that two readings of the same
// content compare equal however LibreOffice laid them out.
struct OdtContent {
    enum Kind { Body, Tables, Lists, Pictures, Links, Bookmarks, Notes, Comments, HeadersFooters, Hidden, KindCount };

    QStringList kinds[KindCount];

    static const char *kindName(int kind);
    static int kindFromName(const QString &name); // -1 when unknown
    static std::optional<OdtContent> read(const QByteArray &flatOdf, QString *error);
};
