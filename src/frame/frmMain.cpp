#include "frame/frmMain.h"

#include "about/frmAbout.h"
#include "documents/RichTextBox.h"
#include "documents/TransferData.h"
#include "documents/frmDocument.h"
#include "frame/Commands.h"
#include "frame/FindBar.h"
#include "frame/StatusBar.h"
#include "platform/AppError.h"
#include "platform/AppInfo.h"
#include "platform/Guarded.h"
#include "platform/MessageBox.h"
#include "platform/Pictures.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QSessionManager>
#include <QCloseEvent>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace plinder {
namespace {
// Set on a document window once it has a normal size of its own: given by
// the fix-up below, by Arrange, or by the user from there on.
constexpr char kOwnNormalSize[] = "plinderOwnNormalSize";

void keepNormalSize(QMdiSubWindow *sub)
{
    sub->setProperty(kOwnNormalSize, true);
}

// A document first shown maximised or minimised has no normal size of its own
// yet: the first time it comes back to its normal state, a window smaller
// than its usable size grows to it, moved as far as needed to stay in the
// workspace. Later restores give back the size it had.
void keepUsableNormalSize(QMdiSubWindow *sub, Qt::WindowStates before, Qt::WindowStates now)
{
    const Qt::WindowStates away = Qt::WindowMinimized | Qt::WindowMaximized;
    if (!(before & away) || (now & away) || sub->property(kOwnNormalSize).toBool())
        return;
    // The sub-window applies its old geometry after announcing the change.
    QMetaObject::invokeMethod(sub, [sub, away] {
        // Arrange may have placed it meanwhile.
        if (sub->windowState() & away || !sub->mdiArea() || sub->property(kOwnNormalSize).toBool())
            return;
        keepNormalSize(sub);
        const QSize usable = sub->size().expandedTo(sub->sizeHint());
        if (usable == sub->size())
            return;
        const QSize area = sub->mdiArea()->viewport()->size();
        QRect r(sub->pos(), usable);
        r.moveLeft(std::max(0, std::min(r.left(), area.width() - r.width())));
        r.moveTop(std::max(0, std::min(r.top(), area.height() - r.height())));
        sub->setGeometry(r);
    }, Qt::QueuedConnection);
}

// Ctrl+F4 closes a document window whatever the desktop's key scheme (the
// X11 one gives only Ctrl+W): set on the window's own Close, so each key
// stays bound once.
void bindCloseKeys(QMdiSubWindow *sub)
{
    const QMenu *menu = sub->systemMenu();
    // Close is the last item of the window's menu.
    QAction *close = menu && !menu->actions().isEmpty() ? menu->actions().constLast() : nullptr;
    if (close && !close->isSeparator())
        close->setShortcuts(KeysFor(Qt::CTRL | Qt::Key_F4, QKeySequence::Close));
}

} // namespace

frmMain::frmMain(const Services &services, QWidget *parent)
    : QMainWindow(parent),
      dlgCommonDialog(services.dialogs, this),
      mdiArea(new QMdiArea(this)),
      m_services(services),
      m_fileCommands(*this, dlgCommonDialog, services.messages),
      m_editCommands(*this, services.clipboard),
      m_printCommands(*this, dlgCommonDialog),
      m_recentFiles(services.settings, ApplicationTitle())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(ApplicationTitle());
    setWindowIcon(ApplicationIcon());

    // The workspace takes the system's application-workspace colour.
    mdiArea->setBackground(palette().brush(QPalette::Dark));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);
    new FileDropTarget(mdiArea->viewport(), [this](const QStringList &paths) { OpenDroppedFiles(paths); });

    // The pictures as the build rendered them for device pixel ratios 1 and
    // 2: parsing the SVGs costs a good part of building the window. Drawn
    // from the SVG for any other ratio.
    const qreal dpr = devicePixelRatioF();
    for (const Command &command : Commands()) {
        if (!command.toolbarKey)
            continue;
        const QString file = QString::fromLatin1(command.icon);
        QIcon icon = dpr == 1 || dpr == 2 ? RenderedIcon(file, {16, 32}) : QIcon();
        if (icon.isNull())
            icon = QIcon(QStringLiteral(":/icons/%1.svg").arg(file));
        imlToolbarIcons.add(QString::fromLatin1(command.toolbarKey), icon);
    }
    tbToolBar = new ToolBar(imlToolbarIcons, this);
    addToolBar(Qt::TopToolBarArea, tbToolBar);
    connect(tbToolBar, &ToolBar::ButtonClick, this,
            [this](ToolbarButton *button) { RunGuarded([&] { tbToolBar_ButtonClick(button); }); });
    // The View menu alone shows and hides the bars.
    tbToolBar->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);

    sbStatusBar = new StatusBar(this);
    setStatusBar(sbStatusBar);
    fndFindBar = new FindBar(*this, this);
    addDockWidget(Qt::BottomDockWidgetArea, fndFindBar);
    fndFindBar->hide();

    createMenus();
    createActions();

    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        // Without leave to interact nobody can be asked, and nothing is closed.
        if (manager.allowsInteraction()) {
            bool goOn = true;
            RunGuarded([&] { goOn = QueryEndSession(); });
            if (!goOn)
                manager.cancel();
        }
    });

    // Design size, until the stored placement replaces it.
    resize(qRound(4680 / 15.0), qRound(3195 / 15.0));
}

