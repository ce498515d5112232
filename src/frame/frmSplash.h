#pragma once

#include <QWidget>

class QFrame;
class QLabel;

namespace plinder {

// The splash window: visible only while the program starts, reacts to nothing.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    // The shared instance, created on first use.
    static frmSplash *instance();
    // Closes and destroys the shared instance, if there is one.
    static void Unload();
    static bool isLoaded();

    // Shows the window and paints it completely before returning.
    void showAndPaint();

    QFrame *fraMainFrame;
    QLabel *picLogo;
    QLabel *lblCompanyProduct;
    QLabel *lblProductName;
    QLabel *lblPlatform;
    QLabel *lblVersion;
    QLabel *lblCopyright;
    QLabel *lblCompany;
    QLabel *lblWarning;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    frmSplash();
    bool m_painted = false;
};

} // namespace plinder
