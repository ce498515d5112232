/*
 * Maps nonzero integer handles to printers in one process-wide table: attach issues a handle, find
 * looks it up, release forgets it.
 */
#include "platform/DeviceContext.h"

#include <QHash>

#include <limits>

namespace plinder::DeviceContext {
namespace {
QHash<qint32, QPrinter *> &table()
{
    static QHash<qint32, QPrinter *> devices;
    return devices;
}
qint32 g_next = 0;
} // namespace

qint32 attach(QPrinter *printer)
{
    do {
        // Wraps from the maximum back to 1 and skips handles in use, so 0 never names a printer.
        g_next = g_next == std::numeric_limits<qint32>::max() ? 1 : g_next + 1;
    } while (table().contains(g_next));
    table().insert(g_next, printer);
    return g_next;
}

void release(qint32 handle)
{
    table().remove(handle);
}

QPrinter *find(qint32 handle)
{
    return table().value(handle, nullptr);
}

} // namespace plinder::DeviceContext