frmMain::~frmMain()
{
    // The workspace and the editors go after this object: what they signal
    // while they go must not reach it.
    for (frmDocument *document : documents())
        disconnect(document->rtfText, nullptr, this, nullptr);
    disconnect(mdiArea, nullptr, this, nullptr);
}

void frmMain::createMenus()
{
    mnuFile = menuBar()->addMenu(tr("&File"));
    mnuEdit = menuBar()->addMenu(tr("&Edit"));
    mnuView = menuBar()->addMenu(tr("&View"));
    mnuWindow = menuBar()->addMenu(tr("&Window"));
    mnuHelp = menuBar()->addMenu(tr("&Help"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuWindow->setObjectName(QStringLiteral("mnuWindow"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
}

void frmMain::createActions()
{
    for (const Command &command : Commands()) {
        const QList<QKeySequence> keys = KeysFor(command.key, command.platformKeys);
        if (command.item) {
            QAction *action = (this->*command.menu)->addAction(tr(command.text));
            action->setObjectName(QLatin1String(command.name));
            action->setShortcuts(keys);
            // The action's own toggle is the one flip of a check mark; its
            // handler reads the mark back.
            action->setCheckable(command.checkable);
            action->setChecked(command.checkable);
            connect(action, &QAction::triggered, this,
                    [this, click = command.click] { RunGuarded([&] { (this->*click)(); }); });
            this->*command.item = action;
        } else if (!keys.isEmpty()) {
            // A key of a toolbar command clicks its button, shown or hidden.
            auto *action = new QAction(this);
            action->setObjectName(QStringLiteral("key") + QLatin1String(command.toolbarKey));
            action->setShortcuts(keys);
            addAction(action);
            connect(action, &QAction::triggered, this, [this, key = QString::fromLatin1(command.toolbarKey)] {
                RunGuarded([&] { tbToolBar_ButtonClick(tbToolBar->Buttons(key)); });
            });
        }
    }
    m_windowListGroup = new QActionGroup(mnuWindow);
    connect(mnuWindow, &QMenu::aboutToShow, this, &frmMain::rebuildWindowList);

    createRecentMenu();

    connect(mdiArea, &QMdiArea::subWindowActivated, this, &frmMain::updateEditActions);
    connect(mnuEdit, &QMenu::aboutToShow, this, &frmMain::updateEditActions);
    updateEditActions();

    // Qt's menu bar does nothing on F10 under X11 (it only knows Alt);
    // here F10 opens the first menu, as desktops expect.
    keyMenuBar = new QAction(this);
    keyMenuBar->setObjectName(QStringLiteral("keyMenuBar"));
    keyMenuBar->setShortcut(QKeySequence(Qt::Key_F10));
    addAction(keyMenuBar);
    connect(keyMenuBar, &QAction::triggered, this, [this] {
        const QList<QAction *> menus = menuBar()->actions();
        if (!menus.isEmpty())
            menuBar()->setActiveAction(menus.first());
    });
}

void frmMain::createRecentMenu()
{
    mnuFileRecent = new QMenu(tr("&Recent Files"), mnuFile);
    mnuFileRecent->setObjectName(QStringLiteral("mnuFileRecent"));
    mnuFileRecent->menuAction()->setObjectName(QStringLiteral("mnuFileRecent"));
    mnuFileRecent->setToolTipsVisible(true);
    mnuFile->insertMenu(mnuFileExit, mnuFileRecent);
    mnuFileRecent->addSeparator();
    mnuFileRecentClear = mnuFileRecent->addAction(tr("&Clear List"));
    mnuFileRecentClear->setObjectName(QStringLiteral("mnuFileRecentClear"));
    connect(mnuFileRecentClear, &QAction::triggered, this, [this] { RunGuarded([this] { mnuFileRecentClear_Click(); }); });

    m_fileCommands.setFileUsed([this](const QString &path) {
        m_recentFiles.add(path);
        rebuildRecentMenu();
        // A file read in brings a new undo history.
        updateEditActions();
    });
    // Another running copy may have changed the list meanwhile.
    connect(mnuFile, &QMenu::aboutToShow, this, &frmMain::rebuildRecentMenu);
    rebuildRecentMenu();
}

void frmMain::rebuildRecentMenu()
{
    // The item being triggered may be one of these: it goes once its signal
    // has returned.
    const QList<QAction *> old = mnuFileRecent->actions();
    for (QAction *action : old) {
        if (action->isSeparator())
            break;
        mnuFileRecent->removeAction(action);
        action->deleteLater();
    }
    QAction *before = mnuFileRecent->actions().value(0);
    const QStringList files = m_recentFiles.files();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &path = files[i];
        auto *action = new QAction(RecentFiles::menuText(int(i), path), mnuFileRecent);
        action->setObjectName(QStringLiteral("mnuFileRecent%1").arg(i + 1));
        action->setToolTip(QDir::toNativeSeparators(path));
        mnuFileRecent->insertAction(before, action);
        connect(action, &QAction::triggered, this, [this, path] { RunGuarded([&] { mnuFileRecentFile_Click(path); }); });
    }
    mnuFileRecent->menuAction()->setEnabled(!files.isEmpty());
}

void frmMain::mnuFileRecentFile_Click(const QString &path)
{
    m_recentFiles.reopen(path, m_services.messages, [this](const QString &file) { m_fileCommands.OpenFile(file); });
    rebuildRecentMenu();
    updateEditActions();
}

void frmMain::mnuFileRecentClear_Click()
{
    m_recentFiles.clear();
    rebuildRecentMenu();
}

void frmMain::updateEditActions()
{
    const frmDocument *document = ActiveForm();
    mnuEditRedo->setEnabled(document && document->rtfText->document()->isRedoAvailable());
    mnuEditSelectAll->setEnabled(document != nullptr);
}

void frmMain::tbToolBar_ButtonClick(ToolbarButton *button)
{
    if (!button)
        return;
    // The first command whose key equals the button's, exactly; an unknown
    // key does nothing. A failing command ends here, silently.
    if (const Command *command = CommandForToolbarKey(button->Key())) {
        RunGuarded([&] {
            if (command->click)
                (this->*command->click)();
            else
                command->format(*this, *button);
        });
    }
}

void frmMain::rebuildWindowList()
{
    // Deleting an action also takes it out of the group.
    qDeleteAll(m_windowListActions);
    m_windowListActions.clear();
    const QMdiSubWindow *active = mdiArea->activeSubWindow();
    for (QMdiSubWindow *sub : mdiArea->subWindowList()) {
        // The caption as it is: an "&" in a path is no mnemonic.
        const auto *document = qobject_cast<frmDocument *>(sub->widget());
        const QString caption = document ? document->Caption() : sub->windowTitle();
        QAction *action = mnuWindow->addAction(QString(caption).replace(QLatin1Char('&'), QLatin1String("&&")));
        action->setCheckable(true);
        action->setChecked(sub == active);
        m_windowListGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, sub] { mdiArea->setActiveSubWindow(sub); });
        m_windowListActions << action;
    }
}

void frmMain::Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    Form_Load();
}

