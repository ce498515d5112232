#include "platform/MessageBox.h"

#include "platform/AppInfo.h"

#include <QApplication>
#include <QMessageBox>

namespace plinder {

void QtMessageBox::show(const QString &prompt)
{
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), prompt, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace plinder
