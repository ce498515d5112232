#pragma once

#include <QLocale>

class QCoreApplication;

namespace plinder {

// Installs the program's own translation and Qt's for the locale's languages,
// when there are any; English needs none. The translators belong to app.
void InstallTranslations(QCoreApplication &app, const QLocale &locale = QLocale());

} // namespace plinder