void frmMain::Form_Load()
{
    RestorePlacement();
    CreateDocumentWindow();
}

void frmMain::Form_Unload()
{
    SavePlacement();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (!m_unloaded) {
        // One Cancel, or one save that does not happen, keeps everything open.
        bool goOn = m_changesSettled;
        if (!goOn)
            RunGuarded([&] { goOn = m_fileCommands.MayClose(documents()); });
        if (!goOn) {
            event->ignore();
            return;
        }
        m_unloaded = true;
        m_changesSettled = true;
        RunGuarded([this] { Form_Unload(); });
        mdiArea->closeAllSubWindows();
    }
    event->accept();
}

bool frmMain::QueryEndSession()
{
    if (m_unloaded)
        return true;
    if (!m_fileCommands.MayClose(documents()))
        return false;
    m_changesSettled = true;
    close();
    return true;
}

frmDocument *frmMain::ActiveForm() const
{
    QMdiSubWindow *sub = mdiArea->activeSubWindow();
    if (!sub) {
        // While the frame itself is inactive Qt reports no active child; the
        // current one is still the active document.
        sub = mdiArea->currentSubWindow();
    }
    return sub ? qobject_cast<frmDocument *>(sub->widget()) : nullptr;
}

QList<frmDocument *> frmMain::documents() const
{
    QList<frmDocument *> result;
    for (QMdiSubWindow *sub : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (auto *doc = qobject_cast<frmDocument *>(sub->widget()))
            result << doc;
    }
    return result;
}

