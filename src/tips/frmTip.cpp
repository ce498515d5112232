#include "tips/frmTip.h"

#include "platform/AppInfo.h"
#include "platform/Guarded.h"
#include "platform/Pictures.h"
#include "platform/Random.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"
#include "platform/SharedWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace plinder {
namespace {

SharedWindow<frmTip> g_shared;

const QString kTipsFileName = QStringLiteral("TIPOFDAY.TXT");
const QString kOptionsSection = QStringLiteral("Options");
const QString kShowTipsKey = QStringLiteral("Show Tips at Startup");

} // namespace

QStringList SplitTipLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QString TipsFilePath(const QString &directory)
{
    return directory + QDir::separator() + kTipsFileName;
}

QStringList TipsFilePaths(const QString &directory, const QLocale &locale)
{
    // The file's name stays English; the language goes before its extension.
    const QString base = QFileInfo(kTipsFileName).completeBaseName(), suffix = QFileInfo(kTipsFileName).suffix();
    QStringList paths;
    const auto add = [&](const QStringList &parts) {
        const QString path = directory + QDir::separator() + base + QLatin1Char('_') + parts.join(QLatin1Char('_'))
                             + QLatin1Char('.') + suffix;
        if (!parts.isEmpty() && !paths.contains(path))
            paths << path;
    };
    // Each of the user's languages as named ("de-Latn-AT", "de-AT"), then
    // the languages they belong to ("de-Latn", "de").
    const QStringList languages = locale.uiLanguages();
    for (const QString &language : languages)
        add(language.split(QLatin1Char('-'), Qt::SkipEmptyParts));
    for (const QString &language : languages) {
        for (QStringList parts = language.split(QLatin1Char('-'), Qt::SkipEmptyParts); !parts.isEmpty();) {
            parts.removeLast();
            add(parts);
        }
    }
    paths << TipsFilePath(directory);
    return paths;
}

int ShowTipsOption(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 1;
}

QString frmTip::NotFoundText()
{
    // The file's name is the same in every language.
    return tr("That the %1 file was not found? ").arg(kTipsFileName) + QStringLiteral("\r\n\r\n")
           + tr("Create a text file named %1 using NotePad with 1 tip per line. ").arg(kTipsFileName)
           + tr("Then place it in the same directory as the application. ");
}

frmTip *frmTip::instance(const Services &services)
{
    // A closed window may not be destroyed yet; it is not the shared one.
    if (!isLoaded())
        g_shared.replace(new frmTip(services));
    return g_shared.get();
}

bool frmTip::isLoaded()
{
    return g_shared.get() && !g_shared.get()->m_closed;
}

bool frmTip::ShowModeless(const Services &services)
{
    frmTip *tip = instance(services);
    tip->Load();
    if (tip->m_closed)
        return false;
    tip->show();
    return true;
}

