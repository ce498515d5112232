#pragma once

#include <QtGlobal>

class QPrinter;

namespace plinder {

// Printers travel between the print dialog and the editor as 32-bit handles,
// the way device contexts do; this table turns a handle back into the printer.
namespace DeviceContext {
qint32 attach(QPrinter *printer); // a new handle, never 0
void release(qint32 handle);      // 0 and unknown handles are ignored
QPrinter *find(qint32 handle);    // nullptr for 0 or an unknown handle
} // namespace DeviceContext

} // namespace plinder
