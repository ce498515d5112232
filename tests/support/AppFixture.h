#pragma once

#include "TestServices.h"

#include <QTemporaryDir>

#include <memory>

namespace plinder {
class frmMain;
class frmDocument;
} // namespace plinder

namespace plinder::test {

// A loaded main window set as Module1::mainWindow, built with the test's
// services: the message box and the common dialogs answered by doubles, and
// settings kept in a private folder. One per test function.
class AppFixture : public TestServices {
public:
    AppFixture();
    ~AppFixture();

    frmMain *main() const { return m_main.get(); }
    frmDocument *active() const;

    QTemporaryDir dir; // scratch space for the test's files

private:
    std::unique_ptr<frmMain> m_main;
};

} // namespace plinder::test
