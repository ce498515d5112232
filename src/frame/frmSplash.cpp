#include "frame/frmSplash.h"

#include "frame/FontFamilies.h"
#include "frame/ScaledLabel.h"

#include "platform/AppInfo.h"
#include "platform/Pictures.h"
#include "platform/Twips.h"
#include "platform/SharedWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace plinder {
namespace {

SharedWindow<frmSplash> g_shared;

// "MS Sans Serif" where it exists, otherwise a sans-serif face of similar
// width, otherwise the system's sans-serif face. Resolved once: a family list
// is searched anew for every size and weight that uses it.
const QString &labelFamily()
{
    static const QString family = [] {
        const QString installed = FirstInstalledFamily(
            QFontDatabase::families(), {"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans"});
        return installed.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family() : installed;
    }();
    return family;
}

QFont labelFont(double points, bool bold)
{
    QFont font(labelFamily());
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &rect)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(rect);
    return l;
}

// The largest title's size: the others are drawn from its face scaled down,
// which keeps them sharp.
constexpr double kTitlePoints = 29.25;

// A label that fits its text, keeping the edge its alignment anchors.
void fitText(QLabel *l)
{
    const QRect before = l->geometry();
    l->adjustSize();
    if (l->alignment() & Qt::AlignRight)
        l->move(before.right() - l->width() + 1, before.top());
}

// A fixed label keeps its size; where this system's font is wider than the
// one it was laid out for, the text is set a little smaller instead of cut.
// Text width grows about in proportion to the size, so the size that fits is
// computed at once (in quarter points), then checked; every size tried costs
// a font of its own.
void fitWidth(QLabel *l)
{
    constexpr double kSmallest = 6;
    QFont font = l->font();
    const double wide = QFontMetricsF(font).horizontalAdvance(l->text());
    if (wide <= l->width())
        return;
    double points = std::max(kSmallest, std::floor(font.pointSizeF() * l->width() / wide * 4) / 4);
    font.setPointSizeF(points);
    // Hinting may leave it a little too wide still.
    while (points > kSmallest && QFontMetricsF(font).horizontalAdvance(l->text()) > l->width()) {
        points -= 0.25;
        font.setPointSizeF(points);
    }
    l->setFont(font);
}

// The logo as the build rendered it for device pixel ratios 1 and 2; drawn
// from its SVG for any other.
QPixmap renderLogo(const QSize &size, qreal dpr)
{
    if (dpr == 1 || dpr == 2) {
        QPixmap rendered = QPixmap::fromImage(RenderedImage(u"logo", size * dpr));
        if (!rendered.isNull()) {
            rendered.setDevicePixelRatio(dpr);
            return rendered;
        }
    }
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/images/logo.svg"));
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

} // namespace

frmSplash *frmSplash::instance()
{
    return g_shared.getOrMake([] { return new frmSplash; });
}

void frmSplash::Unload()
{
    if (frmSplash *splash = g_shared.get())
        splash->close();
    g_shared.destroy();
}

bool frmSplash::isLoaded()
{
    return g_shared.get() != nullptr;
}

frmSplash::frmSplash()
    // Past the window manager: it would add nothing to a window with no frame
    // of its own that takes no input, and asking it costs a round trip.
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::X11BypassWindowManagerHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QString());
    setAttribute(Qt::WA_DeleteOnClose, false);
    const QRect client = TwipsRect(this, 0, 0, 7455, 4710);
    setFixedSize(client.size());
    setFont(labelFont(8, false)); // the window's default font

    // The fixed dialog border, drawn by the window itself since it has no frame from the window manager.
    auto *border = new QFrame(this);
    border->setFrameStyle(QFrame::Panel | QFrame::Raised);
    border->setLineWidth(2);
    border->setGeometry(rect());

    fraMainFrame = new QFrame(this);
    fraMainFrame->setObjectName(QStringLiteral("fraMainFrame"));
    fraMainFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    fraMainFrame->setGeometry(TwipsRect(this, 45, -15, 7380, 4590));

    QWidget *f = fraMainFrame;
    picLogo = label(f, "picLogo", QString(), TwipsRect(this, 120, 480, 1815, 1785));
    picLogo->setAlignment(Qt::AlignCenter);
    picLogo->setPixmap(renderLogo(QSize(117, 119), devicePixelRatioF()));

    // The four titles come from one bold face drawn at four scales: one font
    // engine instead of four.
    const QFont bold = labelFont(kTitlePoints, true);
    const auto title = [&](const char *name, const QString &text, double points, const QRect &rect,
                           Qt::Alignment alignment) {
        auto *l = new ScaledLabel(text, bold, points, f);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(alignment);
        l->setGeometry(rect);
        fitText(l);
        return l;
    };
    constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    lblCompanyProduct = title("lblCompanyProduct", QStringLiteral("Brenlow"), 18, TwipsRect(this, 2505, 765, 3435, 435), left);
    lblProductName = title("lblProductName", QStringLiteral("Plinder"), kTitlePoints, TwipsRect(this, 2670, 1200, 2325, 720), left);
    lblPlatform = title("lblPlatform", QStringLiteral("9x+"), 13.5, TwipsRect(this, 6480, 2400, 525, 360), right);
    lblVersion = title("lblVersion", VersionText(ApplicationVersion()), 12, TwipsRect(this, 6390, 2760, 615, 300), right);
    lblCopyright = label(f, "lblCopyright", QStringLiteral("Copyright \u00A9 2026"), TwipsRect(this, 4710, 3120, 2415, 255));
    lblCompany = label(f, "lblCompany", QStringLiteral("Quillmoor programming"), TwipsRect(this, 4710, 3330, 2415, 255));
    lblWarning = label(f, "lblWarning",
                       tr("Warning: this program is for advanced programmers...if a file is damaged its "
                          "your own fault!"),
                       TwipsRect(this, 300, 3720, 6855, 195));
    for (QLabel *fixed : {lblCopyright, lblCompany, lblWarning})
        fitWidth(fixed);

    // Centred on the screen.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmSplash::showAndPaint()
{
    show();
    // Paint it completely now: wait (briefly) for the window system to map
    // it, handling no user input meanwhile. Its exposure paints it all; only
    // a window that was not exposed in time is painted here. The wait sleeps
    // rather than spins, leaving the processor to the X server that maps the
    // window; the timer wakes it when no answer comes.
    const QDeadlineTimer deadline(500);
    QTimer wake;
    wake.start(50);
    while (windowHandle() && !windowHandle()->isExposed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    if (!m_painted)
        repaint();
}

void frmSplash::paintEvent(QPaintEvent *event)
{
    m_painted = true;
    QWidget::paintEvent(event);
}

} // namespace plinder
