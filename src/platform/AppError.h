#pragma once

#include <QString>
#include <stdexcept>

namespace plinder {

// Numbered failures. Commands tell a cancelled dialog from a real failure by
// the number, so the numbers are part of the contract between them.
namespace ErrorNumber {
constexpr int InvalidProcedureCall = 5; // a registry value of no bytes
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int FileNotFound = 53;
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int InvalidPropertyValue = 380;
constexpr int Cancel = 32755;
} // namespace ErrorNumber

class AppError : public std::runtime_error {
public:
    AppError(int number, const QString &description)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description) {}

    int number() const noexcept { return m_number; }
    const QString &description() const noexcept { return m_description; }

private:
    int m_number;
    QString m_description;
};

} // namespace plinder
