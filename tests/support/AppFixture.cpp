#include "AppFixture.h"

#include "documents/frmDocument.h"
#include "frame/Module1.h"
#include "frame/frmMain.h"

#include <QSettings>
#include <QStandardPaths>

namespace plinder::test {

AppFixture::AppFixture()
{
    // Keep the tests' settings away from the user's.
    QStandardPaths::setTestModeEnabled(true);
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    // QSettings fixes its folder once per process; this moves it for each fixture.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    m_main = std::make_unique<frmMain>();
    m_main->dlgCommonDialog.setBackend(&dialogs);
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
