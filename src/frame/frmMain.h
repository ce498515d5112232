#pragma once

#include "documents/EditCommands.h"
#include "documents/FileCommands.h"
#include "documents/PrintCommands.h"
#include "documents/Workspace.h"
#include "frame/RecentFiles.h"
#include "frame/ToolBar.h"
#include "platform/CommonDialog.h"
#include "platform/Services.h"

#include <QMainWindow>

class QAction;
class QActionGroup;
class QMdiArea;
class QMenu;

namespace plinder {

class FindBar;
class frmDocument;
class StatusBar;

// How Arrange lays the document windows out.
enum class Arrangement { Cascade, TileHorizontal, TileVertical, ArrangeIcons };

// The main window: a multiple-document frame with the menu bar, the toolbar,
// the status bar and the shared common dialog. Its handlers run the document
// commands on the active document.
class frmMain : public QMainWindow, public Workspace {
    Q_OBJECT
public:
    explicit frmMain(const Services &services, QWidget *parent = nullptr);
    ~frmMain() override;

    // Runs the Load event once: placement, then "Document 1".
    void Load();

    // The active document window, or nullptr when none is open.
    frmDocument *ActiveForm() const override;
    QList<frmDocument *> documents() const;

    // Opens a new untitled document window, shown maximised and active.
    // Throws AppError(Overflow) past the largest counter value.
    void CreateDocumentWindow() override;
    void Activate(frmDocument *document) override;
    void ShowStatus(const QString &text) override;

    // The desktop session is ending: asks about each modified document as
    // Exit does; false when the user wants the session to go on. Once every
    // question is answered the main window closes without asking again.
    bool QueryEndSession();

    // Opens files named at start-up, in order: the first into the active
    // document, each next one into a new document window. A file that fails
    // is reported and the others still open.
    void OpenFiles(const QStringList &paths);
    // Opens files dropped on a document or the workspace, each in a new
    // document window, as Open does. A file that fails is reported and
    // leaves no window behind.
    void OpenDroppedFiles(const QStringList &paths);

    void Arrange(Arrangement arrangement);

    ToolBar *tbToolBar;
    StatusBar *sbStatusBar;
    ImageList imlToolbarIcons;
    CommonDialog dlgCommonDialog;
    QMdiArea *mdiArea;
    // Find and replace on the active document, hidden until asked for.
    FindBar *fndFindBar;

    QMenu *mnuFile, *mnuEdit, *mnuView, *mnuWindow, *mnuHelp;
    QAction *mnuFileNew, *mnuFileOpen, *mnuFileSave, *mnuFileSaveAs, *mnuFilePageSetup,
        *mnuFilePrint, *mnuFileExit;
    QAction *mnuEditUndo, *mnuEditCut, *mnuEditCopy, *mnuEditPaste, *mnuEditRedo, *mnuEditSelectAll;
    QAction *mnuEditFind, *mnuEditFindNext, *mnuEditFindPrevious, *mnuEditReplace;
    // The files last opened or saved, between Print and Exit; disabled while
    // there are none.
    QMenu *mnuFileRecent;
    QAction *mnuFileRecentClear;
    // F10: opens the first menu of the menu bar.
    QAction *keyMenuBar;
    QAction *mnuViewToolbar, *mnuViewStatusBar;
    QAction *mnuWindowNewWindow, *mnuWindowCascade, *mnuWindowTileHorizontal,
        *mnuWindowTileVertical, *mnuWindowArrangeIcons;
    QAction *mnuHelpAbout;

    qint32 documentCount() const { return m_documentCount; }
    void setDocumentCount(qint32 value) { m_documentCount = value; } // for tests

    // Menu and toolbar handlers; the command table (Commands.h) binds them.
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuFilePageSetup_Click();
    void mnuFilePrint_Click();
    void mnuFileExit_Click();
    void mnuEditUndo_Click();
    void mnuEditCut_Click();
    void mnuEditCopy_Click();
    void mnuEditPaste_Click();
    void mnuEditFind_Click();
    void mnuEditFindNext_Click();
    void mnuEditFindPrevious_Click();
    void mnuEditReplace_Click();
    void mnuEditRedo_Click();
    void mnuEditSelectAll_Click();
    void mnuFileRecentClear_Click();
    // Opens the file of the recent list's item, or takes a file that is gone
    // off the list.
    void mnuFileRecentFile_Click(const QString &path);
    void mnuViewToolbar_Click();
    void mnuViewStatusBar_Click();
    void mnuWindowNewWindow_Click();
    void mnuWindowCascade_Click();
    void mnuWindowTileHorizontal_Click();
    void mnuWindowTileVertical_Click();
    void mnuWindowArrangeIcons_Click();
    void mnuHelpAbout_Click();
    void tbToolBar_ButtonClick(ToolbarButton *button);

Q_SIGNALS:
    // A new document window is open, shown and active.
    void DocumentCreated(plinder::frmDocument *document);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void Form_Unload();
    void RestorePlacement();
    void SavePlacement();

    void createMenus();
    void createActions();
    void rebuildWindowList();
    void createRecentMenu();
    void rebuildRecentMenu();
    // Redo and Select All as the active document allows.
    void updateEditActions();

    Services m_services;
    FileCommands m_fileCommands;
    EditCommands m_editCommands;
    PrintCommands m_printCommands;
    RecentFiles m_recentFiles;
    qint32 m_documentCount = 0;
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_changesSettled = false; // every unsaved document has been asked about
    // The outer rectangle RestorePlacement applied and the client rectangle
    // that then stood for it, before the frame was known.
    QRect m_placedOuter, m_placedClient;
    QMargins m_normalFrame; // the window system's frame round the restored window
    QList<QAction *> m_windowListActions;
    QActionGroup *m_windowListGroup = nullptr;
};

} // namespace plinder
