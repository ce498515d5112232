#pragma once

#include "platform/Services.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace plinder {

// The About window: title, version, description and disclaimer, and the
// launcher of the system information program. One shared instance, created
// on first use and destroyed when closed; modeless, without an owner, kept
// out of the task bar.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    // The open window, created with `services` and loaded first when there
    // is none.
    static frmAbout *instance(const Services &services);
    static bool isLoaded();
    // Destroys the shared window, if there is one.
    static void Unload();
    // Shows the shared window (creating it if need be) and brings it to the
    // front. An open window keeps the texts it has.
    static frmAbout *showShared(const Services &services);

    // Finds the system information program through the registry and starts
    // it; says "System Information Is Unavailable At This Time" otherwise.
    void StartSysInfo();
    // One registry value as text; see registry::ReadKeyValue. A value of no
    // bytes throws AppError rather than returning false.
    bool GetKeyValue(quint32 &KeyRoot, QString &KeyName, QString &SubKeyRef, QString &KeyVal);

    void cmdOK_Click();
    void cmdSysInfo_Click();

    QLabel *picIcon;
    QLabel *lblTitle;
    QLabel *lblVersion;
    QLabel *lblDescription;
    QLabel *lblDisclaimer;
    QPushButton *cmdOK;
    QPushButton *cmdSysInfo;

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    explicit frmAbout(const Services &services);
    void Form_Load();

    Services m_services;
};

} // namespace plinder