void frmMain::CreateDocumentWindow()
{
    if (m_documentCount == std::numeric_limits<qint32>::max())
        throw AppError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    ++m_documentCount;

    auto *document = new frmDocument(tbToolBar);
    document->setCaption(UntitledCaption(m_documentCount));
    // Closing the main window asks about all documents at once, before they close.
    document->setCloseQuery([this, document] {
        bool mayClose = false;
        RunGuarded([&] { mayClose = m_changesSettled || m_fileCommands.MayClose({document}); });
        return mayClose;
    });
    QMdiSubWindow *sub = mdiArea->addSubWindow(document);
    sub->setWindowIcon(windowIcon());
    bindCloseKeys(sub);
    connect(sub, &QMdiSubWindow::windowStateChanged, sub,
            [sub](Qt::WindowStates before, Qt::WindowStates now) { keepUsableNormalSize(sub, before, now); });
    sub->showMaximized();
    mdiArea->setActiveSubWindow(sub);
    document->rtfText->setFocus();
    connect(document->rtfText, &RichTextBox::EditCommandRequested, this, [this](EditCommand command) {
        switch (command) {
        case EditCommand::Cut: RunGuarded([this] { mnuEditCut_Click(); }); break;
        case EditCommand::Copy: RunGuarded([this] { mnuEditCopy_Click(); }); break;
        case EditCommand::Paste: RunGuarded([this] { mnuEditPaste_Click(); }); break;
        }
    });
    connect(document->rtfText, &RichTextBox::FilesDropped, this, &frmMain::OpenDroppedFiles);
    connect(document->rtfText, &QTextEdit::redoAvailable, this, &frmMain::updateEditActions);
    updateEditActions();
    // A file's link target is no command: files are opened only when the
    // user agrees, programs never.
    connect(document->rtfText, &RichTextBox::LinkActivated, this, [this, document](const QString &href) {
        RunGuarded([&] { document->rtfText->FollowLink(href, m_services.urls, m_services.messages); });
    });
    Q_EMIT DocumentCreated(document);
}

void frmMain::OpenFiles(const QStringList &paths)
{
    for (qsizetype i = 0; i < paths.size(); ++i) {
        RunGuarded([&] {
            if (i > 0)
                CreateDocumentWindow();
            m_fileCommands.OpenFile(paths[i]);
        });
    }
}

void frmMain::OpenDroppedFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        RunGuarded([&] {
            CreateDocumentWindow();
            QMdiSubWindow *made = mdiArea->activeSubWindow();
            if (!m_fileCommands.OpenFile(path) && made)
                made->close();
        });
    }
}

void frmMain::ShowStatus(const QString &text)
{
    sbStatusBar->ShowStatus(text);
}

void frmMain::Activate(frmDocument *document)
{
    for (QMdiSubWindow *sub : mdiArea->subWindowList()) {
        if (sub->widget() != document)
            continue;
        // An icon shows nothing of the document it stands for.
        if (sub->isMinimized())
            sub->showNormal();
        mdiArea->setActiveSubWindow(sub);
    }
}

