#pragma once

#include <QByteArray>
#include <QString>

namespace plinder::test {

// The whole file; empty when it cannot be read, and then `error`, if given,
// says which file and why.
QByteArray readFile(const QString &path, QString *error = nullptr);

// Makes `bytes` the whole content of the file; false when that fails.
bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace plinder::test
