#include "AppFixture.h"

#include "documents/frmDocument.h"
#include "frame/Module1.h"
#include "frame/frmMain.h"

#include <QStandardPaths>

namespace plinder::test {

AppFixture::AppFixture()
{
    // Keep anything Qt itself stores away from the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    m_main = std::make_unique<frmMain>(services());
    Module1::mainWindow = m_main.get();
    m_main->Load();
    m_main->show();
}

AppFixture::~AppFixture()
{
    if (Module1::mainWindow == m_main.get())
        Module1::mainWindow = nullptr;
}

frmDocument *AppFixture::active() const
{
    return m_main->ActiveForm();
}

} // namespace plinder::test
