#pragma once

#include <QString>

#include <string>

namespace vorn::shell {

/// A title for a button, menu entry or action, shown as written: Qt would take an "&" as
/// the mark of a keyboard mnemonic ("Clear & Delete File" would read "Clear _Delete File"),
/// so each one is doubled.
[[nodiscard]] inline QString actionTitle(const std::string& title) {
    return QString::fromStdString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace vorn::shell
