#include "platform/MessageBox.h"

#include "platform/AppInfo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace plinder {

void QtMessageBox::show(const QString &prompt)
{
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), prompt, QMessageBox::Ok, QApplication::activeWindow());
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
    switch (box.exec()) {
    case QMessageBox::Save: return SaveAnswer::Save;
    case QMessageBox::Discard: return SaveAnswer::Discard;
    default: return SaveAnswer::Cancel;
    }
}

} // namespace plinder
