#include "platform/MessageBox.h"

#include "platform/AppInfo.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QStyle>

#include <algorithm>

namespace plinder {

int TitleBarWidth(const QWidget &window, const QString &title)
{
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    const int button = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return metrics.horizontalAdvance(title) + 4 * std::max(button, metrics.height());
}

void QtMessageBox::show(const QString &prompt)
{
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), prompt, QMessageBox::Ok, QApplication::activeWindow());
    // Wide enough that the title bar shows the whole title beside its icon
    // and buttons, however short the prompt.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        const int width = TitleBarWidth(box, box.windowTitle());
        grid->addItem(new QSpacerItem(width, 0), grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

} // namespace plinder