void frmMain::Arrange(Arrangement arrangement)
{
    // The windows laid out get their normal size from here.
    if (arrangement != Arrangement::ArrangeIcons) {
        for (QMdiSubWindow *sub : mdiArea->subWindowList()) {
            if (!sub->isMinimized())
                keepNormalSize(sub);
        }
    }
    switch (arrangement) {
    case Arrangement::Cascade: mdiArea->cascadeSubWindows(); break;
    case Arrangement::TileHorizontal:
    case Arrangement::TileVertical: {
        // Full-width bands or full-height columns over the windows that are
        // not minimised.
        QList<QMdiSubWindow *> windows;
        for (QMdiSubWindow *sub : mdiArea->subWindowList(QMdiArea::StackingOrder)) {
            if (!sub->isMinimized() && sub->isVisible())
                windows << sub;
        }
        if (windows.isEmpty())
            return;
        const QRect area = mdiArea->viewport()->rect();
        const int n = int(windows.size());
        for (int i = 0; i < n; ++i) {
            QMdiSubWindow *sub = windows[i];
            if (sub->isMaximized())
                sub->showNormal();
            QRect r;
            if (arrangement == Arrangement::TileHorizontal) {
                const int top = area.height() * i / n, bottom = area.height() * (i + 1) / n;
                r = QRect(0, top, area.width(), bottom - top);
            } else {
                const int left = area.width() * i / n, right = area.width() * (i + 1) / n;
                r = QRect(left, 0, right - left, area.height());
            }
            sub->setGeometry(r);
        }
        break;
    }
    case Arrangement::ArrangeIcons: {
        // Line the minimised windows' icons up along the bottom edge.
        const QRect area = mdiArea->viewport()->rect();
        int x = 0, y = area.bottom();
        for (QMdiSubWindow *sub : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
            if (!sub->isMinimized())
                continue;
            const QSize size = sub->size();
            if (x > 0 && x + size.width() > area.width()) {
                x = 0;
                y -= size.height();
            }
            sub->move(x, y - size.height() + 1);
            x += size.width();
        }
        break;
    }
    }
}

// The item's check mark has flipped already (the action is checkable).
void frmMain::mnuViewToolbar_Click()
{
    tbToolBar->setVisible(mnuViewToolbar->isChecked());
}

void frmMain::mnuViewStatusBar_Click()
{
    sbStatusBar->setVisible(mnuViewStatusBar->isChecked());
}

void frmMain::mnuWindowNewWindow_Click()
{
    CreateDocumentWindow();
}
void frmMain::mnuWindowCascade_Click()
{
    Arrange(Arrangement::Cascade);
}
void frmMain::mnuWindowTileHorizontal_Click()
{
    Arrange(Arrangement::TileHorizontal);
}
void frmMain::mnuWindowTileVertical_Click()
{
    Arrange(Arrangement::TileVertical);
}
void frmMain::mnuWindowArrangeIcons_Click()
{
    Arrange(Arrangement::ArrangeIcons);
}

void frmMain::mnuFileExit_Click()
{
    close();
}

void frmMain::mnuFileNew_Click()
{
    m_fileCommands.New();
}

void frmMain::mnuFileOpen_Click()
{
    m_fileCommands.Open();
}

void frmMain::mnuFileSave_Click()
{
    m_fileCommands.Save();
}

void frmMain::mnuFileSaveAs_Click()
{
    m_fileCommands.SaveAs();
}

void frmMain::mnuFilePageSetup_Click()
{
    m_printCommands.PageSetup();
}

void frmMain::mnuFilePrint_Click()
{
    m_printCommands.Print();
}

void frmMain::mnuEditUndo_Click()
{
    m_editCommands.Undo();
}

void frmMain::mnuEditCut_Click()
{
    m_editCommands.Cut();
}

void frmMain::mnuEditCopy_Click()
{
    m_editCommands.Copy();
}

void frmMain::mnuEditPaste_Click()
{
    m_editCommands.Paste();
}

void frmMain::mnuEditFind_Click()
{
    fndFindBar->showFind();
}

void frmMain::mnuEditFindNext_Click()
{
    fndFindBar->findNext();
}

void frmMain::mnuEditFindPrevious_Click()
{
    fndFindBar->findPrevious();
}

void frmMain::mnuEditReplace_Click()
{
    fndFindBar->showReplace();
}

void frmMain::mnuEditRedo_Click()
{
    m_editCommands.Redo();
}

void frmMain::mnuEditSelectAll_Click()
{
    m_editCommands.SelectAll();
}

void frmMain::mnuHelpAbout_Click()
{
    // The box is modal: the About window appears only once it is closed.
    m_services.messages.show(tr("Version %1").arg(VersionText(ApplicationVersion())));
    frmAbout::showShared(m_services);
}

} // namespace plinder
