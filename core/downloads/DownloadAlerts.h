#pragma once

#include "core/services/Alert.h"

#include <functional>
#include <string>

namespace vorn {

/// The alert "URL is invalid." (title "Error", one "OK"), dark style.
[[nodiscard]] Alert makeInvalidUrlAlert();
/// The alert "Cannot Download" for a restricted site (one "OK"), dark style.
[[nodiscard]] Alert makeRestrictedContentAlert();
/// The login prompt of a download: "The site is asking you to login", the fields
/// "user" and "password" (secure), "Login" and "Cancel"; the system's style.
[[nodiscard]] Alert makeLoginAlert(std::function<void(const std::string& user, const std::string& password)> onLogin,
                                   std::function<void()> onCancel);

/// Presents the invalid-URL alert on the key window; nothing without one. Main queue.
void showInvalidUrlAlert();
/// Presents the restricted-site alert on the key window; nothing without one. Main queue.
void showRestrictedContentAlert();

} // namespace vorn
