#include "platform/MessageBox.h"

#include "platform/AppInfo.h"

#include <QApplication>
#include <QMessageBox>

namespace plinder {
namespace {

class QtMessageBox final : public MessageBoxService {
public:
    void show(const QString &prompt) override
    {
        QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), prompt, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
    }
};

QtMessageBox g_qtMessageBox;
MessageBoxService *g_service = nullptr;

} // namespace

void MsgBox(const QString &prompt)
{
    (g_service ? g_service : &g_qtMessageBox)->show(prompt);
}

MessageBoxService *SetMessageBoxService(MessageBoxService *service)
{
    MessageBoxService *previous = g_service;
    g_service = service;
    return previous;
}

} // namespace plinder
