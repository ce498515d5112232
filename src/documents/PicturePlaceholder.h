#pragma once

class QTextDocument;

namespace plinder {

// Draws the pictures that `document` does not show (past the picture bounds)
// as a box of their drawn size that names the picture's size in pixels. Each
// document layout needs it once: a new or cloned document has none.
void ShowPicturePlaceholders(QTextDocument &document);

} // namespace plinder
