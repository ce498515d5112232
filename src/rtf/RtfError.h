#pragma once

#include <QString>

#include <stdexcept>

namespace plinder::rtf {

// The codec's one failure: it could not build what it was asked for (too
// large, out of memory). The reason is short English, worded so that the
// layers above can show it in the user's language.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &reason) : std::runtime_error(reason.toStdString()), m_reason(reason) {}

    const QString &reason() const noexcept { return m_reason; }

private:
    QString m_reason;
};

} // namespace plinder::rtf
