#include "about/frmAbout.h"

#include "platform/AppError.h"
#include "platform/AppInfo.h"
#include "platform/Launcher.h"
#include "platform/MessageBox.h"
#include "platform/Pictures.h"
#include "platform/Twips.h"
#include "platform/registry/KeyValue.h"
#include "platform/SharedWindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace plinder {
namespace {

SharedWindow<frmAbout> g_shared;

constexpr quint32 HKEY_LOCAL_MACHINE_ROOT = registry::HKeyLocalMachine;
const char *const kSysInfoUnavailable = QT_TRANSLATE_NOOP("plinder::frmAbout", "System Information Is Unavailable At This Time");

const char *const kDescription = QT_TRANSLATE_NOOP(
    "plinder::frmAbout",
    "Tired of programs that require you to edit cfg files? Promted to input information at program start-up you "
    "dont want to complete? Plinder edits all cfg files! Plus for programmers that want to make their own cfg "
    "files, or edit ones that your utility made and you dont like, this ones for you!");
const char *const kDisclaimer = QT_TRANSLATE_NOOP(
    "plinder::frmAbout",
    "Warning: Plinder saves documents in rich text format. Keep a copy of any configuration file before you save "
    "over it, so that the program that reads it can still do so.");

QLabel *label(QWidget *parent, const char *name, bool blackText)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (blackText) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(p);
    }
    return l;
}

// A wrapped text's column: the design width, or wider when the font is.
void setTextWidth(QLabel *label, double designTwips)
{
    const int design = TwipsRect(label, 0, 0, designTwips, 0).width();
    label->setWordWrap(true);
    label->setFixedWidth(std::max(design, label->fontMetrics().averageCharWidth() * 42));
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, double widthTwips, double heightTwips)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(TwipsRect(b, 0, 0, widthTwips, heightTwips).size());
    return b;
}

// The etched line between the description and the disclaimer: a grey line 1
// pixel high with a white one 2 pixels high 1 pixel right of and below it.
class EtchedLine : public QWidget {
public:
    explicit EtchedLine(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("linSeparator"));
        setFixedHeight(3);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width() - 1, 1), QColor(0x80, 0x80, 0x80));
        painter.fillRect(QRect(1, 1, width() - 1, 2), Qt::white);
    }
};

} // namespace

frmAbout *frmAbout::instance(const Services &services)
{
    return g_shared.getOrMake([&] {
        auto *about = new frmAbout(services);
        about->Form_Load();
        return about;
    });
}

bool frmAbout::isLoaded()
{
    return g_shared.get() != nullptr;
}

void frmAbout::Unload()
{
    g_shared.destroy();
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

    // Placed at its position on the screen, not centred; its size follows
    // the texts, so none is cut at any font size.
    move(TwipsRect(this, 2340, 1935, 0, 0).topLeft());

    picIcon = label(this, "picIcon", false);
    picIcon->setPixmap(RenderedIcon(u"plinder", {32, 64}).pixmap(QSize(32, 32)));
    picIcon->setFixedSize(32, 32); // sizes itself to its picture

    lblTitle = label(this, "lblTitle", true);
    lblVersion = label(this, "lblVersion", false);
    lblDescription = label(this, "lblDescription", true);
    setTextWidth(lblDescription, 3885);
    lblDescription->setText(tr(kDescription));
    lblDisclaimer = label(this, "lblDisclaimer", true);
    setTextWidth(lblDisclaimer, 3870);
    lblDisclaimer->setText(tr(kDisclaimer));

    cmdOK = button(this, "cmdOK", tr("OK"), 1260, 345);
    cmdOK->setDefault(true);
    cmdSysInfo = button(this, "cmdSysInfo", tr("&System Info..."), 1245, 345);

    auto *texts = new QVBoxLayout;
    texts->addWidget(lblTitle);
    texts->addWidget(lblVersion);
    texts->addWidget(lblDescription);
    auto *top = new QHBoxLayout;
    top->addWidget(picIcon, 0, Qt::AlignTop);
    top->addSpacing(TwipsRect(this, 0, 0, 270, 0).width());
    top->addLayout(texts, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    buttons->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblDisclaimer, 1, Qt::AlignTop);
    bottom->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new EtchedLine(this));
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
    cmdOK->setFocus();
}

void frmAbout::Form_Load()
{
    setWindowTitle(tr("About %1").arg(ApplicationTitle()));
    lblVersion->setText(tr("Version %1").arg(VersionText(ApplicationVersion())));
    lblTitle->setText(ApplicationTitle());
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
        throw AppError(ErrorNumber::InvalidProcedureCall, tr("The registry value %1 holds no data").arg(SubKeyRef));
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
                throw AppError(ErrorNumber::FileNotFound, tr("Cannot start %1").arg(SysInfoPath));
            return;
        }

        QString locationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
        QString locationValue = QStringLiteral("MSINFO");
        if (GetKeyValue(root, locationKey, locationValue, SysInfoPath)) {
            const QString program = SysInfoPath + QDir::separator() + QStringLiteral("MSINFO32.EXE");
            if (IsOrdinaryFile(program)) {
                if (!launcher.Start(QuotedCommandLine(program)))
                    throw AppError(ErrorNumber::FileNotFound, tr("Cannot start %1").arg(program));
                return;
            }
        }
        m_services.messages.show(tr(kSysInfoUnavailable));
    } catch (...) {
        m_services.messages.show(tr(kSysInfoUnavailable));
    }
}

} // namespace plinder
