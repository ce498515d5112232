#include "about/frmAbout.h"

#include "platform/AppError.h"
#include "platform/AppInfo.h"
#include "platform/Launcher.h"
#include "platform/MessageBox.h"
#include "platform/Pictures.h"
#include "platform/Twips.h"
#include "platform/registry/KeyValue.h"

#include <QCloseEvent>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace plinder {
namespace {

QPointer<frmAbout> g_instance;

constexpr quint32 HKEY_LOCAL_MACHINE_ROOT = registry::HKeyLocalMachine;
const char *const kSysInfoUnavailable = "System Information Is Unavailable At This Time";
// The number of the failure a value of no bytes raises.
constexpr int kInvalidProcedureCall = 5;

const char *const kDescription =
    "Tired of programs that require you to edit cfg files? Promted to input information at program start-up you "
    "dont want to complete? Plinder edits all cfg files! Plus for programmers that want to make their own cfg "
    "files, or edit ones that your utility made and you dont like, this ones for you!";
const char *const kDisclaimer =
    "Warning: Plinder saves documents in rich text format. Keep a copy of any configuration file before you save "
    "over it, so that the program that reads it can still do so.";

QLabel *label(QWidget *parent, const char *name, const QRect &rect, bool blackText)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(rect);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (blackText) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(p);
    }
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, const QRect &rect)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(rect);
    return b;
}

} // namespace

frmAbout *frmAbout::instance(const Services &services)
{
    if (!g_instance) {
        g_instance = new frmAbout(services);
        g_instance->Form_Load();
    }
    return g_instance;
}

bool frmAbout::isLoaded()
{
    return !g_instance.isNull();
}

void frmAbout::Unload()
{
    delete g_instance.data();
}

frmAbout *frmAbout::showShared(const Services &services)
{
    frmAbout *about = instance(services);
    about->show();
    about->raise();
    about->activateWindow();
    return about;
}

frmAbout::frmAbout(const Services &services)
    // A tool window has no task bar button: on X11 it is a utility window,
    // which task bars leave out, and on Windows a tool window. A close box,
    // no minimise or maximise button.
    : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_services(services)
{
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt leaves tool windows out of the count of open windows; this one is a
    // window of its own that keeps the program running while it is open.
    setAttribute(Qt::WA_QuitOnClose, true);
    setModal(false);
    setSizeGripEnabled(false);

    // The client area, placed at its position on the screen, not centred.
    setGeometry(TwipsRect(this, 2340, 1935, 5730, 3555));
    setFixedSize(size());

    picIcon = label(this, "picIcon", TwipsRect(this, 240, 240, 540, 540), false);
    picIcon->setPixmap(RenderedIcon(u"plinder", {32, 64}).pixmap(QSize(32, 32)));
    picIcon->resize(32, 32); // sizes itself to its picture

    lblTitle = label(this, "lblTitle", TwipsRect(this, 1050, 240, 3885, 480), true);
    lblVersion = label(this, "lblVersion", TwipsRect(this, 1050, 780, 3885, 225), false);
    lblDescription = label(this, "lblDescription", TwipsRect(this, 1050, 1125, 3885, 1170), true);
    lblDescription->setWordWrap(true);
    lblDescription->setText(QString::fromLatin1(kDescription));
    lblDisclaimer = label(this, "lblDisclaimer", TwipsRect(this, 255, 2625, 3870, 825), true);
    lblDisclaimer->setWordWrap(true);
    lblDisclaimer->setText(QString::fromLatin1(kDisclaimer));

    cmdOK = button(this, "cmdOK", QStringLiteral("OK"), TwipsRect(this, 4245, 2625, 1260, 345));
    cmdOK->setDefault(true);
    cmdSysInfo = button(this, "cmdSysInfo", QStringLiteral("&System Info..."), TwipsRect(this, 4260, 3075, 1245, 345));
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
    cmdOK->setFocus();
}

void frmAbout::Form_Load()
{
    setWindowTitle(QStringLiteral("About ") + ApplicationTitle());
    lblVersion->setText(QStringLiteral("Version ") + VersionText(ApplicationVersion()));
    lblTitle->setText(ApplicationTitle());
}

void frmAbout::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // The etched separator: a grey line 1 pixel high with a white one 2
    // pixels high 15 twips right of and below it. A line covers the rows
    // from its y downwards.
    QPainter painter(this);
    const QRect grey = TwipsRect(this, 90, 2445, 5654 - 90, 0);
    const QRect white = TwipsRect(this, 105, 2460, 5654 - 105, 0);
    painter.fillRect(QRect(grey.left(), grey.top(), grey.width(), 1), QColor(0x80, 0x80, 0x80));
    painter.fillRect(QRect(white.left(), white.top(), white.width(), 2), Qt::white);
}

void frmAbout::closeEvent(QCloseEvent *event)
{
    // Closing is final (no rejection step): the window goes away.
    event->accept();
}

void frmAbout::reject()
{
    // Esc: OK is also the cancel button.
    cmdOK_Click();
}

void frmAbout::cmdOK_Click()
{
    close();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

bool frmAbout::GetKeyValue(quint32 &KeyRoot, QString &KeyName, QString &SubKeyRef, QString &KeyVal)
{
    registry::RegistryApi &api = m_services.registry;
    // Names and text in the system's 8-bit code page, as the ANSI functions take them.
    std::string value = KeyVal.toLocal8Bit().toStdString();
    const auto result =
        registry::ReadKeyValue(api, KeyRoot, KeyName.toLocal8Bit().toStdString(), SubKeyRef.toLocal8Bit().toStdString(), value);
    if (result == registry::KeyValueResult::NoData)
        throw AppError(kInvalidProcedureCall, QStringLiteral("The registry value %1 holds no data").arg(SubKeyRef));
    KeyVal = QString::fromLocal8Bit(value.data(), qsizetype(value.size()));
    return result == registry::KeyValueResult::Read;
}

void frmAbout::StartSysInfo()
{
    ProcessLauncher &launcher = m_services.launcher;
    try {
        quint32 root = HKEY_LOCAL_MACHINE_ROOT;
        QString SysInfoPath;

        QString pathKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
        QString pathValue = QStringLiteral("PATH");
        if (GetKeyValue(root, pathKey, pathValue, SysInfoPath)) {
            // Found: this value alone decides, even when it cannot be started.
            if (!launcher.Start(SysInfoPath))
                throw AppError(ErrorNumber::FileNotFound, QStringLiteral("Cannot start %1").arg(SysInfoPath));
            return;
        }

        QString locationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
        QString locationValue = QStringLiteral("MSINFO");
        if (GetKeyValue(root, locationKey, locationValue, SysInfoPath)) {
            const QString program = SysInfoPath + QDir::separator() + QStringLiteral("MSINFO32.EXE");
            if (IsOrdinaryFile(program)) {
                if (!launcher.Start(QuotedCommandLine(program)))
                    throw AppError(ErrorNumber::FileNotFound, QStringLiteral("Cannot start %1").arg(program));
                return;
            }
        }
        m_services.messages.show(QString::fromLatin1(kSysInfoUnavailable));
    } catch (...) {
        m_services.messages.show(QString::fromLatin1(kSysInfoUnavailable));
    }
}

} // namespace plinder
