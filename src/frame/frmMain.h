#pragma once

#include "platform/CommonDialog.h"
#include "frame/ToolBar.h"

#include <QMainWindow>

class QAction;
class QActionGroup;
class QMdiArea;
class QMenu;

namespace plinder {

class frmDocument;
class StatusBar;

// The main window: a multiple-document frame with the menu bar, the toolbar,
// the status bar and the shared common dialog. Its command handlers are
// spread over the folders that own the commands (documents/, about/).
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // Runs the Load event once: placement, then "Document 1".
    void Load();

    // The active document window, or nullptr when none is open.
    frmDocument *ActiveForm() const;
    QList<frmDocument *> documents() const;

    // Opens a new untitled document window, shown maximised and active.
    // Throws AppError(Overflow) past the largest counter value.
    void CreateDocumentWindow();

    // 0 cascade, 1 tile horizontally, 2 tile vertically, 3 arrange icons.
    void Arrange(int arrangement);

    ToolBar *tbToolBar;
    StatusBar *sbStatusBar;
    ImageList imlToolbarIcons;
    CommonDialog dlgCommonDialog;
    QMdiArea *mdiArea;

    QMenu *mnuFile, *mnuEdit, *mnuView, *mnuWindow, *mnuHelp;
    QAction *mnuFileNew, *mnuFileOpen, *mnuFileSave, *mnuFileSaveAs, *mnuFilePageSetup,
        *mnuFilePrint, *mnuFileExit;
    QAction *mnuEditUndo, *mnuEditCut, *mnuEditCopy, *mnuEditPaste;
    QAction *mnuViewToolbar, *mnuViewStatusBar;
    QAction *mnuWindowNewWindow, *mnuWindowCascade, *mnuWindowTileHorizontal,
        *mnuWindowTileVertical, *mnuWindowArrangeIcons;
    QAction *mnuHelpAbout;

    qint32 documentCount() const { return m_documentCount; }
    void setDocumentCount(qint32 value) { m_documentCount = value; } // for tests

    // Menu and toolbar handlers.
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
    void mnuViewToolbar_Click();
    void mnuViewStatusBar_Click();
    void mnuWindowNewWindow_Click();
    void mnuWindowCascade_Click();
    void mnuWindowTileHorizontal_Click();
    void mnuWindowTileVertical_Click();
    void mnuWindowArrangeIcons_Click();
    void mnuHelpAbout_Click();
    void tbToolBar_ButtonClick(ToolbarButton *button);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void Form_Unload();
    void RestorePlacement();
    void SavePlacement();

    void createActions();
    void createMenus();
    void rebuildWindowList();
    QAction *menuAction(QMenu *menu, const char *name, const QString &caption,
                        void (frmMain::*handler)(), const QKeySequence &shortcut = {});

    qint32 m_documentCount = 0;
    bool m_loaded = false;
    bool m_unloaded = false;
    QList<QAction *> m_windowListActions;
    QActionGroup *m_windowListGroup = nullptr;
};

} // namespace plinder
