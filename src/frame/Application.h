#pragma once

#include <QApplication>

namespace plinder {

// The application object. A failure that escapes an event handler is dropped
// here instead of ending the program.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace plinder
