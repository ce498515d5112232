/*
 * Shows the program's modal message boxes over the active window, each titled with the application
 * title and widened so the title bar shows that title whole. TitleBarWidth works out that width,
 * and makeRoomForTitle adds it as a new last grid row before each box runs.
 */
#include "platform/MessageBox.h"

#include "platform/AppInfo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace plinder {

int TitleBarWidth(const QWidget &window, const QString &title)
{
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    const int button = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    // Four squares the size of the bar, or of a text line if that is taller, leave room for the
    // icon and buttons: a 200-pixel title with a 24-pixel bar and 16-pixel lines needs 200 + 96 =
    // 296.
    return metrics.horizontalAdvance(title) + 4 * std::max(button, metrics.height());
}

namespace {

// Wide enough that the title bar shows the whole title beside its icon and
// buttons, however short the prompt.
void makeRoomForTitle(QMessageBox &box)
{
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        const int width = TitleBarWidth(box, box.windowTitle());
        // A zero-height spacer in a new last row that spans every column sets only the minimum
        // width; a layout that is not a grid is left as it is.
        grid->addItem(new QSpacerItem(width, 0), grid->rowCount(), 0, 1, grid->columnCount());
    }
}

} // namespace

void QtMessageBox::show(const QString &prompt)
{
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), prompt, QMessageBox::Ok, QApplication::activeWindow());
    makeRoomForTitle(box);
    box.exec();
}

SaveAnswer QtMessageBox::question(const QString &prompt)
{
    QMessageBox box(QMessageBox::Warning, ApplicationTitle(), prompt,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QApplication::activeWindow());
    // The same three words on every desktop, each with its key.
    box.button(QMessageBox::Save)->setText(QCoreApplication::translate("MessageBox", "&Save"));
    box.button(QMessageBox::Discard)->setText(QCoreApplication::translate("MessageBox", "&Discard"));
    box.button(QMessageBox::Cancel)->setText(QCoreApplication::translate("MessageBox", "Cancel"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    makeRoomForTitle(box);
    // Escape and the close button give Cancel, and any result other than Save or Discard also
    // counts as Cancel.
    switch (box.exec()) {
    case QMessageBox::Save: return SaveAnswer::Save;
    case QMessageBox::Discard: return SaveAnswer::Discard;
    default: return SaveAnswer::Cancel;
    }
}

bool QtMessageBox::confirm(const QString &prompt)
{
    QMessageBox box(QMessageBox::Warning, ApplicationTitle(), prompt, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    // The prompt names paths and link targets, which are never markup.
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QCoreApplication::translate("MessageBox", "&Yes"));
    box.button(QMessageBox::No)->setText(QCoreApplication::translate("MessageBox", "&No"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    makeRoomForTitle(box);
    return box.exec() == QMessageBox::Yes;
}

} // namespace plinder
