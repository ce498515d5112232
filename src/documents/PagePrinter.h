#pragma once

class QPrinter;
class QTextCursor;
class QTextDocument;

namespace plinder {

// Prints `document` on `printer` inside the printer's page margins, the page
// number at the foot of that area, as the dialog answered: the pages of a
// page range only, in its page order, and as many copies as asked for when
// the printer does not make them itself (a PDF file), collated or not.
// Throws AppError when the printer cannot be opened.
void PrintPages(const QTextDocument &document, QPrinter &printer);

// Prints what the printer's print range asks for: the cursor's selection
// when it names the selection and there is one, else as PrintPages does.
void PrintRange(const QTextCursor &cursor, QPrinter &printer);

} // namespace plinder
