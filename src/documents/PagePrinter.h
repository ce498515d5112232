#pragma once

#include "rtf/PageSetup.h"

#include <QPageLayout>

class QPrinter;
class QTextCursor;
class QTextDocument;

namespace plinder {

enum class PageNumbers { Shown, None };

// Prints `document` on `printer` inside the printer's page margins, the page
// number at the foot of that area (unless `numbers` says None: then the text
// fills the area), as the dialog answered: the pages of a page range only,
// in its page order, and as many copies as asked for when the printer does
// not make them itself (a PDF file), collated or not.
// Throws AppError when the printer cannot be opened.
void PrintPages(const QTextDocument &document, QPrinter &printer, PageNumbers numbers = PageNumbers::Shown);

// Prints what the printer's print range asks for: the cursor's selection
// when it names the selection and there is one, else as PrintPages does.
void PrintRange(const QTextCursor &cursor, QPrinter &printer);

// The page as a printer takes it: a page wider than high is the portrait
// size turned, the margins (in points) as they stand on the turned page.
QPageLayout PageLayoutOf(const rtf::PageTwips &page);

// The page the document's file names, or nullopt when it names none.
std::optional<QPageLayout> DocumentPageLayout(const QTextDocument &document);

} // namespace plinder