frmTip::frmTip(const Services &services)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint),
      m_services(services)
{
    setObjectName(QStringLiteral("frmTip"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Tip of the Day"));
    setWindowIcon(RenderedIcon(u"lightbulb", {16, 32, 64}));
    // The client area at its stated place on the screen, not centred.
    setGeometry(TwipsRect(this, 2370, 2400, 5415, 3285));

    cmdOK = new QPushButton(tr("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(TwipsRect(this, 4080, 120, 1215, 375));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);

    cmdNextTip = new QPushButton(tr("&Next Tip"), this);
    cmdNextTip->setObjectName(QStringLiteral("cmdNextTip"));
    cmdNextTip->setGeometry(TwipsRect(this, 4080, 600, 1215, 375));
    cmdNextTip->setAutoDefault(true);

    // White picture box with the light bulb in its top left corner; the two
    // labels sit inside it, placed from the inside of its border.
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(TwipsRect(this, 120, 120, 3735, 2715));
    Picture1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Picture1->setLineWidth(2);
    QPalette white = Picture1->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    Picture1->setPalette(white);
    Picture1->setAutoFillBackground(true);
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setPixmap(RenderedIcon(u"lightbulb", {32, 64}).pixmap(QSize(32, 32), devicePixelRatioF()));

    const QPoint inside(Picture1->frameWidth(), Picture1->frameWidth());

    Label1 = new QLabel(tr("Did you know..."), Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(TwipsRect(this, 540, 180, 2655, 255).translated(inside));

    lblTipText = new QLabel(Picture1);
    lblTipText->setObjectName(QStringLiteral("lblTipText"));
    lblTipText->setGeometry(TwipsRect(this, 180, 840, 3255, 1635).translated(inside));
    lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTipText->setWordWrap(true);

    for (QLabel *l : {Label1, lblTipText}) {
        // A tip is shown as written, never as markup.
        l->setTextFormat(Qt::PlainText);
        l->setAutoFillBackground(true);
    }

    chkLoadTipsAtStartup = new QCheckBox(tr("&Show Tips at Startup"), this);
    chkLoadTipsAtStartup->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));
    chkLoadTipsAtStartup->setGeometry(TwipsRect(this, 120, 2940, 2055, 315));
    // Wide enough for its text in the system's font, which may be wider than
    // the one the layout was measured with; nothing stands to its right.
    if (chkLoadTipsAtStartup->sizeHint().width() > chkLoadTipsAtStartup->width())
        chkLoadTipsAtStartup->resize(chkLoadTipsAtStartup->sizeHint().width(), chkLoadTipsAtStartup->height());

    // The buttons' column as wide as the longer of their texts needs in the
    // user's language and font ("Nächster Tipp" is wider than the layout
    // allows); the window grows to the right by as much.
    const int buttonWidth = std::max({cmdOK->width(), cmdOK->sizeHint().width(), cmdNextTip->sizeHint().width()});
    if (const int grow = buttonWidth - cmdOK->width(); grow > 0) {
        for (QPushButton *button : {cmdOK, cmdNextTip})
            button->resize(buttonWidth, button->height());
        resize(width() + grow, height());
    }

    setTabOrder(cmdOK, cmdNextTip);
    setTabOrder(cmdNextTip, chkLoadTipsAtStartup);
    cmdOK->setFocus();

    // Setting the box from code counts as a change too.
    connect(chkLoadTipsAtStartup, &QCheckBox::toggled, this,
            [this] { RunGuarded([this] { chkLoadTipsAtStartup_Click(); }); });
    connect(cmdNextTip, &QPushButton::clicked, this, [this] { RunGuarded([this] { cmdNextTip_Click(); }); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { cmdOK_Click(); }); });
}

void frmTip::Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    RunGuarded([this] { Form_Load(); });
}

void frmTip::Form_Load()
{
    const QString option = m_services.settings.GetSetting(ExecutableBaseName(), kOptionsSection, kShowTipsKey, QStringLiteral("1"));
    if (ShowTipsOption(option) == 0) {
        // Switched off: close before ever being shown.
        close();
        return;
    }

    // Runs the box's click step: the option is written as "1".
    chkLoadTipsAtStartup->setChecked(true);

    m_services.random.Randomize();

    if (!LoadTipsFor(ApplicationDirectory(), QLocale()))
        lblTipText->setText(NotFoundText());
}

bool frmTip::LoadTipsFor(const QString &directory, const QLocale &locale)
{
    // A language's file that is missing or unusable gives way to the next.
    const QStringList paths = TipsFilePaths(directory, locale);
    return std::any_of(paths.cbegin(), paths.cend(), [this](const QString &path) { return LoadTips(path); });
}

bool frmTip::LoadTips(const QString &sFile)
{
    if (sFile.isEmpty())
        return false;
    // An ordinary file: not a directory or device, not hidden.
    const QFileInfo info(sFile);
    if (!info.isFile() || info.isHidden() || info.size() > MaxTipsFileSize)
        return false;

    // A file that is there but cannot be read is answered like a missing one:
    // the caller then shows the not-found text instead of an empty window.
    QFile file(sFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Up to the limit and one byte more, for a file that grows meanwhile.
    const QByteArray bytes = file.read(MaxTipsFileSize + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > MaxTipsFileSize)
        return false;
    file.close();

    // The system's encoding: UTF-8 on Linux.
    QStringDecoder decode(QStringDecoder::System);
    tipLines += SplitTipLines(decode(bytes));

    ShowRandomTip();
    return true;
}

void frmTip::ShowRandomTip()
{
    const float r = m_services.random.Rnd();
    const qsizetype n = tipLines.size();
    const double pick = std::floor(static_cast<double>(r) * static_cast<double>(n) + 1.0);
    // r below 1 gives 1..n; a float just below 1 times many millions of lines
    // can round up to n + 1, which would show nothing.
    currentTip = static_cast<qint32>(std::clamp(pick, 1.0, static_cast<double>(qMax<qsizetype>(n, 1))));
    DisplayCurrentTip();
}

void frmTip::DisplayCurrentTip()
{
    if (tipLines.isEmpty())
        return;
    if (currentTip < 1 || currentTip > tipLines.size())
        return;
    lblTipText->setText(tipLines.at(currentTip - 1));
}

void frmTip::chkLoadTipsAtStartup_Click()
{
    m_services.settings.SaveSetting(ExecutableBaseName(), kOptionsSection, kShowTipsKey,
                                    QString::number(chkLoadTipsAtStartup->isChecked() ? 1 : 0));
}

void frmTip::cmdNextTip_Click()
{
    ShowRandomTip();
}

void frmTip::cmdOK_Click()
{
    close();
}

void frmTip::keyPressEvent(QKeyEvent *event)
{
    // OK is both the default (Enter) and the cancel (Esc) button. A focused
    // push button takes Enter itself before it gets here.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() & ~Qt::KeypadModifier)
            break;
        cmdOK->click();
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void frmTip::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        m_closed = true;
}

} // namespace plinder
