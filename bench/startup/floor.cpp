// The floor for the start-up benchmark: a bare Qt program of the same shape
// as Plinder's main window (menu bar, toolbar of 13 pictures, status bar with
// three panels, one editor in one maximised child window) and nothing else.

#include "ReadyReport.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDateTime>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

namespace {

// Adds one action per caption to the menu; an empty key sequence, as in the pairs written {},
// leaves that item with no shortcut.
void addItems(QMenu *menu, std::initializer_list<std::pair<const char *, QKeySequence>> items)
{
    for (const auto &[caption, shortcut] : items)
        menu->addAction(QString::fromLatin1(caption))->setShortcut(shortcut);
}

// Builds one sunken, framed status-bar panel owned by `parent`; the minimum width of 96 keeps
// short texts such as an empty date from collapsing the panel.
QLabel *panel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setMinimumWidth(96);
    return label;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Records a named start-up point once QApplication exists; the later points mark the window
    // built and the window shown.
    plinder::TraceStartupPhase("application");
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Floor"));

    auto *mdi = new QMdiArea(&window);
    mdi->setBackground(window.palette().brush(QPalette::Dark));
    window.setCentralWidget(mdi);

    // Combines the Ctrl modifier with a key, so ctrl(Qt::Key_N) gives Ctrl+N.
    const auto ctrl = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };
    QMenuBar *bar = window.menuBar();
    addItems(bar->addMenu(QStringLiteral("&File")), {{"&New", ctrl(Qt::Key_N)},
                                                     {"&Open...", ctrl(Qt::Key_O)},
                                                     {"&Save", {}},
                                                     {"Save &As...", {}},
                                                     {"Page Set&up...", {}},
                                                     {"&Print...", {}},
                                                     {"E&xit", {}}});
    addItems(bar->addMenu(QStringLiteral("&Edit")),
             {{"&Undo", {}}, {"Cu&t", ctrl(Qt::Key_X)}, {"&Copy", ctrl(Qt::Key_C)}, {"&Paste", ctrl(Qt::Key_V)}});
    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    addItems(view, {{"&Toolbar", {}}, {"Status &Bar", {}}});
    // Only the View menu's two items, Toolbar and Status Bar, become checkable, and they start
    // checked to match the visible toolbar and status bar.
    for (QAction *a : view->actions()) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    addItems(bar->addMenu(QStringLiteral("&Window")), {{"&New Window", {}},
                                                       {"&Cascade", {}},
                                                       {"Tile &Horizontal", {}},
                                                       {"Tile &Vertical", {}},
                                                       {"&Arrange Icons", {}}});
    addItems(bar->addMenu(QStringLiteral("&Help")), {{"&About", {}}});

    auto *tools = window.addToolBar(QStringLiteral("Toolbar"));
    // A QActionGroup is exclusive by default, so at most one alignment button is checked at a time
    // while the other buttons toggle on their own.
    auto *align = new QActionGroup(tools);
    for (const char *name : {"new", "open", "save", "print", "cut", "copy", "paste", "bold", "italic", "underline",
                             "align-left", "center", "align-right"}) {
        // The icon comes from the resource path built from the name, e.g. "bold" gives
        // ":/icons/bold.svg".
        QAction *a = tools->addAction(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name))),
                                      QString::fromLatin1(name));
        a->setCheckable(true);
        // "align-left" and "align-right" match by prefix and "center" by equality, so exactly
        // three buttons join the group.
        if (QByteArray(name).startsWith("align") || QByteArray(name) == "center")
            align->addAction(a);
    }

    QStatusBar *status = window.statusBar();
    QLabel *date = panel({}, status);
    QLabel *time = panel({}, status);
    // Stretch 1 lets the Status panel take the spare width, leaving date and time at their own
    // size on the right.
    status->addPermanentWidget(panel(QStringLiteral("Status"), status), 1);
    status->addPermanentWidget(date);
    status->addPermanentWidget(time);
    const auto refresh = [date, time] {
        const QDateTime now = QDateTime::currentDateTime();
        date->setText(QLocale::system().toString(now.date(), QLocale::ShortFormat));
        time->setText(QLocale::system().toString(now.time(), QLocale::ShortFormat));
    };
    // Fills the panels at once so they are not empty until the first timer tick.
    refresh();
    auto *clock = new QTimer(&window);
    // With the window as context, the connection ends when the window is destroyed.
    QObject::connect(clock, &QTimer::timeout, &window, refresh);
    clock->start(1000);

    QMdiSubWindow *child = mdi->addSubWindow(new QTextEdit);
    child->setWindowTitle(QStringLiteral("Document 1"));
    child->showMaximized();

    plinder::TraceStartupPhase("main built");
    window.showMaximized();
    plinder::TraceStartupPhase("main shown");
    // Called before app.exec(), since the window can only be shown and painted once the event loop
    // runs.
    plinder::ReportReadyWhenShown(&window);
    return app.exec();
}
